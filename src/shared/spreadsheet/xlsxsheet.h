#pragma once

#include <QString>

#include "sheetcell.h"

class SheetGrid;

// Fills `grid` from the sheet named `sheetName` (case ignored) of the .xlsx at `path`;
// *foundName gets the name as the workbook spells it.
// With `cells`, also each cell's type and number format, row by row.
bool readXlsxSheet(const QString &path, const QString &sheetName, SheetGrid *grid,
                   QString *foundName, QString *error, SheetCells *cells = nullptr);
