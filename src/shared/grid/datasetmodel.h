#pragma once

#include <QAbstractTableModel>
#include <QList>

#include "gridcolumn.h"
#include "gridformat.h"

class ClientDataSet;

// A table model over a ClientDataSet: one model column per declared
// GridColumn (hidden ones too), one model row per dataset row.
class DataSetModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Role {
        RawRole = Qt::UserRole, // the dataset value as stored
        SortRole,               // a key that sorts numbers and dates by value
    };

    explicit DataSetModel(QObject *parent = nullptr);

    void setColumns(const QList<GridColumn> &columns);
    const QList<GridColumn> &columns() const { return m_columns; }
    void setDataSet(ClientDataSet *dataSet);
    ClientDataSet *dataSet() const { return m_dataSet; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

    QVariant rawValue(int row, int column) const;
    QString displayText(int row, int column) const;
    QString rawText(int row, int column) const { return gridformat::raw(rawValue(row, column)); }
    // What a spreadsheet export writes: the stored value, yes/no as the grid
    // shows it (√ or nothing) rather than True/False.
    QString exportText(int row, int column) const;
    // The same as a typed value for a spreadsheet cell: amounts and
    // fractions as double, whole numbers as qlonglong, dates as QDate or
    // QDateTime, text trimmed; nothing (or blanks) as a null QVariant.
    QVariant exportValue(int row, int column) const;
    // The footer as a typed value: a sum or count as a number, a text as
    // text; null when the column has none.
    QVariant footerValue(int column) const;
    gridformat::Kind kind(int column) const;
    Qt::Alignment alignment(int column) const;
    // What the footer shows under the column.
    QString footerText(int column) const;
    // True between the begin and end of a row insert, removal or reset:
    // views may move their current index then, which is no user choice.
    bool isChanging() const { return m_changing; }

private:
    void mapColumns();
    bool isCell(const QModelIndex &index) const;
    int dataSetRow(int row) const;
    void dataSetReset();
    void dataSetRowInserted(int row);
    void dataSetRowRemoved(int row);
    void dataSetValueChanged(int row, int column);
    void dataSetDestroyed();

    QList<GridColumn> m_columns;
    QList<int> m_fieldIndex;              // dataset column per model column, -1 when absent
    QList<gridformat::Kind> m_kinds;
    ClientDataSet *m_dataSet = nullptr;
    int m_rowCount = 0;
    bool m_changing = false;
    // The dataset signals after the fact; while a row insert or removal is
    // announced the model still answers for the old rows.
    int m_shiftFrom = -1;
    int m_shift = 0;
};
