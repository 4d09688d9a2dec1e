asset_add_test(tst_registertabs POSTGRESQL SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_registertabs.cpp LIBS assetclienttestsupport assetregistertabs)
# Holds two-workstation race cases (race...) besides its others.
set_property(TEST tst_registertabs tst_registertabs_postgresql APPEND PROPERTY LABELS race)
