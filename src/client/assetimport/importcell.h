#pragma once

#include <QDate>
#include <QString>

#include "importfields.h"

// A cell's text read as its column's kind: the value as it is stored
// (dates yyyy-MM-dd, amounts and whole numbers in plain digits), or why it
// cannot be. Names are not resolved here.
struct CellResult
{
    QString value;
    QString error; // empty when the text is good
    bool ok() const { return error.isEmpty(); }
};

namespace importcell {

CellResult parse(FieldKind kind, const QString &text);

// "2024-03-05", "2024/3/5", "2024年3月5日" (a time after it is ignored) or a
// spreadsheet serial number; invalid otherwise.
QDate date(const QString &text);

} // namespace importcell
