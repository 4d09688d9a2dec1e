/*
 * Keeps a query result on the client and a cursor over it. open() fetches rows through the
 * RemoteClient into a fresh DataTable, and load() copies them from a ResultSet; both then go
 * through loaded(), which sets the table's width, gives the rows a new block of bookmark ids and
 * puts the cursor on the first row. Navigation sets bof/eof and moves the cursor through moveTo(),
 * which emits currentChanged. Local edits first call keepRowIds(), so bookmarks outlive inserts
 * and deletes. Every field accessor reads the current row through fieldIndex().
 */
#include "clientdataset.h"

#include <algorithm>

#include "datetext.h"
#include "remoteclient.h"
#include "remoteerror.h"

ClientDataSet::ClientDataSet(RemoteClient *connection, const QString &providerName, QObject *parent)
    : QObject(parent), m_connection(connection), m_provider(providerName)
{
}

void ClientDataSet::setCommandText(const QString &sql)
{
    // The old query's rows are dropped here, so nothing loaded under the previous SQL is read
    // under the new text.
    close();
    m_commandText = sql;
}

void ClientDataSet::open()
{
    close();
    if (!m_connection)
        throw RemoteError(QStringLiteral("数据集没有连接服务器"));
    // Decoded into a table of its own, so a failed query leaves nothing half-loaded.
    DataTable table;
    QList<Column> columns = m_connection->open(m_provider, m_commandText, &table);
    m_columns = std::move(columns);
    m_table = std::move(table);
    loaded();
}

qint64 ClientDataSet::execute()
{
    if (!m_connection)
        throw RemoteError(QStringLiteral("数据集没有连接服务器"));
    return m_connection->exec(m_provider, m_commandText);
}

void ClientDataSet::close()
{
    // A dataset that is already closed emits no second reset.
    if (!m_open && m_table.rowCount() == 0 && m_columns.isEmpty())
        return;
    m_open = false;
    m_columns.clear();
    m_table.clear();
    m_rowIds.clear();
    m_current = -1;
    m_bof = m_eof = true;
    emit reset();
}

void ClientDataSet::load(const ResultSet &result)
{
    DataTable table;
    table.reserveRows(result.rows.size());
    for (const QVariantList &row : result.rows)
        table.appendRow(row);
    m_columns = result.columns;
    m_table = std::move(table);
    loaded();
}

void ClientDataSet::loaded()
{
    // Cells past the named columns cannot be reached by name; a short reply gets null columns.
    m_table.setColumnCount(int(m_columns.size()));
    m_table.squeeze();
    m_rowIds.clear();
    // Each load takes a fresh block of ids. A first load of 5 rows gets 1 to 5 and m_nextId
    // becomes 6; a reload of 3 rows gets 6 to 8. A bookmark taken before the reload then finds no
    // row instead of a wrong one.
    m_firstId = m_nextId;
    m_nextId += Bookmark(m_table.rowCount());
    m_open = true;
    m_current = isEmpty() ? -1 : 0;
    m_bof = true;
    m_eof = isEmpty();
    emit reset();
    emit currentChanged(m_current);
}

ResultSet ClientDataSet::toResultSet() const
{
    ResultSet result{m_columns, {}};
    result.rows.reserve(m_table.rowCount());
    for (qsizetype row = 0; row < m_table.rowCount(); ++row) {
        QVariantList values;
        values.reserve(m_columns.size());
        for (int column = 0; column < m_table.columnCount(); ++column)
            values.append(m_table.value(row, column));
        result.rows.append(std::move(values));
    }
    return result;
}

void ClientDataSet::keepRowIds()
{
    // Once m_rowIds is filled it is the only record of the ids, because appends and deletes break
    // the firstId + row formula. An empty dataset has no ids to keep.
    if (!m_rowIds.empty() || isEmpty())
        return;
    m_rowIds.reserve(size_t(m_table.rowCount()));
    for (qsizetype row = 0; row < m_table.rowCount(); ++row)
        m_rowIds.push_back(m_firstId + Bookmark(row));
}

void ClientDataSet::moveTo(int row)
{
    m_current = row;
    emit currentChanged(m_current);
}

void ClientDataSet::first()
{
    m_bof = true;
    m_eof = isEmpty();
    moveTo(isEmpty() ? -1 : 0);
}

void ClientDataSet::last()
{
    m_eof = true;
    m_bof = isEmpty();
    // On an empty dataset this moves to -1, with both bof and eof set.
    moveTo(recordCount() - 1);
}

void ClientDataSet::next()
{
    m_bof = false;
    // At the last row the cursor stays where it is and only eof is set.
    if (m_current + 1 >= recordCount()) {
        m_eof = true;
        return;
    }
    m_eof = false;
    moveTo(m_current + 1);
}

void ClientDataSet::prior()
{
    m_eof = false;
    if (m_current <= 0) {
        m_bof = true;
        return;
    }
    m_bof = false;
    moveTo(m_current - 1);
}

void ClientDataSet::setCurrentRow(int row)
{
    // A row out of range is ignored, and bof/eof keep their values.
    if (row < 0 || row >= recordCount())
        return;
    m_bof = m_eof = false;
    moveTo(row);
}

int ClientDataSet::fieldIndex(const QString &name) const
{
    for (qsizetype i = 0; i < m_columns.size(); ++i) {
        if (m_columns[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    }
    return -1;
}

QVariant ClientDataSet::valueAt(int row, int column) const
{
    return m_table.value(row, column);
}

QVariant ClientDataSet::value(const QString &field) const
{
    return valueAt(m_current, fieldIndex(field));
}

QString ClientDataSet::text(const QString &field) const
{
    const QVariant v = value(field);
    if (v.typeId() == QMetaType::Double) {
        // Shortest form, as the old client showed numbers: 12.5, not 12.500000.
        return QString::number(v.toDouble(), 'g', 15);
    }
    if (v.typeId() == QMetaType::Bool)
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    return v.toString();
}

qint64 ClientDataSet::integer(const QString &field) const
{
    const QVariant v = value(field);
    bool ok = false;
    // Text such as "12.7" fails toLongLong, so it is read as a double and truncated to 12.
    // Anything that is not a number gives 0.
    const qint64 whole = v.toLongLong(&ok);
    if (ok)
        return whole;
    const double real = v.toString().trimmed().toDouble(&ok);
    return ok ? qint64(real) : 0;
}

double ClientDataSet::real(const QString &field) const
{
    bool ok = false;
    const double number = value(field).toDouble(&ok);
    return ok ? number : 0.0;
}

QDateTime ClientDataSet::dateTime(const QString &field) const
{
    return datetext::parse(value(field).toString());
}

QDate ClientDataSet::date(const QString &field) const
{
    return dateTime(field).date();
}

QByteArray ClientDataSet::bytes(const QString &field) const
{
    const QVariant v = value(field);
    return v.typeId() == QMetaType::QByteArray ? v.toByteArray() : QByteArray();
}

bool ClientDataSet::boolean(const QString &field) const
{
    const QVariant v = value(field);
    if (v.typeId() == QMetaType::QString)
        return v.toString().compare(QStringLiteral("true"), Qt::CaseInsensitive) == 0 || v.toString() == u"1";
    return v.toBool();
}

bool ClientDataSet::locate(const QString &field, const QVariant &wanted, Qt::CaseSensitivity sensitivity)
{
    const int column = fieldIndex(field);
    if (column < 0)
        return false;
    const QString wantedText = wanted.toString();
    for (int row = 0; row < recordCount(); ++row) {
        const QVariant v = m_table.value(row, column);
        // A null cell only matches a null value. Without this check, a null cell's empty text
        // would match a search for "".
        if (v.isNull() != wanted.isNull())
            continue;
        if (v.toString().compare(wantedText, sensitivity) == 0) {
            setCurrentRow(row);
            return true;
        }
    }
    return false;
}

void ClientDataSet::ensureColumn(const QString &field)
{
    if (fieldIndex(field) >= 0)
        return;
    // The added column is text; the table is widened so every row has a cell for it.
    m_columns.append({field, QStringLiteral("text")});
    m_table.setColumnCount(int(m_columns.size()));
    emit reset();
}

void ClientDataSet::append()
{
    keepRowIds();
    m_table.appendRow();
    m_table.setColumnCount(int(m_columns.size()));
    // The new row takes an id that no earlier row has used. keepRowIds() has already turned the
    // implicit ids into the list.
    m_rowIds.push_back(m_nextId++);
    m_open = true;
    m_bof = m_eof = false;
    const int index = recordCount() - 1;
    emit rowInserted(index);
    moveTo(index);
}

void ClientDataSet::setValue(const QString &field, const QVariant &value)
{
    if (m_current < 0)
        return;
    ensureColumn(field);
    const int column = fieldIndex(field);
    m_table.setValue(m_current, column, value);
    emit valueChanged(m_current, column);
}

void ClientDataSet::deleteCurrent()
{
    if (m_current < 0)
        return;
    const int removed = m_current;
    keepRowIds();
    m_table.removeRow(removed);
    // The id list is kept the same length as the table and in the same order.
    m_rowIds.erase(m_rowIds.begin() + removed);
    emit rowRemoved(removed);
    if (isEmpty()) {
        m_bof = m_eof = true;
        moveTo(-1);
    } else {
        // The row that moved into the removed one's place, or the new last row when the last row
        // was removed.
        moveTo(qMin(removed, recordCount() - 1));
    }
}

ClientDataSet::Bookmark ClientDataSet::bookmark() const
{
    // Ids start at 1, so 0 means "no row", and gotoBookmark refuses it.
    if (m_current < 0)
        return 0;
    return m_rowIds.empty() ? m_firstId + Bookmark(m_current) : m_rowIds[size_t(m_current)];
}

bool ClientDataSet::gotoBookmark(Bookmark mark)
{
    if (mark == 0)
        return false;
    qsizetype row = -1;
    if (m_rowIds.empty()) {
        // With m_firstId 6 and 3 rows, marks 6 to 8 reach rows 0 to 2, and mark 9 reaches no row.
        if (mark >= m_firstId && mark - m_firstId < Bookmark(recordCount()))
            row = qsizetype(mark - m_firstId);
    } else {
        const auto found = std::find(m_rowIds.begin(), m_rowIds.end(), mark);
        if (found != m_rowIds.end())
            row = found - m_rowIds.begin();
    }
    if (row < 0)
        return false;
    setCurrentRow(int(row));
    return true;
}

QVariantMap ClientDataSet::rowMap() const
{
    QVariantMap row;
    if (m_current < 0)
        return row;
    for (int column = 0; column < m_columns.size(); ++column) {
        // When a join repeats a column name, the first column wins.
        if (!row.contains(m_columns[column].name))
            row.insert(m_columns[column].name, m_table.value(m_current, column));
    }
    return row;
}
