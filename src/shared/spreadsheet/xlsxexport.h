#pragma once

#include <QList>
#include <QString>

#include "sheettable.h"
#include "valuesheet.h"

// A title turned into a name Excel accepts: at most 31 characters, none of []:*?/\,
// no apostrophe at either end, "Sheet1" when nothing is left.
QString excelSheetName(const QString &title);

// Writes `table` to a new .xlsx: header row then rows, every cell as a text string so
// codes such as "00012" survive; the columns are 15 wide, wrapped and formatted as text.
bool writeXlsx(const SheetTable &table, const QString &path, QString *error);

// Writes `sheet` to a new .xlsx so a spreadsheet program can add it up:
// numbers as numeric cells ("#,##0.00", whole numbers as integers), dates
// as date cells, text as text, the totals as the last row.
bool writeTypedXlsx(const ValueSheet &sheet, const QString &path, QString *error);

// One column of an empty import template; red marks a column the user must fill.
struct SheetColumn {
    QString header;
    bool red = false;
    double width = 15;
};

// Writes an import template: only the header row, each column with its width and
// formatted as text so what the user types there stays as typed.
bool writeTemplateXlsx(const QString &sheetName, const QList<SheetColumn> &columns,
                       const QString &path, QString *error);
