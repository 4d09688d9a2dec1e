/*
 * Works out, row by row, what importing a sheet would do, without writing anything. planImport
 * first checks each row's asset code: it must not be empty, repeated within the file or held by
 * several cards. Rows that pass go to one RowReader together with the stored card for that code,
 * if there is one. The reader parses the given cells, fills in defaults, resolves the type path
 * and the named references through ImportReference, and compares the result with the card to
 * choose New, Update, Unchanged or Error. Missing references become ImportCreation entries when
 * createMissing is set, and errors otherwise.
 */
#include "importplan.h"

#include "assetstates.h"
#include "datetext.h"
#include "importcell.h"
#include "importfields.h"
#include "importreference.h"
#include "importsheet.h"

namespace {

// The word used in messages for a dictionary key. Any key other than 22 and 23 reads as 用途.
QString dictionaryWord(const QString &dictionary)
{
    if (dictionary == u"22")
        return QStringLiteral("位置");
    if (dictionary == u"23")
        return QStringLiteral("来源");
    return QStringLiteral("用途");
}

// The same mapping as dictionaryWord, but to the kind of creation.
ImportCreation::Kind dictionaryKind(const QString &dictionary)
{
    if (dictionary == u"22")
        return ImportCreation::Kind::Location;
    if (dictionary == u"23")
        return ImportCreation::Kind::Source;
    return ImportCreation::Kind::Use;
}

// The callers keep these field numbers in statics, since the field table is built once.
int fieldOf(const char *column)
{
    return importFieldOfColumn(QString::fromLatin1(column));
}

// The values of one row while it is being read.
class RowReader
{
public:
    // One reader serves every row of a plan. It holds references to the sheet, the reference data,
    // the options and the plan's list of creations, and read() resets its per-row state each time.
    RowReader(const ImportSheet &sheet, const ImportReference &reference, const ImportOptions &options,
              QList<ImportCreation> &creations)
        : m_sheet(sheet), m_reference(reference), m_options(options), m_creations(creations)
    {
    }

    PlannedRow read(int row, const StoredAsset *stored);

private:
    // Each error keeps its field number so read() can sort errors into column order. The message
    // starts with the field's caption.
    void fail(int field, const QString &why) { m_errors.append({field, importFields().at(field).caption + u'：' + why}); }
    // A creation joins the plan-wide list once but is also listed in this row's needs. Ten rows
    // naming the same new department give one creation, and each of those rows lists it.
    void create(const ImportCreation &creation)
    {
        if (!m_creations.contains(creation))
            m_creations << creation;
        if (!m_needs.contains(creation))
            m_needs << creation;
    }
    // True when the file has a column for the field, even if this row's cell is empty.
    bool given(int field) const { return m_sheet.has(field); }
    QString current(int field) const;
    void resolveTypes();
    void resolveName(int field);
    void resolveDefaults();
    void checkSchedule(PlannedRow &planned);

    const ImportSheet &m_sheet;
    const ImportReference &m_reference;
    const ImportOptions &m_options;
    QList<ImportCreation> &m_creations;
    const StoredAsset *m_stored = nullptr;
    QStringList m_values;
    QList<bool> m_set;
    QList<QPair<int, QString>> m_errors; // field, why: told in column order
    QString m_newSupplier;
    QList<ImportCreation> m_needs;
};

QString RowReader::current(int field) const
{
    // A value the file sets wins. Otherwise the stored card's value is used, or empty text for a
    // new card.
    if (m_set.value(field))
        return m_values.value(field);
    return m_stored ? m_stored->values.value(field) : QString();
}

// The three levels are one path in the type tree: each level is looked
// for under the one above it, the file's or else the card's.
void RowReader::resolveTypes()
{
    static const int levels[] = {fieldOf("N_LB_ID"), fieldOf("N_ZL_ID"), fieldOf("N_XL_ID")};
    static const ImportCreation::Kind kinds[] = {ImportCreation::Kind::Category, ImportCreation::Kind::SubCategory,
                                                 ImportCreation::Kind::MinorCategory};
    QString parentKey = QString::fromLatin1(ImportReference::TopTypeParent);
    QStringList path;
    bool pending = false;
    // Walks the levels from top to bottom and stops at the first empty one. If a lower level still
    // has a name from the file, that level is flagged: an empty 类别 with 子类 filled reports the
    // error on 子类.
    for (int level = 0; level < 3; ++level) {
        const int field = levels[level];
        const QString name = current(field);
        if (name.isEmpty()) {
            for (int lower = level + 1; lower < 3; ++lower) {
                if (given(levels[lower]) && !current(levels[lower]).isEmpty()) {
                    fail(levels[lower], QStringLiteral("没有填上一级类别"));
                    break;
                }
            }
            return;
        }
        path << name;
        // Once a level is to be created there is no key to look under, so pending makes every
        // lower level a creation too.
        const QString key = pending ? QString() : m_reference.typeKey(parentKey, name);
        if (!key.isEmpty()) {
            // A level that is found takes the tree's stored name in place of the file's text.
            if (given(field))
                m_values[field] = m_reference.typeName(key);
            parentKey = key;
            continue;
        }
        if (!given(field) && level > 0 && !given(levels[level - 1]))
            return; // the card's own path, left as it is
        // The creation carries the whole path so far. A missing 子类 under 办公设备 is queued with the
        // path [办公设备, 子类 name].
        if (m_options.createMissing) {
            create({kinds[level], path});
            pending = true;
            continue;
        }
        if (level == 0)
            fail(field, QStringLiteral("没有“%1”这个类别").arg(name));
        else
            fail(field, QStringLiteral("“%1”下没有“%2”这个%3")
                            .arg(path.mid(0, level).join(QStringLiteral(" / ")), name,
                                 level == 1 ? QStringLiteral("子类") : QStringLiteral("小类")));
        return;
    }
}

void RowReader::resolveName(int field)
{
    const ImportField &definition = importFields().at(field);
    const QString name = m_values[field];
    // Only values the file sets are resolved. A present but empty Keeper cell is an error, while
    // the other kinds accept an empty cell.
    if (!m_set[field] || name.isEmpty()) {
        if (definition.kind == FieldKind::Keeper && m_set[field])
            fail(field, QStringLiteral("不能为空"));
        return;
    }
    switch (definition.kind) {
    case FieldKind::Department: {
        // A name that is found is replaced by whatever the lookup returns.
        const QString found = m_reference.department(name);
        if (!found.isEmpty())
            m_values[field] = found;
        else if (m_options.createMissing)
            create({ImportCreation::Kind::Department, {name}});
        else
            fail(field, QStringLiteral("没有“%1”这个部门").arg(name));
        break;
    }
    case FieldKind::Dictionary: {
        const QString found = m_reference.dictionaryEntry(definition.dictionary, name);
        if (!found.isEmpty())
            m_values[field] = found;
        else if (m_options.createMissing)
            create({dictionaryKind(definition.dictionary), {name}});
        else
            fail(field, QStringLiteral("没有“%1”这个%2").arg(name, dictionaryWord(definition.dictionary)));
        break;
    }
    // Keepers are never created, even with createMissing: a name missing from the contact archive
    // is always an error.
    case FieldKind::Keeper: {
        const QString found = m_reference.keeper(name);
        if (!found.isEmpty())
            m_values[field] = found;
        else
            fail(field, QStringLiteral("通信档案中没有“%1”").arg(name));
        break;
    }
    case FieldKind::Supplier: {
        // Suppliers are stored by their key. A supplier still to be created has no key yet, so the
        // value is cleared and the name is carried as newSupplierName.
        const QString key = m_reference.supplierKey(name);
        if (!key.isEmpty()) {
            m_values[field] = key;
        } else if (m_options.createMissing) {
            create({ImportCreation::Kind::Supplier, {name}});
            m_newSupplier = name;
            m_values[field].clear();
        } else {
            fail(field, QStringLiteral("没有“%1”这个供应商").arg(name));
        }
        break;
    }
    default:
        break;
    }
}

// What the card fills in for a new card; an existing card keeps what the
// file leaves empty where the card never has it empty.
void RowReader::resolveDefaults()
{
    static const int state = fieldOf("N_STATE");
    static const int start = fieldOf("D_S_QIYONG");
    // For an existing card an empty state leaves the card's state alone; a new card gets the
    // in-use state.
    if (m_values[state].isEmpty()) {
        if (m_stored)
            m_set[state] = false;
        else
            m_values[state] = assetstate::InUse;
    }
    const QString chosen = m_values[state];
    // A state the file sets must be one of the available states, unless it repeats the card's
    // current state.
    if (m_set[state] && !assetstate::Available.contains(chosen) && !(m_stored && chosen == m_stored->state))
        fail(state, QStringLiteral("只能是“未使用”或“使用中”"));
    // An empty start date never clears an existing card's date. A new card without one gets
    // options.today.
    if (m_set[start] && m_values[start].isEmpty() && m_stored)
        m_set[start] = false;
    if (!m_stored && m_values[start].isEmpty())
        m_values[start] = datetext::date(m_options.today);
}

void RowReader::checkSchedule(PlannedRow &planned)
{
    static const int method = fieldOf("N_ZJ_TYPE");
    static const QList<int> inputs = {method, fieldOf("F_PRICE"), fieldOf("F_JCHAN"), fieldOf("I_SY_YEAR"),
                                      fieldOf("I_SY_MONTH")};
    // An update rebuilds the schedule only when the method, the price, the residual value or
    // either use count changed. A New row always builds one.
    if (planned.outcome == RowOutcome::Update) {
        planned.rebuildSchedule = std::any_of(inputs.begin(), inputs.end(),
                                              [&planned](int field) { return planned.changed.contains(field); });
    } else {
        planned.rebuildSchedule = planned.outcome == RowOutcome::New;
    }
    if (!planned.rebuildSchedule)
        return;
    const DepreciationMethod chosen = depreciationMethodFromName(current(method).toStdString());
    // The inputs come through current(), so a partial update is checked together with the card's
    // other stored values. Empty text reads as 0.
    planned.schedule = buildSchedule(chosen, current(inputs[1]).toDouble(), current(inputs[2]).toDouble(),
                                     current(inputs[3]).toDouble(), current(inputs[4]).toDouble());
    // A refusal is reported on the 使用年限 column.
    if (!planned.schedule.refusal.empty())
        fail(inputs[3], QString::fromStdString(planned.schedule.refusal));
    // A new card without depreciation keeps no schedule, although the call above has still checked
    // its inputs.
    if (chosen == DepreciationMethod::None && planned.outcome == RowOutcome::New)
        planned.rebuildSchedule = false;
}

PlannedRow RowReader::read(int row, const StoredAsset *stored)
{
    const QList<ImportField> &fields = importFields();
    // The per-row state is reset here because one reader serves every row.
    m_stored = stored;
    m_values = QStringList();
    m_set = QList<bool>(fields.size(), false);
    m_errors.clear();
    m_newSupplier.clear();
    m_needs.clear();
    for (int field = 0; field < fields.size(); ++field) {
        const bool present = given(field);
        // A missing column is parsed as empty text, so a new card gets each kind's empty default,
        // such as 0 for numbers. For a stored card those parsed values are thrown away and left
        // empty.
        const CellResult cell = importcell::parse(fields[field].kind, present ? m_sheet.cell(row, field) : QString());
        m_values << (present || !stored ? cell.value : QString());
        m_set[field] = present;
        if (present && !cell.ok())
            fail(field, cell.error);
    }
    // Defaults first, then the type path, then each named reference, all before the comparison
    // with the card.
    resolveDefaults();
    resolveTypes();
    for (int field = 0; field < fields.size(); ++field)
        resolveName(field);

    PlannedRow planned;
    planned.fileRow = m_sheet.rowNumbers.at(row);
    planned.code = m_values[fieldOf("N_M_ID")];
    planned.newSupplierName = m_newSupplier;
    planned.needs = m_needs;
    if (!stored) {
        planned.outcome = RowOutcome::New;
        planned.values = m_values;
    } else {
        planned.assetKey = stored->key;
        planned.version = stored->version;
        // For an update only the fields the file sets carry values; the rest stay empty. changed
        // lists the fields whose value differs from the card.
        planned.values = QStringList(fields.size());
        QStringList captions;
        for (int field = 0; field < fields.size(); ++field) {
            if (!m_set[field])
                continue;
            planned.values[field] = m_values[field];
            // A new supplier always counts as a change, because its cleared value could equal an
            // empty stored key.
            const bool newSupplier = fields[field].kind == FieldKind::Supplier && !m_newSupplier.isEmpty();
            if (newSupplier || m_values[field] != stored->values.value(field)) {
                planned.changed << field;
                captions << fields[field].caption;
            }
        }
        // A row that sets only 资产备注, to the card's current text, is Unchanged. Setting new text
        // makes it Update, with the note 更新：资产备注.
        planned.outcome = planned.changed.isEmpty() ? RowOutcome::Unchanged : RowOutcome::Update;
        if (planned.outcome == RowOutcome::Update) {
            planned.note = QStringLiteral("更新：") + captions.join(QStringLiteral("、"));
            // These blocks use the field count as their position, so they sort after every column
            // error.
            if (stored->lending == assetstate::Lent)
                m_errors.append({int(fields.size()), QStringLiteral("资产已借出，不能更新")});
            else if (!assetstate::Available.contains(stored->state))
                m_errors.append({int(fields.size()), QStringLiteral("资产处于“%1”状态，不能更新").arg(stored->state)});
        }
    }
    if (planned.outcome != RowOutcome::Unchanged)
        checkSchedule(planned);
    // The stable sort keeps errors of the same field in the order they were found.
    std::stable_sort(m_errors.begin(), m_errors.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    for (const auto &error : std::as_const(m_errors))
        planned.reasons << QStringLiteral("第 %1 行 ").arg(planned.fileRow) + error.second;
    // Any reason, a schedule refusal included, turns the row into Error whatever outcome it had
    // before.
    if (!planned.reasons.isEmpty())
        planned.outcome = RowOutcome::Error;
    return planned;
}

} // namespace

QString outcomeText(RowOutcome outcome)
{
    switch (outcome) {
    case RowOutcome::New: return QStringLiteral("新增");
    case RowOutcome::Update: return QStringLiteral("更新");
    case RowOutcome::Unchanged: return QStringLiteral("不变");
    case RowOutcome::Error: return QStringLiteral("错误");
    }
    return {};
}

QString ImportCreation::text() const
{
    static const QStringList words = {QStringLiteral("类别"), QStringLiteral("子类"), QStringLiteral("小类"),
                                      QStringLiteral("部门"), QStringLiteral("位置"), QStringLiteral("来源"),
                                      QStringLiteral("用途"), QStringLiteral("供应商")};
    // Picks the word by the kind's numeric value and joins the path with " / ". The word 子类 with
    // the path [办公设备, 电脑] gives 子类“办公设备 / 电脑”.
    return words.at(int(kind)) + u'“' + path.join(QStringLiteral(" / ")) + u'”';
}

QString ImportPlan::summary() const
{
    return QStringLiteral("新增 %1 条，更新 %2 条，不变 %3 条，错误 %4 条")
        .arg(newCount).arg(updateCount).arg(unchangedCount).arg(errorCount);
}

ImportPlan planImport(const ImportSheet &sheet, const ImportReference &reference, const ImportOptions &options)
{
    ImportPlan plan;
    plan.ignoredHeaders = sheet.ignoredHeaders;
    // The reader appends to plan.creations, so creations are shared across the whole file and each
    // is listed once.
    RowReader reader(sheet, reference, options, plan.creations);
    const int codeField = importFieldOfColumn(QStringLiteral("N_M_ID"));
    QHash<QString, int> firstRowOfCode;
    for (int row = 0; row < sheet.rows.size(); ++row) {
        // Repeats are found case-insensitively. If row 3 has A01 and row 7 has a01, row 7 is
        // reported as repeating row 3.
        const QString code = sheet.cell(row, codeField).trimmed();
        const int fileRow = sheet.rowNumbers.at(row);
        PlannedRow planned;
        QStringList early;
        int live = 0;
        // live receives the number of live cards with this code; more than one makes the row
        // ambiguous.
        const StoredAsset *stored = reference.assetOfCode(code, &live);
        if (code.isEmpty())
            early << QStringLiteral("资产编码不能为空");
        else if (firstRowOfCode.contains(code.toLower()))
            early << QStringLiteral("资产编码与第 %1 行重复").arg(firstRowOfCode.value(code.toLower()));
        else if (live > 1)
            early << QStringLiteral("资产编码“%1”在系统中有 %2 张卡片，无法确定更新哪一张").arg(code).arg(live);
        // Only the first occurrence of a code is recorded, even when that row fails for another
        // reason, so later repeats still point to it.
        if (!code.isEmpty() && !firstRowOfCode.contains(code.toLower()))
            firstRowOfCode.insert(code.toLower(), fileRow);
        if (early.isEmpty()) {
            planned = reader.read(row, stored);
        } else {
            planned.fileRow = fileRow;
            planned.code = code;
            for (const QString &why : std::as_const(early))
                planned.reasons << QStringLiteral("第 %1 行 ").arg(fileRow) + why;
        }
        switch (planned.outcome) {
        case RowOutcome::New: ++plan.newCount; break;
        case RowOutcome::Update: ++plan.updateCount; break;
        case RowOutcome::Unchanged: ++plan.unchangedCount; break;
        case RowOutcome::Error: ++plan.errorCount; break;
        }
        plan.rows << std::move(planned);
    }
    return plan;
}
