# Spreadsheet import and export.
find_package(PkgConfig REQUIRED)
# The test builds small hand-made .xlsx files with minizip's zip writer.
pkg_check_modules(MINIZIP REQUIRED IMPORTED_TARGET minizip)

asset_add_test(tst_spreadsheet
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_spreadsheet.cpp
    LIBS assetspreadsheet PkgConfig::MINIZIP)
target_compile_definitions(tst_spreadsheet PRIVATE
    FIXTURES_DIR="${CMAKE_CURRENT_LIST_DIR}/fixtures")
