/*
 * Collects sheet cells by position and turns them into a table. set() grows the rows as cells
 * arrive, and toTable() trims blank rows at both ends and takes the first remaining row as the
 * headers.
 */
#include "sheetgrid.h"

#include <QLocale>

#include <cmath>

namespace {

bool isBlank(const QStringList &cells)
{
    for (const QString &cell : cells) {
        if (!cell.isEmpty())
            return false;
    }
    return true;
}

void dropTrailingEmpty(QStringList *cells, qsizetype keep)
{
    while (cells->size() > keep && cells->back().isEmpty())
        cells->removeLast();
}

} // namespace

void SheetGrid::set(int row, int column, const QString &text)
{
    // Empty texts are never stored, so an empty cell and a cell never written look the same, and
    // neither one grows the grid.
    if (text.isEmpty())
        return;
    if (m_rows.size() <= row)
        m_rows.resize(row + 1);
    QStringList &cells = m_rows[row];
    if (cells.size() <= column)
        cells.resize(column + 1);
    cells[column] = text;
}

SheetTable SheetGrid::toTable(const QString &name) const
{
    SheetTable table;
    table.name = name;

    qsizetype first = 0;
    while (first < m_rows.size() && isBlank(m_rows.at(first)))
        ++first;
    // A sheet with no text gives a table that has only its name.
    if (first == m_rows.size())
        return table;
    qsizetype end = m_rows.size();
    while (end > first && isBlank(m_rows.at(end - 1)))
        --end;

    table.headers = m_rows.at(first);
    dropTrailingEmpty(&table.headers, 0);
    const qsizetype width = table.headers.size();
    // Blank rows inside the data stay, so a row keeps its place for messages about it.
    for (qsizetype i = first + 1; i < end; ++i) {
        QStringList cells = m_rows.at(i);
        // Headers lose all their trailing empties, but a data row keeps at least the header width.
        // For example, headers A, B, "" give a width of 2, and the row x, "", "" becomes x, "".
        dropTrailingEmpty(&cells, width);
        if (cells.size() < width)
            cells.resize(width);
        table.rows.append(cells);
    }
    return table;
}

QString numberText(double value)
{
    if (!std::isfinite(value))
        return QString::number(value);
    // Excel keeps 15 significant digits; beyond them are binary noise such as 0.30000000000000004.
    const double shown = QString::number(value, 'g', 15).toDouble();
    if (shown == 0)
        return QStringLiteral("0"); // also for -0
    const double magnitude = std::abs(shown);
    // A value such as 12345678901 prints whole in 'f' format, while 1e-7 falls outside the range
    // and uses the exponent form of 'g'.
    const char format = magnitude >= 1e-6 && magnitude < 1e21 ? 'f' : 'g';
    return QString::number(shown, format, QLocale::FloatingPointShortest);
}
