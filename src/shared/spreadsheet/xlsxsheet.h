#pragma once

#include <QString>

class SheetGrid;

// Fills `grid` from the sheet named `sheetName` (case ignored) of the .xlsx at `path`;
// *foundName gets the name as the workbook spells it.
bool readXlsxSheet(const QString &path, const QString &sheetName, SheetGrid *grid,
                   QString *foundName, QString *error);
