#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "sheettable.h"

// An import file read and its columns matched to the card's fields.
struct ImportSheet
{
    QString path;
    QList<int> columnOfField;    // per importFields() entry: the file's column, -1 when absent
    QStringList ignoredHeaders;  // headers no field has, in file order
    QList<QStringList> rows;     // data rows, blank ones left out
    QList<int> rowNumbers;       // each row's line in the file (the header is line 1)

    bool has(int field) const { return columnOfField.value(field, -1) >= 0; }
    QString cell(int row, int field) const;
};

// The sheet names an import is read from, in this order: the template's,
// the register query's export, a new workbook's first sheet.
QStringList importSheetNames();

// Reads .xlsx, .xls (told by content) or .csv (by its extension) and maps
// its headers. False with the reason in *error when the file cannot be read
// or a required column is missing (named in the message).
bool readImportSheet(const QString &path, ImportSheet *sheet, QString *error);

// Maps an already read table; the same checks as above.
bool mapImportSheet(const SheetTable &table, ImportSheet *sheet, QString *error);
