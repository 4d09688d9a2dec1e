# ClientDataSet over a real server's replies.
asset_add_test(tst_clientdataset SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_clientdataset.cpp
               LIBS assetclientdata assettestsupport POSTGRESQL)
