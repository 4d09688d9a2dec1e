/*
 * Sorts a source model by caching one key per source row for the sort column, so lessThan compares
 * cached keys instead of re-reading sortRole data for every comparison. The cache is built lazily
 * for the column lessThan is first asked about. It is dropped on sort, on source reset, insert,
 * remove, data and layout changes, and when the source is replaced. Dates compare as milliseconds,
 * numbers and booleans as doubles, and all else by collator sort key.
 */
#include "gridsortproxy.h"

#include <QCollator>
#include <QDateTime>

GridSortProxy::GridSortProxy(QObject *parent)
    : QSortFilterProxyModel(parent)
{
}

void GridSortProxy::setSourceModel(QAbstractItemModel *model)
{
    for (const QMetaObject::Connection &connection : std::as_const(m_sourceConnections))
        disconnect(connection);
    m_sourceConnections.clear();
    forgetKeys();
    // Connected before the base's own connections, so the keys are gone
    // before the base re-sorts after a change.
    if (model) {
        const auto forget = [this] { forgetKeys(); };
        m_sourceConnections = {
            connect(model, &QAbstractItemModel::modelAboutToBeReset, this, forget),
            connect(model, &QAbstractItemModel::rowsAboutToBeInserted, this, forget),
            connect(model, &QAbstractItemModel::rowsAboutToBeRemoved, this, forget),
            connect(model, &QAbstractItemModel::dataChanged, this, forget),
            connect(model, &QAbstractItemModel::layoutAboutToBeChanged, this, forget),
        };
    }
    QSortFilterProxyModel::setSourceModel(model);
}

void GridSortProxy::sort(int column, Qt::SortOrder order)
{
    forgetKeys();
    QSortFilterProxyModel::sort(column, order);
}

void GridSortProxy::forgetKeys() const
{
    m_keys.clear();
    m_keyColumn = -1;
}

void GridSortProxy::buildKeys(int column) const
{
    const QAbstractItemModel *model = sourceModel();
    const int rows = model->rowCount();
    QCollator collator;
    m_keys.clear();
    // One key per source row; null or invalid values are left untouched, and one collator serves
    // every text row.
    m_keys.resize(size_t(rows));
    for (int row = 0; row < rows; ++row) {
        const QVariant value = model->index(row, column).data(sortRole());
        Key &key = m_keys[size_t(row)];
        if (!value.isValid() || value.isNull())
            continue;
        key.null = false;
        switch (value.typeId()) {
        case QMetaType::QDateTime:
            key.number = double(value.toDateTime().toMSecsSinceEpoch());
            break;
        case QMetaType::Double:
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::Bool:
            key.number = value.toDouble();
            break;
        default:
            key.text = collator.sortKey(value.toString());
            break;
        }
    }
    m_keyColumn = column;
}

bool GridSortProxy::lessThan(const QModelIndex &left, const QModelIndex &right) const
{
    if (left.column() != right.column() || left.parent().isValid())
        return QSortFilterProxyModel::lessThan(left, right);
    if (m_keyColumn != left.column())
        buildKeys(left.column());
    const size_t l = size_t(left.row());
    const size_t r = size_t(right.row());
    // Rows past the cache defer to the base comparison rather than index out of range.
    if (l >= m_keys.size() || r >= m_keys.size())
        return QSortFilterProxyModel::lessThan(left, right);
    const Key &a = m_keys[l];
    const Key &b = m_keys[r];
    // A null key is never less than another and any other is less than a null, so in ascending
    // order nulls come last.
    if (a.null)
        return false;
    if (b.null)
        return true;
    if (a.text && b.text)
        return a.text->compare(*b.text) < 0;
    if (a.text || b.text)
        return bool(b.text); // numbers before texts in a mixed column
    return a.number < b.number;
}
