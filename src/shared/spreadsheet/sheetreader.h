#pragma once

#include <QString>

#include "sheetcell.h"
#include "sheettable.h"

// Reads the sheet named `sheetName` (case ignored, as Excel does) of an .xls or .xlsx
// file, told apart by content rather than extension. The first non-empty row gives the
// headers; the rows after it are padded to the header width (cells past it are kept, blank
// rows inside the data too). Every value comes as text: numbers, dates included, in their
// shortest form ("12", "12.5", "45047"), booleans as TRUE/FALSE.
// On failure returns false and says why in *error (missing file, not a workbook, no such
// sheet).
bool readSheet(const QString &path, const QString &sheetName, SheetTable *table,
               QString *error);

// The same sheet of an .xlsx cell by cell with each cell's type and number
// format (rows and columns as the file places them, from 0), so what a
// spreadsheet program will add up can be checked.
bool readSheetCells(const QString &path, const QString &sheetName, SheetCells *cells, QString *error);
