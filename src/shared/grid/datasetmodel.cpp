/*
 * Presents a ClientDataSet as a flat Qt table model. setColumns and setDataSet map each declared
 * column to a dataset field index and a display kind. data, flags, footers and exports all read
 * cells through rawValue, which follows that map. The dataset's reset, insert, remove, change and
 * destroy signals become the matching model notifications. m_changing is raised around resets,
 * inserts and removals, and row numbers are shifted while an insert or removal is announced,
 * because the dataset has already changed when it signals.
 */
#include "datasetmodel.h"

#include <QDateTime>

#include <cmath>

#include "amount.h"
#include "clientdataset.h"
#include "datetext.h"

DataSetModel::DataSetModel(QObject *parent)
    : QAbstractTableModel(parent)
{
}

void DataSetModel::setColumns(const QList<GridColumn> &columns)
{
    // The reset makes views and proxies drop every index and re-read the column count; mapColumns
    // must run after m_columns is replaced because it walks that list.
    beginResetModel();
    m_columns = columns;
    mapColumns();
    endResetModel();
}

void DataSetModel::setDataSet(ClientDataSet *dataSet)
{
    // The same dataset returns early, with no reset. The old dataset is disconnected from every
    // slot of this model, so its later signals cannot reach a model that now shows another
    // dataset.
    if (dataSet == m_dataSet)
        return;
    beginResetModel();
    if (m_dataSet)
        disconnect(m_dataSet, nullptr, this, nullptr);
    m_dataSet = dataSet;
    if (m_dataSet) {
        connect(m_dataSet, &ClientDataSet::reset, this, &DataSetModel::dataSetReset);
        connect(m_dataSet, &ClientDataSet::rowInserted, this, &DataSetModel::dataSetRowInserted);
        connect(m_dataSet, &ClientDataSet::rowRemoved, this, &DataSetModel::dataSetRowRemoved);
        connect(m_dataSet, &ClientDataSet::valueChanged, this, &DataSetModel::dataSetValueChanged);
        connect(m_dataSet, &QObject::destroyed, this, &DataSetModel::dataSetDestroyed);
    }
    m_rowCount = m_dataSet ? m_dataSet->recordCount() : 0;
    mapColumns();
    endResetModel();
}

void DataSetModel::mapColumns()
{
    m_fieldIndex.clear();
    m_kinds.clear();
    for (const GridColumn &column : std::as_const(m_columns)) {
        // A field the dataset lacks, or no dataset at all, maps to -1 with an empty wire type, so
        // kindOf decides from the field name and format alone; both lists stay index-parallel to
        // m_columns.
        const int index = m_dataSet ? m_dataSet->fieldIndex(column.field) : -1;
        const QString type = index >= 0 ? m_dataSet->columns().at(index).type : QString();
        m_fieldIndex.append(index);
        m_kinds.append(gridformat::kindOf(column.field, type, column.format));
    }
}

bool DataSetModel::isCell(const QModelIndex &index) const
{
    return index.isValid() && index.model() == this && index.row() < m_rowCount && index.column() < m_columns.size();
}

int DataSetModel::dataSetRow(int row) const
{
    // Translates a model row while a change is being announced. Example: inserting at row 3 gives
    // shift +1 from 3, so model row 3 reads dataset row 4, where that record now sits, and row 2
    // stays 2; removing row 3 maps model row 3 to -1 and row 5 to dataset row 4.
    if (m_shift == 0 || row < m_shiftFrom)
        return row;
    if (m_shift < 0 && row == m_shiftFrom)
        return -1; // the row already gone from the dataset
    return row + m_shift;
}

void DataSetModel::dataSetReset()
{
    // Raised for the whole reset so setData refuses edits; columns are mapped again because a
    // reset dataset may carry different fields.
    m_changing = true;
    beginResetModel();
    m_rowCount = m_dataSet->recordCount();
    mapColumns();
    endResetModel();
    m_changing = false;
}

void DataSetModel::dataSetRowInserted(int row)
{
    m_changing = true;
    m_shiftFrom = row;
    m_shift = 1;
    // The shift covers only beginInsertRows, while rowsAboutToBeInserted listeners still read the
    // old rows; the count rises before endInsertRows so its listeners see the new row.
    beginInsertRows({}, row, row);
    m_shift = 0;
    ++m_rowCount;
    endInsertRows();
    m_changing = false;
}

void DataSetModel::dataSetRowRemoved(int row)
{
    m_changing = true;
    m_shiftFrom = row;
    m_shift = -1;
    // The insert window mirrored: the shift is cleared and the count lowered before endRemoveRows
    // announces the smaller table.
    beginRemoveRows({}, row, row);
    m_shift = 0;
    --m_rowCount;
    endRemoveRows();
    m_changing = false;
}

void DataSetModel::dataSetValueChanged(int row, int column)
{
    // column is a dataset column. Each model column mapped to it gets its own dataChanged, so a
    // field declared twice refreshes in both places and an undeclared field refreshes nothing.
    for (qsizetype i = 0; i < m_fieldIndex.size(); ++i) {
        if (m_fieldIndex[i] == column)
            emit dataChanged(index(row, int(i)), index(row, int(i)));
    }
}

void DataSetModel::dataSetDestroyed()
{
    // With the pointer cleared, mapColumns gives every column -1, so rawValue answers null until
    // another dataset is set.
    beginResetModel();
    m_dataSet = nullptr;
    m_rowCount = 0;
    mapColumns();
    endResetModel();
}

int DataSetModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rowCount;
}

int DataSetModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant DataSetModel::rawValue(int row, int column) const
{
    if (!m_dataSet || column < 0 || column >= m_fieldIndex.size() || m_fieldIndex[column] < 0)
        return {};
    return m_dataSet->valueAt(dataSetRow(row), m_fieldIndex[column]);
}

QString DataSetModel::displayText(int row, int column) const
{
    if (column < 0 || column >= m_columns.size())
        return {};
    return gridformat::display(rawValue(row, column), m_kinds[column], m_columns[column].format);
}

QString DataSetModel::exportText(int row, int column) const
{
    // Only booleans export their shown text (√ or empty); a number formatted "#,##0.000" shows
    // "1,234.500" but exports rawText "1234.5".
    if (column >= 0 && column < m_kinds.size() && m_kinds[column] == gridformat::Kind::Boolean)
        return displayText(row, column);
    return rawText(row, column);
}

Qt::Alignment DataSetModel::alignment(int column) const
{
    if (column < 0 || column >= m_columns.size())
        return Qt::AlignLeft | Qt::AlignVCenter;
    Qt::Alignment declared = m_columns[column].alignment;
    if (declared) {
        // A declared alignment with no vertical part gets VCenter, so AlignRight becomes
        // AlignRight | AlignVCenter.
        if (!(declared & Qt::AlignVertical_Mask))
            declared |= Qt::AlignVCenter;
        return declared;
    }
    switch (m_kinds[column]) {
    case gridformat::Kind::Number:
    case gridformat::Kind::Amount:
        return Qt::AlignRight | Qt::AlignVCenter;
    case gridformat::Kind::Boolean:
        return Qt::AlignCenter;
    default:
        return Qt::AlignLeft | Qt::AlignVCenter;
    }
}

QVariant DataSetModel::data(const QModelIndex &index, int role) const
{
    if (!isCell(index))
        return {};
    const int row = index.row();
    const int column = index.column();
    switch (role) {
    case Qt::DisplayRole:
        return displayText(row, column);
    case Qt::EditRole: {
        const QVariant value = rawValue(row, column);
        // An empty text cell still edits as text.
        if (value.isNull() && m_kinds[column] == gridformat::Kind::Text)
            return QString();
        return value;
    }
    case RawRole:
        return rawValue(row, column);
    case SortRole:
        return gridformat::sortKey(rawValue(row, column), m_kinds[column]);
    case Qt::TextAlignmentRole:
        return int(alignment(column));
    default:
        return {};
    }
}

QVariant DataSetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < m_columns.size())
        return m_columns[section].caption;
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags DataSetModel::flags(const QModelIndex &index) const
{
    if (!isCell(index))
        return Qt::NoItemFlags;
    Qt::ItemFlags result = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    if (m_columns[index.column()].editable && m_fieldIndex[index.column()] >= 0)
        result |= Qt::ItemIsEditable;
    return result;
}

bool DataSetModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // Refused during an announced change, when model rows may not match dataset rows.
    if (role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable) || m_changing)
        return false;
    // ClientDataSet edits its current row only.
    m_dataSet->setCurrentRow(index.row());
    // No dataChanged is emitted here; views see the new value only if the dataset reports it
    // through valueChanged.
    m_dataSet->setValue(m_columns[index.column()].field, value);
    return true;
}

QString DataSetModel::footerText(int column) const
{
    if (column < 0 || column >= m_columns.size())
        return {};
    const GridColumn &declared = m_columns[column];
    // Count, Text and None footers show their value as a string (a count as plain digits, None as
    // empty); only a sum is formatted, with the column's format.
    if (declared.footer != GridFooter::Sum)
        return footerValue(column).toString();
    const gridformat::Kind kind = m_kinds[column] == gridformat::Kind::Amount ? gridformat::Kind::Amount
                                                                               : gridformat::Kind::Number;
    return gridformat::display(footerValue(column), kind, declared.format);
}

QVariant DataSetModel::footerValue(int column) const
{
    if (column < 0 || column >= m_columns.size())
        return {};
    const GridColumn &declared = m_columns[column];
    switch (declared.footer) {
    case GridFooter::None:
        return {};
    case GridFooter::Text:
        return declared.footerText;
    case GridFooter::Count:
        return qlonglong(m_rowCount);
    case GridFooter::Sum:
        break;
    }
    const gridformat::Kind kind = m_kinds[column] == gridformat::Kind::Amount ? gridformat::Kind::Amount
                                                                               : gridformat::Kind::Number;
    // Whole numbers add up exactly; any fraction makes the sum a double.
    qint64 whole = 0;
    double real = 0;
    bool fractional = false;
    // Nulls and values with no readable number are skipped. Example: Int 3, LongLong 4 and text
    // "2.5" in a number column give whole 7 and real 2.5, so the sum is the double 9.5; with only
    // 3 and 4 it is qlonglong 7, and in an amount column the double 7.0.
    for (int row = 0; row < m_rowCount; ++row) {
        const QVariant value = rawValue(row, column);
        if (value.isNull())
            continue;
        if (value.typeId() == QMetaType::LongLong || value.typeId() == QMetaType::Int) {
            whole += value.toLongLong();
            continue;
        }
        const QVariant key = gridformat::sortKey(value, kind);
        if (key.isValid()) {
            real += key.toDouble();
            fractional = true;
        }
    }
    // An amount column's sum is an amount even when it comes out whole.
    if (fractional || kind == gridformat::Kind::Amount)
        return real + double(whole);
    return qlonglong(whole);
}

gridformat::Kind DataSetModel::kind(int column) const
{
    return column >= 0 && column < m_kinds.size() ? m_kinds[column] : gridformat::Kind::Text;
}

QVariant DataSetModel::exportValue(int row, int column) const
{
    if (column < 0 || column >= m_columns.size())
        return {};
    const QVariant value = rawValue(row, column);
    const QString text = gridformat::raw(value).trimmed();
    switch (m_kinds[column]) {
    case gridformat::Kind::Boolean: {
        const QString shown = displayText(row, column);
        return shown.isEmpty() ? QVariant() : QVariant(shown);
    }
    case gridformat::Kind::Amount: {
        // As the grid shows it: nothing is 0.00.
        const std::optional<double> number = amount::storedValue(value);
        if (number)
            return *number;
        return text.isEmpty() ? QVariant() : QVariant(text);
    }
    case gridformat::Kind::Number: {
        // Example: Int 12 exports as 12; text "12.0" reads as 12.0 and, being whole, exports as
        // qlonglong 12; "12.5" exports as the double 12.5; "abc" exports as the trimmed text.
        // Below 1e15 every whole double converts to qlonglong exactly.
        if (value.typeId() == QMetaType::LongLong || value.typeId() == QMetaType::Int)
            return value.toLongLong();
        const QVariant key = gridformat::sortKey(value, gridformat::Kind::Number);
        if (!key.isValid())
            return text.isEmpty() ? QVariant() : QVariant(text);
        const double number = key.toDouble();
        if (number == std::trunc(number) && std::abs(number) < 1e15)
            return qlonglong(number);
        return number;
    }
    case gridformat::Kind::Blob:
        return {};
    case gridformat::Kind::Date:
    case gridformat::Kind::Text:
        break;
    }
    if (text.isEmpty())
        return {};
    // Dates also where a text column holds them (D_ columns).
    if (m_kinds[column] == gridformat::Kind::Date
        || m_columns[column].field.startsWith(QStringLiteral("D_"), Qt::CaseInsensitive)) {
        const QDateTime moment = datetext::parse(text);
        if (moment.isValid()) {
            // A time of midnight exports as a bare date unless the column's format has HH; any
            // other time keeps it.
            const bool withTime = moment.time() != QTime(0, 0) || m_columns[column].format.contains(u"HH");
            return withTime ? QVariant(moment) : QVariant(moment.date());
        }
    }
    return text;
}
