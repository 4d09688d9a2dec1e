asset_add_test(tst_upkeep POSTGRESQL SOURCES tst_upkeep.cpp LIBS assetclienttestsupport assetcustody)
target_compile_definitions(tst_upkeep PRIVATE REPORT_DIR="${PROJECT_SOURCE_DIR}/report")
