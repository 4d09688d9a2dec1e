/*
 * Reverses the latest recorded import. The import table lists each row the import added or changed
 * in order, with the previous values as JSON and the row version the import left. Undo::run reads
 * that record and refuses, by throwing lifecycle::StaleState, when a touched card or created
 * reference row has changed since or an added card is referenced elsewhere. Otherwise it deletes
 * the added cards and their schedules, restores the updated cards, drops created reference rows
 * that are no longer in use, and clears the record. undoLastImport wraps run in a Transaction and
 * writes the log before committing. lastImport only summarises the record.
 */
#include "importundo.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include <algorithm>

#include "clientdataset.h"
#include "datetext.h"
#include "importbatchsql.h"
#include "importfields.h"
#include "importwriter.h"
#include "lifecycle.h"
#include "loginvalues.h"
#include "operationlog.h"
#include "sqlroutines.h"
#include "tfrmdatamodule.h"
#include "transaction.h"

namespace {

// One record row: the table and key touched, the kind ("新增" for an added row, anything else an
// update), the previous values as JSON, and the version the import left.
struct Recorded
{
    QString table;
    QString key;
    QString kind;
    QString old;
    qint64 version = 0;
};

struct KeyColumn
{
    const char *table;
    const char *key;
};

struct ReferenceTable
{
    const char *table;
    const char *key;
    // Rows when the row %1 is still in use: cards store its name (a
    // supplier's key), and types and departments have children.
    const char *inUse;
};

// The reference tables an import creates rows in.
const ReferenceTable References[] = {
    {"T_ZC_TYPE", "N_TYPE_Z_ID",
     "select 1 from T_ZC_TYPE t where t.N_TYPE_Z_ID = %1 and (exists (select 1 from T_ZC_TYPE c where c.N_TYPE_F_ID = "
     "t.N_TYPE_Z_ID) or exists (select 1 from T_ENTERPRISE e where e.N_LB_ID = t.N_TYPE_CODE or e.N_ZL_ID = "
     "t.N_TYPE_CODE or e.N_XL_ID = t.N_TYPE_CODE))"},
    {"JCGL_BMWH", "BMCODE",
     "select 1 from JCGL_BMWH d where d.BMCODE = %1 and (exists (select 1 from JCGL_BMWH c where c.PARENTCODE = "
     "d.BMCODE) or exists (select 1 from T_ENTERPRISE e where e.N_BUMEN = d.BMMC))"},
    {"T_DIC_M", "N_DIC_MR_ID",
     "select 1 from T_DIC_M m where m.N_DIC_MR_ID = %1 and exists (select 1 from T_ENTERPRISE e where e.N_ADD = "
     "m.N_DIC_INFO or e.N_LAIYUAN = m.N_DIC_INFO or e.N_YONGTU = m.N_DIC_INFO)"},
    {"T_ZC_GONGYINGS", "N_GYS_ID", "select 1 from T_ENTERPRISE where N_TONGYSHANG = %1"},
};

// Where documents and other rows name an asset by its key.
const KeyColumn AssetUses[] = {
    {"T_ZC_FS", "N_F_ID"},     {"T_ZC_ZYSQ", "N_ZC_ID"}, {"T_ZC_BFSQ", "N_ZC_ID"},
    {"T_ZC_JC", "N_ZC_ID"},    {"T_ZC_SQXL", "N_ZC_ID_FK"}, {"T_ZC_BY", "N_ZC_ID"},
    {"T_ZC_JX", "N_JX_SB_ID"}, {"T_ZC_HZ", "N_ZC_ID"},   {"T_ZC_ZJ_MONTH", "N_ZC_ID"},
    {"T_ZC_PD_SCAN", "N_ZC_ID"},
};

// The columns an undo may restore: what the import writes on a card, and
// the schedule's own.
bool restorable(const QString &column)
{
    // Built once on first call. Names are upper-cased on both sides, so the casing in the JSON
    // does not matter.
    static const QSet<QString> columns = [] {
        QSet<QString> names{QStringLiteral("N_REG_ID_FK"), QStringLiteral("N_REG_NAME"), QStringLiteral("D_REG_DATE")};
        for (const ImportField &field : importFields())
            names.insert(field.column.toUpper());
        return names;
    }();
    return columns.contains(column.toUpper());
}

// The columns written back into T_ZC_ZHEJIOU, in this order, for each restored schedule entry.
const QStringList ScheduleColumns{QStringLiteral("N_ZJ_ID"),      QStringLiteral("N_ZC_ID_FK"),
                                  QStringLiteral("N_ZJ_TYPE"),    QStringLiteral("N_ZJ_DANWEI"),
                                  QStringLiteral("F_ZJ_MONEY"),   QStringLiteral("F_ZJ_A_MONEY"),
                                  QStringLiteral("F_ZJ_Y_MONEY")};

// A stored row's value by column name, in whatever case the server named it.
QVariant valueOf(const QVariantMap &row, const QString &column)
{
    // Case-insensitive linear search, because the stored JSON keeps whatever case the server used.
    // A missing column gives an invalid QVariant.
    for (auto it = row.cbegin(); it != row.cend(); ++it) {
        if (it.key().compare(column, Qt::CaseInsensitive) == 0)
            return it.value();
    }
    return {};
}

// Every check refuses by throwing, so run stops at the first failure and the caller's transaction
// is never committed.
[[noreturn]] void refuse(const QString &why)
{
    throw lifecycle::StaleState(why.toStdString());
}

class Undo
{
public:
    explicit Undo(const QString &batch) : m_batch(batch), m_query(&dataModule().SocketConnection1, loginValues().CurProvider) {}

    UndoOutcome run();

private:
    void read();
    void checkAssets();
    void checkReferences();
    void restore(const Recorded &row);
    void removeUnusedReferences();

    QString m_batch;
    ClientDataSet m_query;
    QList<Recorded> m_rows;
    QStringList m_added;
    // Pointers into m_rows, which is not changed after read() fills it.
    QList<const Recorded *> m_updated;
    QHash<QString, QString> m_codes; // asset key -> code, for messages
};

void Undo::read()
{
    // Ordered by I_NO so m_rows keeps the import's order, which removeUnusedReferences walks
    // backward.
    OpenSql(m_query, QStringLiteral("select N_TABLE, N_KEY, N_KIND, N_OLD, I_ROW_VERSION, N_DR_ID from ") + ImportTable
                         + QStringLiteral(" order by I_NO"));
    QString found;
    for (const QVariantList &row : m_query.toResultSet().rows) {
        m_rows << Recorded{row.value(0).toString(), row.value(1).toString(), row.value(2).toString(),
                           row.value(3).toString(), row.value(4).toLongLong()};
        // found ends as the last row's batch id.
        found = row.value(5).toString();
    }
    m_query.close();
    // An empty record means there is nothing to undo. A different batch means the import offered
    // to the user has since been undone or replaced.
    if (m_rows.isEmpty())
        refuse(QStringLiteral("没有可以撤销的导入！"));
    if (found != m_batch)
        refuse(QStringLiteral("最近一次导入已被其他用户撤销或重新导入，请重新操作！"));
    // Only card rows are split into added and updated; rows of reference tables are left to
    // checkReferences and removeUnusedReferences.
    for (const Recorded &row : std::as_const(m_rows)) {
        if (row.table != u"T_ENTERPRISE")
            continue;
        if (row.kind == u"新增")
            m_added << row.key;
        else
            m_updated << &row;
    }
}

void Undo::checkAssets()
{
    // Each card's version must still equal the one the import left. A card recorded at 4 and now
    // at 5 refuses, and so does a card missing from the table.
    QHash<QString, qint64> expected;
    QStringList keys = m_added;
    for (const Recorded &row : std::as_const(m_rows)) {
        if (row.table == u"T_ENTERPRISE")
            expected.insert(row.key, row.version);
    }
    for (const Recorded *row : std::as_const(m_updated))
        keys << row->key;
    QHash<QString, qint64> now;
    // The callback also stores each card's code, so messages name the card by its code and fall
    // back to its key.
    importbatchsql::selectByKeys(m_query, QStringLiteral("select N_ID, N_M_ID, I_VERSION from T_ENTERPRISE where N_ID in %1"),
                                 keys, [this, &now](const QVariantMap &row) {
                                     const QString key = row.value(QStringLiteral("N_ID")).toString();
                                     now.insert(key, row.value(QStringLiteral("I_VERSION")).toLongLong());
                                     m_codes.insert(key, row.value(QStringLiteral("N_M_ID")).toString());
                                 });
    for (const QString &key : std::as_const(keys)) {
        if (!now.contains(key) || now.value(key) != expected.value(key))
            refuse(QStringLiteral("资产“%1”在导入之后已被修改，不能撤销导入！").arg(m_codes.value(key, key)));
    }
    // Added cards must not be named by any document or other row, since deleting them would leave
    // those rows pointing at nothing. Only the first such key found is reported.
    for (const KeyColumn &use : AssetUses) {
        const QString select = QStringLiteral("select ") + QLatin1String(use.key) + QStringLiteral(" as N_ID from ")
                               + QLatin1String(use.table) + QStringLiteral(" where ") + QLatin1String(use.key)
                               + QStringLiteral(" in %1");
        QString used;
        importbatchsql::selectByKeys(m_query, select, m_added, [&used](const QVariantMap &row) {
            if (used.isEmpty())
                used = row.value(QStringLiteral("N_ID")).toString();
        });
        if (!used.isEmpty())
            refuse(QStringLiteral("资产“%1”已有单据或其它资料，不能撤销导入！").arg(m_codes.value(used, used)));
    }
}

void Undo::checkReferences()
{
    for (const ReferenceTable &reference : References) {
        QHash<QString, qint64> expected;
        for (const Recorded &row : std::as_const(m_rows)) {
            if (row.table == QLatin1String(reference.table))
                expected.insert(row.key, row.version);
        }
        // Skips tables the import created nothing in.
        if (expected.isEmpty())
            continue;
        QHash<QString, qint64> now;
        importbatchsql::selectByKeys(m_query,
                                     QStringLiteral("select ") + QLatin1String(reference.key) + QStringLiteral(" as K, I_VERSION from ")
                                         + QLatin1String(reference.table) + QStringLiteral(" where ")
                                         + QLatin1String(reference.key) + QStringLiteral(" in %1"),
                                     expected.keys(), [&now](const QVariantMap &row) {
                                         now.insert(row.value(QStringLiteral("K")).toString(),
                                                    row.value(QStringLiteral("I_VERSION")).toLongLong());
                                     });
        for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
            // A created row that is gone is accepted here, and removeUnusedReferences then deletes
            // nothing. A row whose version changed refuses.
            if (now.contains(it.key()) && now.value(it.key()) != it.value())
                refuse(QStringLiteral("导入时新建的基础资料已被修改，不能撤销导入！"));
        }
    }
}

void Undo::restore(const Recorded &row)
{
    // N_OLD holds "values" with the card's previous columns and, optionally, "schedule". Each
    // value column is checked against restorable before it becomes SQL.
    const QJsonObject kept = QJsonDocument::fromJson(row.old.toUtf8()).object();
    const QVariantMap values = kept.value(QStringLiteral("values")).toObject().toVariantMap();
    QStringList assignments;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        if (!restorable(it.key()))
            refuse(QStringLiteral("导入记录已损坏，不能撤销导入！"));
        assignments << it.key() + QStringLiteral(" = ") + importbatchsql::literal(it.value());
    }
    // The update advances the version and matches only the version the import left, so
    // expectOneRow refuses if anyone changed the card meanwhile.
    assignments << lifecycle::versionStep();
    lifecycle::expectOneRow(m_query,
                            QStringLiteral("update T_ENTERPRISE set ") + assignments.join(QStringLiteral(", "))
                                + QStringLiteral(" where N_ID = ") + sqlQuoted(row.key)
                                + QStringLiteral(" and I_VERSION = ") + QString::number(row.version),
                            QStringLiteral("资产“%1”在导入之后已被修改，不能撤销导入！").arg(m_codes.value(row.key)));
    // A missing "schedule" key means the import left the schedule alone. An empty array means
    // there was none before, so the current schedule is deleted and nothing is inserted.
    if (!kept.contains(QStringLiteral("schedule")))
        return;
    ExecSql(m_query, QStringLiteral("delete from T_ZC_ZHEJIOU where N_ZC_ID_FK = ") + sqlQuoted(row.key));
    const QJsonArray schedule = kept.value(QStringLiteral("schedule")).toArray();
    if (schedule.isEmpty())
        return;
    QList<QStringList> literals;
    for (const QJsonValue &entry : schedule) {
        const QVariantMap kept = entry.toObject().toVariantMap();
        QStringList values;
        for (const QString &column : ScheduleColumns)
            values << importbatchsql::literal(valueOf(kept, column));
        literals << values;
    }
    importbatchsql::insertRows(m_query, QStringLiteral("T_ZC_ZHEJIOU"), ScheduleColumns, literals);
}

// A created reference row goes with the import unless it is in use now.
// Latest first: a created child goes before its created parent is looked at.
void Undo::removeUnusedReferences()
{
    for (auto row = m_rows.crbegin(); row != m_rows.crend(); ++row) {
        const auto reference = std::find_if(std::begin(References), std::end(References),
                                            [&row](const ReferenceTable &r) { return row->table == QLatin1String(r.table); });
        if (reference == std::end(References))
            continue;
        // Any row returned by the in-use query means the reference row stays.
        OpenSql(m_query, QString::fromLatin1(reference->inUse).arg(sqlQuoted(row->key)));
        const bool used = !m_query.isEmpty();
        m_query.close();
        if (!used)
            ExecSql(m_query, QStringLiteral("delete from ") + QLatin1String(reference->table) + QStringLiteral(" where ")
                                 + QLatin1String(reference->key) + QStringLiteral(" = ") + sqlQuoted(row->key));
    }
}

UndoOutcome Undo::run()
{
    read();
    checkAssets();
    checkReferences();
    // Schedules go first, then the added cards they belong to.
    importbatchsql::forKeyChunks(m_query, QStringLiteral("delete from T_ZC_ZHEJIOU where N_ZC_ID_FK in %1"), m_added);
    importbatchsql::forKeyChunks(m_query, QStringLiteral("delete from T_ENTERPRISE where N_ID in %1"), m_added);
    for (const Recorded *row : std::as_const(m_updated))
        restore(*row);
    // Runs after cards are deleted or restored, so reference rows used only by added cards count
    // as unused.
    removeUnusedReferences();
    // Clearing the record means the same batch cannot be undone twice.
    ExecSql(m_query, QStringLiteral("delete from ") + ImportTable);
    // removed counts the added cards and restored the updated ones.
    return {int(m_added.size()), int(m_updated.size())};
}

} // namespace

// Batch, user and date come from the last row read. Only card rows are counted, as added or
// updated by kind.
LastImport lastImport()
{
    ClientDataSet query(&dataModule().SocketConnection1, loginValues().CurProvider);
    OpenSql(query, QStringLiteral("select N_DR_ID, N_REG_NAME, D_REG_DATE, N_TABLE, N_KIND from ") + ImportTable);
    LastImport last;
    for (const QVariantList &row : query.toResultSet().rows) {
        last.batch = row.value(0).toString();
        last.user = row.value(1).toString();
        // The stored timestamp is parsed and shown as a date only.
        last.date = datetext::date(datetext::parse(row.value(2).toString()).date());
        if (row.value(3).toString() != u"T_ENTERPRISE")
            continue;
        if (row.value(4).toString() == u"新增")
            ++last.added;
        else
            ++last.updated;
    }
    return last;
}

UndoOutcome undoLastImport(const QString &batch)
{
    UndoOutcome outcome;
    {
        Transaction transaction;
        // Created inside the transaction's scope so every statement it runs belongs to that
        // transaction.
        Undo undo(batch);
        outcome = undo.run();
        // The server writes the log row with the commit.
        WriteLog(QStringLiteral("固定资产"),
                 QStringLiteral("撤销资产导入：删除 %1 条，恢复 %2 条").arg(outcome.removed).arg(outcome.restored),
                 QStringLiteral("撤销导入"));
        transaction.commit();
    }
    return outcome;
}
