/*
 * Keeps equal-length DataColumns and a row count, filled either by the RowReceiver calls or by
 * appendRow. beginRow, the cell calls and endRow must come in that order, with cell handing out
 * the next column.
 */
#include "datatable.h"

QVariant DataTable::value(qsizetype row, int column) const
{
    if (column < 0 || column >= columnCount())
        return {};
    return m_columns[size_t(column)].value(row);
}

void DataTable::setValue(qsizetype row, int column, const QVariant &value)
{
    if (column >= 0 && column < columnCount())
        m_columns[size_t(column)].set(row, value);
}

void DataTable::setColumnCount(int count)
{
    // New columns start with m_rows nulls, so every column stays as long as the table.
    m_columns.resize(size_t(qMax(count, 0)), DataColumn(m_rows));
}

void DataTable::appendRow(const QVariantList &values)
{
    beginRow();
    for (const QVariant &value : values)
        cell().append(value);
    endRow();
}

void DataTable::removeRow(qsizetype row)
{
    if (row < 0 || row >= m_rows)
        return;
    for (DataColumn &column : m_columns)
        column.remove(row);
    --m_rows;
}

void DataTable::clear()
{
    m_columns.clear();
    m_rows = 0;
    m_cell = 0;
    m_expected = 0;
}

void DataTable::squeeze()
{
    for (DataColumn &column : m_columns)
        column.squeeze();
    m_expected = 0;
}

DataColumn &DataTable::cell()
{
    if (m_cell >= m_columns.size()) {
        m_columns.emplace_back(m_rows);
        // A column first seen in a later row starts with nulls for the earlier rows; a negative
        // remaining count is clamped by DataColumn::reserve.
        m_columns.back().reserve(m_expected - m_rows);
    }
    return m_columns[m_cell++];
}

void DataTable::endRow()
{
    // Columns this row gave no cell get a null.
    for (size_t column = m_cell; column < m_columns.size(); ++column)
        m_columns[column].appendNull();
    m_cell = 0;
    ++m_rows;
}
