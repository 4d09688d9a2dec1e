/*
 * Writes a checked import plan to the asset tables and records what it wrote, so that the last
 * import can be undone. writeImport opens a transaction, reloads the reference names, plans the
 * sheet again and refuses if the result differs from the checked plan. Writer then runs its steps
 * in a fixed order: create the reference rows that the written rows need, insert new cards, update
 * changed cards at their checked version, insert the rebuilt schedules, and replace the kept
 * batch. Earlier steps fill m_supplierKeys, m_schedules and m_batch, and later steps read them, so
 * the order in run must not change.
 */
#include "importwriter.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "amount.h"
#include "assetstates.h"
#include "clientdataset.h"
#include "docnumber.h"
#include "importbatchsql.h"
#include "importfields.h"
#include "importreference.h"
#include "importsheet.h"
#include "lifecycle.h"
#include "loginvalues.h"
#include "operationlog.h"
#include "referencesql.h"
#include "sqlroutines.h"
#include "tfrmdatamodule.h"
#include "transaction.h"

namespace {

// Used both when the second check differs from the checked plan and when a versioned update
// matches no row, so the user gets one message for either kind of concurrent change.
const QString ChangedSinceCheck = QStringLiteral("检查之后资产或基础资料已被其他用户修改，请重新检查后再导入！");

// One row of the batch kept for undo.
struct BatchRow
{
    QString table;
    QString key;
    QString kind; // 新增 or 更新
    QString old;  // JSON: the previous values of an updated card
    qint64 version = 0;
};

// Compares the plans row by row in order. The row counts, the creations list, and each row's
// outcome, code, asset key and changed-field list must all match. A different row count fails
// before any row is read.
bool sameResult(const ImportPlan &a, const ImportPlan &b)
{
    if (a.rows.size() != b.rows.size() || a.creations != b.creations)
        return false;
    for (qsizetype i = 0; i < a.rows.size(); ++i) {
        const PlannedRow &x = a.rows.at(i);
        const PlannedRow &y = b.rows.at(i);
        if (x.outcome != y.outcome || x.code != y.code || x.assetKey != y.assetKey || x.changed != y.changed)
            return false;
        // A card saved since the check may have changed in columns the file
        // does not have: writing it would undo that edit.
        if (x.outcome == RowOutcome::Update && x.version != y.version)
            return false;
    }
    return true;
}

// Serves a single run. Its hashes and lists build up across the steps, and m_schedules keeps
// pointers into the plan's rows, so the plan must outlive the Writer.
class Writer
{
public:
    Writer(const ImportPlan &plan, const std::function<void(int, int)> &progress)
        : m_plan(plan), m_progress(progress),
          m_query(&dataModule().SocketConnection1, loginValues().CurProvider)
    {
    }

    ImportOutcome run(const ImportReference &reference);

private:
    // Only New and Update rows are written. Every other outcome adds nothing to the progress total
    // and asks for no reference rows.
    bool writes(const PlannedRow &row) const { return row.outcome == RowOutcome::New || row.outcome == RowOutcome::Update; }
    // Adds to the running count and reports (done, total). For example, with 3 added and 2 updated
    // rows, the batch insert reports 3 of 5, and each update then adds one, giving 4 of 5 and then
    // 5 of 5.
    void step(int rows)
    {
        m_done += rows;
        if (m_progress)
            m_progress(m_done, m_total);
    }
    void createReferences(const ImportReference &reference);
    QString createType(const ImportReference &reference, const QStringList &path);
    void insertAssets(const QList<const PlannedRow *> &rows);
    void updateAssets(const QList<const PlannedRow *> &rows);
    void writeSchedules();
    void recordBatch();
    QStringList registrant() const;

    const ImportPlan &m_plan;
    std::function<void(int, int)> m_progress;
    ClientDataSet m_query;
    QString m_today;
    // Keyed by the lower-cased path joined with newlines, so paths that differ only in case share
    // one created type.
    QHash<QString, QString> m_typeKeys;     // created types by path
    QHash<QString, QString> m_supplierKeys; // created suppliers by lower name
    // Filled by insertAssets and updateAssets and read by writeSchedules. The pointers point into
    // m_plan.rows.
    QList<QPair<QString, const DepreciationSchedule *>> m_schedules; // asset key, rows
    // Previous schedule rows per asset key. They are read before the delete at the end of
    // updateAssets, so the batch can give them back.
    QHash<QString, QJsonArray> m_oldSchedules;
    // Every row this run created or updated, in the order written. recordBatch numbers them from
    // 1.
    QList<BatchRow> m_batch;
    int m_done = 0;
    int m_total = 0;
};

QString Writer::createType(const ImportReference &reference, const QStringList &path)
{
    // A path already created in this run returns its key, so a type is inserted once however many
    // creations name it.
    const QString pathKey = path.join(u'\n').toLower();
    if (m_typeKeys.contains(pathKey))
        return m_typeKeys.value(pathKey);
    QString parent = QString::fromLatin1(ImportReference::TopTypeParent);
    // Finds the parent by walking each ancestor prefix. A prefix created earlier in this run wins;
    // otherwise the reference looks the name up under the parent found so far. For [A, B, C],
    // level 0 resolves "a" under TopTypeParent, level 1 resolves "a\nb" under that result, and C
    // is inserted under the level-1 key.
    for (int level = 0; level + 1 < path.size(); ++level) {
        const QStringList upTo = path.mid(0, level + 1);
        const QString created = m_typeKeys.value(upTo.join(u'\n').toLower());
        parent = created.isEmpty() ? reference.typeKey(parent, path.at(level)) : created;
    }
    const QString key = NextDocNo(QStringLiteral("T_ZC_TYPE"), DocNoMode::Counter);
    ExecSql(m_query, referencesql::typeInsert(key, parent, path.last()));
    m_typeKeys.insert(pathKey, key);
    // Logged as 新增 with no old values, so an undo removes the row rather than restoring it.
    m_batch << BatchRow{QStringLiteral("T_ZC_TYPE"), key, QStringLiteral("新增"), {}, 0};
    return key;
}

// Only what the rows written need: an error row left out creates nothing.
void Writer::createReferences(const ImportReference &reference)
{
    // Collects the needs of the written rows only. Duplicates do no harm because the list is used
    // only through contains.
    QList<ImportCreation> needed;
    for (const PlannedRow &row : m_plan.rows) {
        if (writes(row))
            needed += row.needs;
    }
    // Iterating the plan's creations, rather than the needs, keeps the plan's order and creates
    // each item once even when many rows need it.
    for (const ImportCreation &creation : m_plan.creations) {
        if (!needed.contains(creation))
            continue;
        const QString name = creation.path.last();
        switch (creation.kind) {
        case ImportCreation::Kind::Category:
        case ImportCreation::Kind::SubCategory:
        case ImportCreation::Kind::MinorCategory:
            createType(reference, creation.path);
            break;
        case ImportCreation::Kind::Department: {
            // The same prefix goes into the code and into departInsert, so the stored code and the
            // logged key agree.
            const QString code = QStringLiteral("BM") + NextDocNo(QStringLiteral("JCGL_BMWH"), DocNoMode::Counter);
            ExecSql(m_query, referencesql::departInsert(code, name, QStringLiteral("BM")));
            m_batch << BatchRow{QStringLiteral("JCGL_BMWH"), code, QStringLiteral("新增"), {}, 0};
            break;
        }
        case ImportCreation::Kind::Location:
        case ImportCreation::Kind::Source:
        case ImportCreation::Kind::Use: {
            // The three kinds share one dictionary table and are told apart only by the dictionary
            // code passed with the name.
            const QString dictionary = creation.kind == ImportCreation::Kind::Location ? QStringLiteral("22")
                                       : creation.kind == ImportCreation::Kind::Source ? QStringLiteral("23")
                                                                                        : QStringLiteral("24");
            const QString id = NextDocNo(QStringLiteral("T_DIC_M"), DocNoMode::Counter);
            ExecSql(m_query, referencesql::dictionaryInsert(id, dictionary, name));
            m_batch << BatchRow{QStringLiteral("T_DIC_M"), id, QStringLiteral("新增"), {}, 0};
            break;
        }
        case ImportCreation::Kind::Supplier: {
            const QString id = NextDocNo(QStringLiteral("T_ZC_GONGYINGS"), DocNoMode::Counter);
            ExecSql(m_query, referencesql::supplierInsert({id, name, {}, {}, {}}));
            // Stored by lower-cased name. Both insertAssets and updateAssets swap a row's
            // newSupplierName for this id, in whatever case the file spelled it.
            m_supplierKeys.insert(name.toLower(), id);
            m_batch << BatchRow{QStringLiteral("T_ZC_GONGYINGS"), id, QStringLiteral("新增"), {}, 0};
            break;
        }
        }
    }
}

QStringList Writer::registrant() const
{
    // The three literals follow the order of the N_REG_ID_FK, N_REG_NAME and D_REG_DATE columns
    // used by inserts, updates and the batch. m_today is empty until run sets it.
    return {sqlQuoted(loginValues().CurUserCode), sqlQuoted(loginValues().CurUserName), sqlQuoted(m_today)};
}

void Writer::insertAssets(const QList<const PlannedRow *> &rows)
{
    if (rows.isEmpty())
        return;
    const QList<ImportField> &fields = importFields();
    QStringList columns{QStringLiteral("N_ID"), QStringLiteral("N_SB_ID"), QStringLiteral("N_JIECHU"),
                        QStringLiteral("N_CHULI_STATE"), QStringLiteral("N_SG_ID"), QStringLiteral("N_REG_ID_FK"),
                        QStringLiteral("N_REG_NAME"), QStringLiteral("D_REG_DATE")};
    for (const ImportField &field : fields)
        columns << field.column;
    // One call fetches exactly one dated number per row. Row i takes keys[i], prefixed with ZCXX.
    const QStringList keys = NextDocNos(QStringLiteral("T_ENTERPRISE"), DocNoMode::Dated, int(rows.size()));
    QList<QStringList> literals;
    literals.reserve(rows.size());
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const PlannedRow &row = *rows.at(i);
        const QString key = QStringLiteral("ZCXX") + keys.at(i);
        // These five literals plus the three from registrant fill the eight fixed columns, in
        // order. The import fields follow.
        QStringList values{sqlQuoted(key), QStringLiteral("' '"), sqlQuoted(assetstate::NotLent), QStringLiteral("' '"),
                           QStringLiteral("''")};
        values << registrant();
        for (int field = 0; field < fields.size(); ++field) {
            // A field index the row has no value for yields an empty string through value().
            QString value = row.values.value(field);
            // A supplier created in this run replaces the file's text with its new id. This works
            // only because createReferences ran first; otherwise the lookup gives an empty string.
            if (fields[field].kind == FieldKind::Supplier && !row.newSupplierName.isEmpty())
                value = m_supplierKeys.value(row.newSupplierName.toLower());
            values << amount::sqlLiteral(fields[field].column, value);
        }
        literals << values;
        m_batch << BatchRow{QStringLiteral("T_ENTERPRISE"), key, QStringLiteral("新增"), {}, 0};
        // A schedule is queued only when the row asks for a rebuild and the schedule has at least
        // one row.
        if (row.rebuildSchedule && !row.schedule.rows.empty())
            m_schedules << qMakePair(key, &row.schedule);
    }
    importbatchsql::insertRows(m_query, QStringLiteral("T_ENTERPRISE"), columns, literals,
                               [this](int written) { step(written); });
}

// Each card is claimed at the version the check read: one row or the
// transaction rolls back.
void Writer::updateAssets(const QList<const PlannedRow *> &rows)
{
    if (rows.isEmpty())
        return;
    const QList<ImportField> &fields = importFields();
    QStringList keys;
    for (const PlannedRow *row : rows)
        keys << row->assetKey;
    // Reads the whole current cards first, so the batch can keep the previous value of exactly the
    // columns that the update sets.
    QHash<QString, QVariantMap> before;
    importbatchsql::selectByKeys(m_query, QStringLiteral("select * from T_ENTERPRISE where N_ID in %1"), keys,
                                 [&before](const QVariantMap &row) { before.insert(row.value(QStringLiteral("N_ID")).toString(), row); });
    QStringList scheduleKeys;
    for (const PlannedRow *row : rows) {
        if (row->rebuildSchedule)
            scheduleKeys << row->assetKey;
    }
    // Old schedules are read only for rows whose schedule is rebuilt. They feed both
    // m_oldSchedules and the undo data.
    importbatchsql::selectByKeys(m_query, QStringLiteral("select * from T_ZC_ZHEJIOU where N_ZC_ID_FK in %1"), scheduleKeys,
                                 [this](const QVariantMap &row) {
                                     m_oldSchedules[row.value(QStringLiteral("N_ZC_ID_FK")).toString()]
                                         << QJsonObject::fromVariantMap(row);
                                 });

    static const QStringList registrantColumns{QStringLiteral("N_REG_ID_FK"), QStringLiteral("N_REG_NAME"),
                                               QStringLiteral("D_REG_DATE")};
    const QStringList stamp = registrant();
    for (const PlannedRow *row : rows) {
        const QVariantMap &stored = before.value(row->assetKey);
        QStringList assignments;
        QVariantMap old;
        // Each changed field adds its assignment and its stored previous value together, so the
        // kept values match the columns set.
        for (int field : row->changed) {
            QString value = row->values.value(field);
            if (fields[field].kind == FieldKind::Supplier && !row->newSupplierName.isEmpty())
                value = m_supplierKeys.value(row->newSupplierName.toLower());
            assignments << fields[field].column + QStringLiteral(" = ") + amount::sqlLiteral(fields[field].column, value);
            old.insert(fields[field].column, stored.value(fields[field].column));
        }
        // The registrant columns are set on every update and remembered, so an undo also gives
        // back the previous registrant.
        for (int i = 0; i < registrantColumns.size(); ++i) {
            assignments << registrantColumns[i] + QStringLiteral(" = ") + stamp[i];
            old.insert(registrantColumns[i], stored.value(registrantColumns[i]));
        }
        assignments << lifecycle::versionStep();
        lifecycle::expectOneRow(m_query,
                                QStringLiteral("update T_ENTERPRISE set ") + assignments.join(QStringLiteral(", "))
                                    + QStringLiteral(" where N_ID = ") + sqlQuoted(row->assetKey)
                                    + QStringLiteral(" and I_VERSION = ") + QString::number(row->version.toLongLong()),
                                ChangedSinceCheck);
        // Holds "values" always. "schedule" is added only for rebuilt rows and is an empty array
        // when the card had no schedule rows.
        QJsonObject kept{{QStringLiteral("values"), QJsonObject::fromVariantMap(old)}};
        if (row->rebuildSchedule) {
            kept.insert(QStringLiteral("schedule"), m_oldSchedules.value(row->assetKey));
            m_schedules << qMakePair(row->assetKey, &row->schedule);
        }
        // Keeps the checked version plus one. For example, a card checked at version 7 is kept as
        // 8.
        m_batch << BatchRow{QStringLiteral("T_ENTERPRISE"), row->assetKey, QStringLiteral("更新"),
                            QString::fromUtf8(QJsonDocument(kept).toJson(QJsonDocument::Compact)),
                            row->version.toLongLong() + 1};
        step(1);
    }
    // Old schedules are deleted only after every card has been claimed. writeSchedules, which runs
    // next, inserts the replacements.
    importbatchsql::forKeyChunks(m_query, QStringLiteral("delete from T_ZC_ZHEJIOU where N_ZC_ID_FK in %1"), scheduleKeys);
}

void Writer::writeSchedules()
{
    // Counts every queued row first, so that one NextDocNos call returns exactly enough keys. A
    // count of zero returns before asking for any keys.
    int count = 0;
    for (const auto &entry : std::as_const(m_schedules))
        count += int(entry.second->rows.size());
    if (count == 0)
        return;
    const QStringList keys = NextDocNos(QStringLiteral("T_ZC_ZHEJIOU"), DocNoMode::Counter, count);
    QList<QStringList> literals;
    literals.reserve(count);
    for (const auto &[asset, schedule] : std::as_const(m_schedules)) {
        for (const DepreciationRow &row : schedule->rows) {
            // The number of literals so far is the index of the next key. For assets with 3 and 2
            // rows, the first asset takes keys 0 to 2 and the second takes keys 3 and 4.
            literals << QStringList{sqlQuoted(keys.at(literals.size())), sqlQuoted(asset), QStringLiteral("' '"),
                                    sqlQuoted(QString::number(row.period)), amount::sqlNumber(row.amount),
                                    amount::sqlNumber(row.accumulated), amount::sqlNumber(row.remaining)};
        }
    }
    importbatchsql::insertRows(m_query, QStringLiteral("T_ZC_ZHEJIOU"),
                               {QStringLiteral("N_ZJ_ID"), QStringLiteral("N_ZC_ID_FK"), QStringLiteral("N_ZJ_TYPE"),
                                QStringLiteral("N_ZJ_DANWEI"), QStringLiteral("F_ZJ_MONEY"), QStringLiteral("F_ZJ_A_MONEY"),
                                QStringLiteral("F_ZJ_Y_MONEY")},
                               literals);
}

// Only the last import is kept: it is the one that can be undone.
void Writer::recordBatch()
{
    // The table is emptied before the empty check, so a run that recorded nothing leaves nothing
    // to undo.
    ExecSql(m_query, QStringLiteral("delete from ") + ImportTable);
    if (m_batch.isEmpty())
        return;
    // One batch id is shared by every row. I_NO counts from 1 in the order of m_batch.
    const QString batch = NextDocNo(ImportTable, DocNoMode::Counter);
    QList<QStringList> literals;
    literals.reserve(m_batch.size());
    const QStringList stamp = registrant();
    for (const BatchRow &row : std::as_const(m_batch)) {
        // Each literal list holds the batch id, number, table, key, kind, old-values JSON and
        // version, followed by the three registrant literals.
        literals << (QStringList{sqlQuoted(batch), QString::number(literals.size() + 1), sqlQuoted(row.table),
                                 sqlQuoted(row.key), sqlQuoted(row.kind), sqlQuoted(row.old), QString::number(row.version)}
                     + stamp);
    }
    importbatchsql::insertRows(m_query, ImportTable,
                               {QStringLiteral("N_DR_ID"), QStringLiteral("I_NO"), QStringLiteral("N_TABLE"),
                                QStringLiteral("N_KEY"), QStringLiteral("N_KIND"), QStringLiteral("N_OLD"),
                                QStringLiteral("I_ROW_VERSION"), QStringLiteral("N_REG_ID_FK"),
                                QStringLiteral("N_REG_NAME"), QStringLiteral("D_REG_DATE")},
                               literals);
}

ImportOutcome Writer::run(const ImportReference &reference)
{
    // Set first, because every registrant call reads it.
    m_today = ServerDate(QStringLiteral("Date"));
    QList<const PlannedRow *> added;
    QList<const PlannedRow *> updated;
    for (const PlannedRow &row : m_plan.rows) {
        if (row.outcome == RowOutcome::New)
            added << &row;
        else if (row.outcome == RowOutcome::Update)
            updated << &row;
    }
    // The total is fixed before any step runs, so every progress report uses the same denominator.
    m_total = int(added.size() + updated.size());
    // References come first so that type keys and supplier ids exist when the cards are written.
    // recordBatch comes last so that it sees every created and updated row.
    createReferences(reference);
    insertAssets(added);
    updateAssets(updated);
    writeSchedules();
    recordBatch();
    return {int(added.size()), int(updated.size())};
}

} // namespace

ImportOutcome writeImport(const ImportSheet &sheet, const ImportPlan &checked, const ImportOptions &options,
                          bool skipErrors, const std::function<void(int, int)> &progress)
{
    ImportOutcome outcome;
    {
        Transaction transaction;
        ClientDataSet query(&dataModule().SocketConnection1, loginValues().CurProvider);
        ImportReference reference;
        reference.load(query);
        // Plans the same sheet with the same options against the reference read inside the
        // transaction. Only this fresh plan is written, never the checked one.
        const ImportPlan plan = planImport(sheet, reference, options);
        if (!sameResult(plan, checked))
            throw lifecycle::StaleState(ChangedSinceCheck.toStdString());
        // The error count is taken from the fresh plan, so errors that appear only in the second
        // check also need skipErrors.
        if (plan.errorCount > 0 && !skipErrors)
            throw lifecycle::StaleState(QStringLiteral("文件中有错误行，请改正后再导入，或勾选“跳过错误行”。").toStdString());
        // The Writer holds a reference to the local plan, so it is used only inside this block.
        Writer writer(plan, progress);
        outcome = writer.run(reference);
        // The server writes the log row with the commit.
        WriteLog(QStringLiteral("固定资产"),
                 QStringLiteral("资产导入：新增 %1 条，更新 %2 条").arg(outcome.added).arg(outcome.updated),
                 QStringLiteral("导入"));
        transaction.commit();
    }
    return outcome;
}
