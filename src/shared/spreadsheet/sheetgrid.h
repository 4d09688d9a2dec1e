#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "sheettable.h"

// The cells of a sheet as the file places them, counted from 0; the readers of both
// file formats fill one and readSheet() turns it into a table.
class SheetGrid
{
public:
    void set(int row, int column, const QString &text);
    SheetTable toTable(const QString &name) const;

private:
    QList<QStringList> m_rows;
};

// A number as Excel's formula bar shows it: 15 significant digits at most, no trailing
// zeros, and no exponent below 1e21, so a phone number stored as a number stays whole.
QString numberText(double value);
