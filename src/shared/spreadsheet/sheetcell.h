#pragma once

#include <QList>
#include <QString>

// One cell of a worksheet with what the file says it is: a text, a number,
// a date (a number with a date format), a yes/no or an error; the text as
// readSheet() gives it and the number format the cell's style names.
struct SheetCell {
    enum class Type { Empty, Text, Number, Date, Boolean, Error };

    Type type = Type::Empty;
    QString text;
    QString numberFormat; // "General", "#,##0.00", "yyyy-mm-dd", "@"

    friend bool operator==(const SheetCell &, const SheetCell &) = default;
};

using SheetCells = QList<QList<SheetCell>>;
