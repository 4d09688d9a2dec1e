# Print layouts: report data, rendering, PDF, the print menu and the layout editor.
asset_add_test(tst_printing POSTGRESQL
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_printing.cpp
    LIBS assetclienttestsupport assetprinting)
target_compile_definitions(tst_printing PRIVATE REPORT_DIR="${PROJECT_SOURCE_DIR}/report")
