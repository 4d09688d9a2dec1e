# Users, rights and passwords against a real server.
asset_add_test(tst_userrights POSTGRESQL SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_userrights.cpp LIBS assetclienttestsupport assetrights)
# Holds two-workstation race cases (race...) besides its others.
set_property(TEST tst_userrights tst_userrights_postgresql APPEND PROPERTY LABELS race)
