asset_add_test(tst_upkeep POSTGRESQL SOURCES tst_upkeep.cpp LIBS assetclienttestsupport assetcustody)
target_compile_definitions(tst_upkeep PRIVATE REPORT_DIR="${PROJECT_SOURCE_DIR}/report")
# Holds the two-workstation race cases (race...) besides its others.
set_property(TEST tst_upkeep tst_upkeep_postgresql APPEND PROPERTY LABELS race)
