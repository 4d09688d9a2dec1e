/*
 * Records every row change a SQLite connection makes into the file's own asset_audit table, as a
 * hash chain. The preupdate hook feeds captured(), which copies old and new column values into
 * pending changes; dropFrom() forgets changes captured after a mark. flush() turns the pending
 * changes into one batch of records, each hashed together with its predecessor's hash. The chain's
 * tail is read back from the table every time, so new records continue whatever the file already
 * holds. Readers can list records through a filter or check a file's whole chain.
 */
#include "sqliteaudit.h"

#include <QDateTime>

// Defined before sqlite3.h is included, so that the preupdate functions are declared.
#define SQLITE_ENABLE_PREUPDATE_HOOK 1
#include <sqlite3.h>

#include <malloc.h>

#include "database.h"
#include "datetext.h"
#include "jsonobjecttext.h"
#include "sqlitefile.h"

namespace storage {

// Owns one statement of the trail's own.
class AuditStatement
{
public:
    // A statement that fails to prepare throws DatabaseError carrying SQLite's message.
    AuditStatement(sqlite3 *db, const char *sql, unsigned flags = 0) : m_db(db)
    {
        if (sqlite3_prepare_v3(db, sql, -1, flags, &m_stmt, nullptr) != SQLITE_OK)
            throw DatabaseError(QStringLiteral("审计记录: %1").arg(QString::fromUtf8(sqlite3_errmsg(db))));
    }
    ~AuditStatement() { sqlite3_finalize(m_stmt); }
    AuditStatement(const AuditStatement &) = delete;
    AuditStatement &operator=(const AuditStatement &) = delete;

    void bind(int index, const QString &text)
    {
        const QByteArray utf8 = text.toUtf8();
        // SQLITE_TRANSIENT makes SQLite copy the bytes, since `utf8` is gone once bind returns.
        sqlite3_bind_text(m_stmt, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
    }
    void bind(int index, qint64 number) { sqlite3_bind_int64(m_stmt, index, number); }
    // Returns true for each row. At DONE or on an error the statement is reset before returning or
    // throwing, so the same prepared statement can be bound and stepped again.
    bool step()
    {
        const int rc = sqlite3_step(m_stmt);
        if (rc != SQLITE_ROW)
            sqlite3_reset(m_stmt); // ready for the next row of the same statement
        if (rc == SQLITE_ROW)
            return true;
        if (rc != SQLITE_DONE)
            throw DatabaseError(QStringLiteral("审计记录: %1").arg(QString::fromUtf8(sqlite3_errmsg(m_db))));
        return false;
    }
    QString text(int column) const
    {
        // sqlite3_column_text is called before sqlite3_column_bytes so that the byte count matches
        // the UTF-8 text. A NULL column reads as an empty string.
        return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, column)),
                                 sqlite3_column_bytes(m_stmt, column));
    }
    qint64 number(int column) const { return sqlite3_column_int64(m_stmt, column); }

private:
    sqlite3 *m_db;
    sqlite3_stmt *m_stmt = nullptr;
};

namespace {

const char *const InsertRecord = "insert into asset_audit (id, batch, at, user_name, computer, address, table_name,"
                                  " row_key, kind, changes, previous, hash) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";

// Changes in one commit past which the memory they took is handed back.
constexpr size_t LargeFlush = 10000;

bool isPassword(const QString &table, const QString &column)
{
    // Matches only that one column of that one table, in any letter case.
    return table.compare(u"YH", Qt::CaseInsensitive) == 0 && column.compare(u"YHMM", Qt::CaseInsensitive) == 0;
}

} // namespace

SqliteAudit::SqliteAudit(sqlite3 *db) : m_db(db) {}

SqliteAudit::~SqliteAudit() = default;

AuditStatement &SqliteAudit::kept(std::unique_ptr<AuditStatement> &statement, const char *sql)
{
    // Every commit writes records: prepared once per connection.
    if (!statement)
        statement = std::make_unique<AuditStatement>(m_db, sql, SQLITE_PREPARE_PERSISTENT);
    return *statement;
}

QJsonValue SqliteAudit::value(int column, bool before) const
{
    // A value SQLite does not supply, or any type other than the four below, becomes JSON null. A
    // blob passes only its byte count to audit::blobText, so its bytes never reach the trail.
    sqlite3_value *value = nullptr;
    if ((before ? sqlite3_preupdate_old(m_db, column, &value) : sqlite3_preupdate_new(m_db, column, &value)) != SQLITE_OK
        || !value)
        return QJsonValue::Null;
    switch (sqlite3_value_type(value)) {
    case SQLITE_INTEGER: return QJsonValue(qint64(sqlite3_value_int64(value)));
    case SQLITE_FLOAT: return QJsonValue(sqlite3_value_double(value));
    case SQLITE_TEXT:
        return QJsonValue(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_value_text(value)), sqlite3_value_bytes(value)));
    case SQLITE_BLOB: return QJsonValue(audit::blobText(sqlite3_value_bytes(value)));
    default: return QJsonValue::Null;
    }
}

void SqliteAudit::captured(int op, const char *table)
{
    Change change;
    change.op = op;
    change.table = QString::fromUtf8(table);
    // Changes to the trail's own table are dropped, so writing records does not capture further
    // changes.
    if (change.table.compare(QLatin1String(audit::table()), Qt::CaseInsensitive) == 0)
        return;
    const int count = sqlite3_preupdate_count(m_db);
    for (int column = 0; column < count; ++column) {
        // An insert keeps only new values, a delete only old ones, and an update both. Each is one
        // JSON value per column, in table order.
        if (op != SQLITE_INSERT)
            change.before.append(value(column, true));
        if (op != SQLITE_DELETE)
            change.after.append(value(column, false));
    }
    m_pending.push_back(std::move(change));
}

void SqliteAudit::dropFrom(qsizetype mark)
{
    // A mark at or past the current size leaves the list as it is. A smaller mark discards
    // everything captured after it.
    if (mark < qsizetype(m_pending.size()))
        m_pending.resize(size_t(mark));
}

const SqliteAudit::Columns &SqliteAudit::columnsOf(const QString &table, qsizetype count)
{
    auto found = m_columns.find(table);
    // The cache is keyed by table and checked against the row's column count, so a table that has
    // gained a column since is read again.
    if (found != m_columns.end() && found->names.size() == count)
        return *found;
    Columns columns;
    AuditStatement info(m_db, QStringLiteral("select name, pk from pragma_table_info('%1') order by cid")
                             .arg(QString(table).replace(u'\'', QStringLiteral("''")))
                             .toUtf8()
                             .constData());
    QList<QPair<int, int>> keys;
    while (info.step()) {
        // pk is the column's position within the primary key, or 0 when the column is not part of
        // it. Sorting puts key columns in key order: with key (b, a), the pairs (1, posB) and (2,
        // posA) give key = [posB, posA]. A table with no declared key gets an empty key.
        if (info.number(1) > 0)
            keys.append({int(info.number(1)), int(columns.names.size())});
        columns.names.append(info.text(0));
    }
    std::sort(keys.begin(), keys.end());
    for (const auto &key : keys)
        columns.key.append(key.second);
    return *m_columns.insert(table, columns);
}

bool SqliteAudit::describe(const Change &change, AuditRecord *record)
{
    const QList<QJsonValue> &row = change.op == SQLITE_DELETE ? change.before : change.after;
    // A delete is described by its old row, an insert or update by its new row.
    const Columns &columns = columnsOf(change.table, row.size());
    QStringList key;
    for (int position : columns.key)
        key.append(row.value(position).toVariant().toString());
    JsonObjectText changes;
    const QJsonValue concealed(QStringLiteral("***"));
    for (qsizetype i = 0; i < row.size() && i < columns.names.size(); ++i) {
        const QString &name = columns.names.at(i);
        const bool hidden = isPassword(change.table, name);
        if (change.op == SQLITE_UPDATE) {
            // An update keeps only the columns whose value changed, and a concealed column still
            // shows that it changed, with both sides masked. Inserts and deletes list each
            // non-null column.
            if (change.before.value(i) == change.after.value(i))
                continue;
            if (hidden)
                changes.addPair(name, concealed, concealed);
            else
                changes.addPair(name, change.before.value(i), change.after.value(i));
        } else if (!row.at(i).isNull()) {
            changes.add(name, hidden ? concealed : row.at(i));
        }
    }
    // An update that changed no value returns false and yields no record.
    if (change.op == SQLITE_UPDATE && changes.isEmpty())
        return false;
    record->table = change.table;
    record->key = key.join(u'/');
    record->kind = change.op == SQLITE_INSERT ? QStringLiteral("insert")
                   : change.op == SQLITE_DELETE ? QStringLiteral("delete")
                                                : QStringLiteral("update");
    record->changes = changes.text();
    return true;
}

QString SqliteAudit::lastHash(qint64 *lastId)
{
    AuditStatement &last = kept(m_lastStatement, "select id, hash from asset_audit order by id desc limit 1");
    // An empty trail starts from audit::chainStart() with id 0, so the first record gets id 1.
    if (!last.step()) {
        *lastId = 0;
        return audit::chainStart();
    }
    *lastId = last.number(0);
    const QString hash = last.text(1);
    last.step(); // done: the statement lets go of the table
    return hash;
}

void SqliteAudit::append(AuditRecord record, QString *previous)
{
    // Links the record to the hash before it, hashes and writes it, then hands its hash back
    // through `previous` for the next call.
    record.previous = *previous;
    record.hash = audit::hashOf(record);
    write(kept(m_insertStatement, InsertRecord), record);
    *previous = record.hash;
}

void SqliteAudit::write(AuditStatement &insert, const AuditRecord &record)
{
    insert.bind(1, record.id);
    insert.bind(2, record.batch);
    insert.bind(3, record.at);
    insert.bind(4, record.user);
    insert.bind(5, record.computer);
    insert.bind(6, record.address);
    insert.bind(7, record.table);
    insert.bind(8, record.key);
    insert.bind(9, record.kind);
    insert.bind(10, record.changes);
    insert.bind(11, record.previous);
    insert.bind(12, record.hash);
    insert.step();
}

void SqliteAudit::flush()
{
    if (m_pending.empty())
        return;
    qint64 id = 0;
    // The batch number is one past the last id, which is the id of the batch's first record. After
    // a trail ending at 41, the records take 42, 43 and so on, and all carry batch 42. Changes
    // that describe() rejects use no id, and every record of one flush shares the same time text.
    QString previous = lastHash(&id);
    const qint64 batch = id + 1;
    const QString at = datetext::dateTime(QDateTime::currentDateTime());
    AuditStatement &insert = kept(m_insertStatement, InsertRecord);
    for (const Change &change : m_pending) {
        AuditRecord record;
        if (!describe(change, &record))
            continue;
        record.id = ++id;
        record.batch = batch;
        record.at = at;
        record.user = m_actor.user;
        record.computer = m_actor.computer;
        record.address = m_actor.address;
        // Each record's previous is the hash of the record before it, so altering or removing a
        // record breaks the chain from that point on.
        record.previous = previous;
        record.hash = audit::hashOf(record);
        write(insert, record);
        previous = record.hash;
    }
    // Counted before clearing. shrink_to_fit then frees the list's own storage as well.
    const bool large = m_pending.size() > LargeFlush;
    m_pending.clear();
    m_pending.shrink_to_fit();
    // The values of a large import were many small blocks on this session's
    // heap: give them back instead of keeping them for an idle session.
    if (large)
        malloc_trim(0);
}

void SqliteAudit::appendEvent(const QString &kind, const QString &changes)
{
    qint64 id = 0;
    QString previous = lastHash(&id);
    AuditRecord record;
    // An event forms a batch of its own, with empty table and key, and is chained like any change.
    record.id = id + 1;
    record.batch = id + 1;
    record.at = datetext::dateTime(QDateTime::currentDateTime());
    record.user = m_actor.user;
    record.computer = m_actor.computer;
    record.address = m_actor.address;
    record.kind = kind;
    record.changes = changes;
    append(std::move(record), &previous);
}

QList<AuditRecord> SqliteAudit::records(const AuditFilter &filter)
{
    // `where` adds a condition only for a non-empty value, so an empty filter field imposes
    // nothing. The values are bound, in order, as parameters.
    QString sql = QStringLiteral("select %1 from asset_audit where 1 = 1").arg(QLatin1String(audit::columns()));
    QList<QString> texts;
    const auto where = [&](const QString &condition, const QString &value) {
        if (value.isEmpty())
            return;
        sql += QStringLiteral(" and ") + condition;
        texts.append(value);
    };
    where(QStringLiteral("at >= ?"), filter.from);
    where(QStringLiteral("at < ? || ' 99'"), filter.to);
    where(QStringLiteral("user_name = ?"), filter.user);
    where(QStringLiteral("computer = ?"), filter.computer);
    where(QStringLiteral("table_name = ? collate nocase"), filter.table);
    where(QStringLiteral("row_key = ? collate nocase"), filter.key);
    // Batch and limit are numbers written into the text directly; zero or less leaves them out.
    if (filter.batch > 0)
        sql += QStringLiteral(" and batch = %1").arg(filter.batch);
    sql += QStringLiteral(" order by id");
    if (filter.limit > 0)
        sql += QStringLiteral(" limit %1").arg(filter.limit);
    AuditStatement select(m_db, sql.toUtf8().constData());
    for (int i = 0; i < texts.size(); ++i)
        select.bind(i + 1, texts.at(i));
    QList<AuditRecord> found;
    while (select.step()) {
        QStringList row;
        // Reads the first twelve columns as text, as many as the insert writes, and hands them to
        // audit::fromRow.
        for (int column = 0; column < 12; ++column)
            row.append(select.text(column));
        found.append(audit::fromRow(row));
    }
    return found;
}

QList<AuditRecord> auditRecordsOfFile(const QString &path)
{
    SqliteFile file(path, SQLITE_OPEN_READONLY, true);
    // A file with no trail table yields no records rather than an error.
    if (!file.tables().contains(QLatin1String(audit::table()), Qt::CaseInsensitive))
        return {};
    QList<AuditRecord> records;
    const QString select = QStringLiteral("select %1 from asset_audit order by id").arg(QLatin1String(audit::columns()));
    for (const QStringList &row : file.rows(select))
        records.append(audit::fromRow(row));
    return records;
}

AuditCheck auditTrailOfFile(const QString &path)
{
    try {
        // Only a DatabaseError turns into a failed check with no other fields set; any other
        // exception passes on to the caller.
        return audit::check(auditRecordsOfFile(path));
    } catch (const DatabaseError &) {
        AuditCheck unreadable;
        unreadable.ok = false;
        return unreadable;
    }
}

} // namespace storage
