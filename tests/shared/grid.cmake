# The declared grid, its model and its find bar, on real widgets.
asset_add_test(tst_datagrid SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_datagrid.cpp LIBS assetgrid)
