#pragma once

#include <QVariant>

#include <vector>

#include "datacolumn.h"
#include "rowreceiver.h"

// The cells of a ClientDataSet, column by column. As a RowReceiver it
// fills itself while a reply is decoded; a row shorter than the others
// ends in nulls, a longer one adds columns.
class DataTable : public RowReceiver
{
public:
    int columnCount() const { return int(m_columns.size()); }
    qsizetype rowCount() const { return m_rows; }
    QVariant value(qsizetype row, int column) const;
    void setValue(qsizetype row, int column, const QVariant &value);
    void setColumnCount(int count);
    void appendRow(const QVariantList &values = {});
    void removeRow(qsizetype row);
    void clear();
    // Loading is over: gives back what only loading needed.
    void squeeze();

    void reserveRows(qsizetype count) override { m_expected = count; }
    void beginRow() override { m_cell = 0; }
    void null() override { cell().appendNull(); }
    void integer(qint64 value) override { cell().appendInteger(value); }
    void real(double value) override { cell().appendReal(value); }
    void boolean(bool value) override { cell().appendBoolean(value); }
    void text(const char *utf8, qsizetype size) override { cell().appendText(utf8, size); }
    void bytes(const char *data, qsizetype size) override { cell().appendBytes(data, size); }
    void endRow() override;

private:
    DataColumn &cell();

    std::vector<DataColumn> m_columns;
    qsizetype m_rows = 0;
    size_t m_cell = 0;
    qsizetype m_expected = 0;
};
