/*
 * Derives a month's vouchers from database rows read through one shared ClientDataSet. build
 * reloads the account chart and mapping, then appends vouchers in a fixed order: depreciation
 * (only when the month's run exists), additions, disposals and stock-takes. Every account goes
 * through postable, which records a problem text instead of returning a code; any recorded problem
 * empties the whole result. Each OpenSql replaces the data set's rows, so every step copies what
 * it needs out of a result before calling holding() or postedThrough(), which run their own
 * queries. Amounts are whole cents held in long long.
 */
#include "voucherbuilder.h"

#include <QDate>
#include <QDateTime>
#include <QMap>

#include <algorithm>

#include "amount.h"
#include "assetstates.h"
#include "clientdataset.h"
#include "datetext.h"
#include "depreciationledger.h"
#include "monthlydepreciation.h"
#include "scanlookup.h"
#include "sqlroutines.h"
#include "sqltext.h"

namespace {

// postedThrough splits its asset keys into IN lists of at most this many per query.
constexpr int KeysPerQuery = 500;

// The same column can come back as a QDate, a QDateTime or text; all three are reduced to the
// ledger's month number so they can be compared with m_month.
int storedMonth(const QVariant &value)
{
    if (value.typeId() == QMetaType::QDate)
        return DepreciationLedger::monthOf(value.toDate());
    if (value.typeId() == QMetaType::QDateTime)
        return DepreciationLedger::monthOf(value.toDateTime().date());
    return DepreciationLedger::monthOf(datetext::parse(value.toString()).date());
}

long long cents(const QVariant &value)
{
    return toCents(value.toDouble());
}

// `units` of a holding of `count`, rounded half up to the cent.
long long share(long long total, long long units, long long count)
{
    // Rounds total*units/count half up using integers only. For example, share(1001, 1, 2) is
    // (2002 + 2) / 4 = 501 for 500.5, and share(1000, 1, 3) is (2000 + 3) / 6 = 333. count must
    // not be 0; stockTakes checks this before calling.
    return (total * units * 2 + count) / (count * 2);
}

// Blank and null are one: a card never given a sub-type has either.
QString sameText(const QString &column, const QString &value)
{
    // Produces a condition that matches both the empty string and NULL, so a blank group part
    // finds cards in either state.
    if (value.isEmpty())
        return u'(' + column + QStringLiteral(" = '' or ") + column + QStringLiteral(" is null)");
    return column + QStringLiteral(" = ") + sqlQuoted(value);
}

QString shown(const QStringList &names)
{
    QStringList given;
    for (const QString &name : names) {
        if (!name.isEmpty())
            given << name;
    }
    // Used in problem texts: the non-empty names joined by '/', or （空） when every name is blank.
    return given.isEmpty() ? QStringLiteral("（空）") : given.join(u'/');
}

// Column positions of a result, looked up once.
class Fields
{
public:
    explicit Fields(const ClientDataSet &data) : m_data(data) {}
    // Reads whatever the data set currently holds, so values are only meaningful until the next
    // OpenSql on it.
    QVariant operator()(int row, const char *name) const
    {
        return m_data.valueAt(row, m_data.fieldIndex(QLatin1String(name)));
    }
    QString text(int row, const char *name) const { return (*this)(row, name).toString().trimmed(); }

private:
    const ClientDataSet &m_data;
};

} // namespace

long long MonthVouchers::debitTotal() const
{
    long long total = 0;
    for (const Voucher &voucher : vouchers)
        total += voucher.debitTotal();
    return total;
}

long long MonthVouchers::creditTotal() const
{
    long long total = 0;
    for (const Voucher &voucher : vouchers)
        total += voucher.creditTotal();
    return total;
}

// Only a reference is kept, and every query overwrites the rows in this data set.
VoucherBuilder::VoucherBuilder(ClientDataSet &comm) : m_comm(comm)
{
}

MonthVouchers VoucherBuilder::build(int month)
{
    // Problems and the holdings cache are reset on each build, so figures are never carried over
    // from an earlier month or an earlier state of the books.
    m_month = month;
    m_problems.clear();
    m_holdings.clear();
    m_chart.load(m_comm);
    m_mapping.load(m_comm);

    MonthVouchers result;
    result.month = month;
    DepreciationLedger ledger(m_comm);
    result.run = ledger.hasRun(month);
    // A month counts as closed only when it has a run and the ledger's last closed month is at or
    // after it.
    result.closed = result.run && ledger.lastClosed() >= month;
    if (result.run)
        depreciation(result);
    additions(result);
    disposals(result);
    stockTakes(result);

    // Empty vouchers (every line netting to 0) are removed before the balance check and never take
    // a voucher number.
    result.vouchers.removeIf([](const Voucher &voucher) { return voucher.isEmpty(); });
    for (const Voucher &voucher : result.vouchers) {
        if (!voucher.isBalanced())
            problem(QStringLiteral("凭证“%1 %2”借贷不平衡").arg(voucher.kindName(), voucher.source()));
    }
    result.problems = m_problems;
    // The problems list is still returned so the screen can say why no vouchers were produced.
    if (!result.problems.isEmpty())
        result.vouchers.clear(); // never a month with some vouchers missing
    return result;
}

// The same missing account can be reached from many rows; it is reported only once.
void VoucherBuilder::problem(const QString &text)
{
    if (!m_problems.contains(text))
        m_problems << text;
}

// Limits the column to the days from the first to the last of m_month. The last day is found as
// the first of the next month minus one day, so February and 31-day months need no special case.
// The first datediff keeps dates on or after the first day, and the second keeps dates on or
// before the last day.
QString VoucherBuilder::periodCondition(const QString &column) const
{
    const QDate first(yearOfMonth(m_month), monthOfYear(m_month), 1);
    return QStringLiteral("datediff('d', ") + column + QStringLiteral(", ") + sqlQuoted(datetext::date(first))
           + QStringLiteral(") <= 0 and datediff('d', ") + column + QStringLiteral(", ")
           + sqlQuoted(datetext::date(first.addMonths(1).addDays(-1))) + QStringLiteral(") >= 0");
}

// A missing code and a code the chart refuses to post to both yield an empty string, and each
// records its own problem text.
QString VoucherBuilder::postable(const QString &code, const QString &missing)
{
    if (code.isEmpty()) {
        problem(missing);
        return {};
    }
    const QString refusal = m_chart.refusalToPost(code);
    if (!refusal.isEmpty()) {
        problem(refusal);
        return {};
    }
    return code;
}

// The mapping key is built from up to three path parts. Column 0 selects the fixed-asset account
// and column 1 the accumulated-depreciation account. The problem text names only the top category.
QString VoucherBuilder::categoryAccount(const QStringList &path, int column)
{
    const QString key = m_mapping.typeKey(path.value(0), path.value(1), path.value(2));
    const QString what = column == 0 ? QStringLiteral("固定资产科目") : QStringLiteral("累计折旧科目");
    return postable(m_mapping.effective(AccountMapping::CategoryKind, key, column).code,
                    QStringLiteral("类别“%1”没有设置%2").arg(shown(path.mid(0, 1)), what));
}

QString VoucherBuilder::departmentAccount(const QString &name)
{
    const QString key = m_mapping.departmentKey(name);
    return postable(m_mapping.effective(AccountMapping::DepartmentKind, key, 0).code,
                    QStringLiteral("部门“%1”没有设置折旧费用科目").arg(shown({name})));
}

// A card with no source is reported by its asset code before any mapping lookup is made.
QString VoucherBuilder::sourceAccount(const QString &source, const QString &assetCode)
{
    if (source.isEmpty()) {
        problem(QStringLiteral("资产%1没有填写资产来源").arg(assetCode));
        return {};
    }
    return postable(m_mapping.effective(AccountMapping::SourceKind, source, 0).code,
                    QStringLiteral("来源“%1”没有设置入账科目").arg(source));
}

QString VoucherBuilder::businessAccount(const QString &key, const QString &caption)
{
    return postable(m_mapping.effective(AccountMapping::BusinessKind, key, 0).code,
                    QStringLiteral("没有设置%1").arg(caption));
}

// Sums the run's amounts by department and type, then maps each group to an expense account
// (debit, per department) and an accumulated-depreciation account (credit, one per account).
void VoucherBuilder::depreciation(MonthVouchers &result)
{
    // The finest type the run's category and sub-type still lead to on the card.
    OpenSql(m_comm, QStringLiteral("select m.N_BUMEN, m.N_LB_ID, m.N_ZL_ID, e.N_LB_ID as N_CARD_LB, "
                                   "e.N_ZL_ID as N_CARD_ZL, e.N_XL_ID, m.F_ZJ_MONEY from T_ZC_ZJ_MONTH m "
                                   "left join T_ENTERPRISE e on e.N_ID = m.N_ZC_ID where m.N_PERIOD = ")
                        + sqlQuoted(DepreciationLedger::periodText(m_month)));
    const Fields at(m_comm);
    QMap<QStringList, long long> groups; // department, category, sub-type, kind
    for (int row = 0; row < m_comm.recordCount(); ++row) {
        const QString category = at.text(row, "N_LB_ID");
        const QString subCategory = at.text(row, "N_ZL_ID");
        // The card's third-level type is used only while the card still has the run's category and
        // sub-type. For example, a run row for A/B whose card is now A/C is grouped as
        // {department, A, B, ""}.
        const bool sameType = at.text(row, "N_CARD_LB") == category && at.text(row, "N_CARD_ZL") == subCategory;
        groups[{at.text(row, "N_BUMEN"), category, subCategory, sameType ? at.text(row, "N_XL_ID") : QString()}]
            += cents(at(row, "F_ZJ_MONEY"));
    }
    QMap<QPair<QString, QString>, long long> expenses; // account, department
    QMap<QString, long long> accumulated;
    for (auto it = groups.cbegin(); it != groups.cend(); ++it) {
        const QString expense = departmentAccount(it.key().value(0));
        const QString credit = categoryAccount(it.key().mid(1), 1);
        // The group is skipped once a problem has been noted, and build then discards every
        // voucher anyway.
        if (expense.isEmpty() || credit.isEmpty())
            continue;
        // Expense debits keep the department so each one shows 辅助核算, while credits are merged per
        // account with no department.
        expenses[{expense, it.key().value(0)}] += it.value();
        accumulated[credit] += it.value();
    }
    const QString period = DepreciationLedger::periodText(m_month);
    // The voucher's source key is the period text, the same text the run rows were selected by.
    Voucher voucher(Voucher::Kind::Depreciation, period);
    const QString summary = QStringLiteral("计提%1年%2月折旧").arg(yearOfMonth(m_month)).arg(monthOfYear(m_month));
    for (auto it = expenses.cbegin(); it != expenses.cend(); ++it)
        voucher.debit(it.key().first, name(it.key().first), it.value(), summary, it.key().second);
    for (auto it = accumulated.cbegin(); it != accumulated.cend(); ++it)
        voucher.credit(it.key(), name(it.key()), it.value(), summary);
    voucher.note = result.closed ? QStringLiteral("已结账") : QStringLiteral("未结账");
    result.vouchers << voucher;
}

void VoucherBuilder::additions(MonthVouchers &result)
{
    // The SQL date range selects candidates, and storedMonth then rechecks each row against
    // m_month.
    OpenSql(m_comm, QStringLiteral("select N_ID, N_M_ID, N_LB_ID, N_ZL_ID, N_XL_ID, N_PEIZHIE, N_LAIYUAN, F_PRICE, "
                                   "D_S_QIYONG from T_ENTERPRISE where N_STATE <> ")
                        + sqlQuoted(assetstate::Deleted) + QStringLiteral(" and ") + periodCondition(QStringLiteral("D_S_QIYONG")));
    const Fields at(m_comm);
    struct Card
    {
        QDate start;
        QString key, code, name, source;
        QStringList path;
        long long price;
    };
    QList<Card> cards;
    for (int row = 0; row < m_comm.recordCount(); ++row) {
        if (storedMonth(at(row, "D_S_QIYONG")) != m_month)
            continue;
        const QStringList path{at.text(row, "N_LB_ID"), at.text(row, "N_ZL_ID"), at.text(row, "N_XL_ID")};
        cards.append({datetext::parse(at(row, "D_S_QIYONG").toString()).date(), at.text(row, "N_ID"),
                      at.text(row, "N_M_ID"),
                      scanlookup::assetName(path[0], path[1], path[2], at.text(row, "N_PEIZHIE")),
                      at.text(row, "N_LAIYUAN"), path, cents(at(row, "F_PRICE"))});
    }
    // Vouchers follow the start date and then the asset code, which fixes their numbers in the
    // month.
    std::sort(cards.begin(), cards.end(), [](const Card &a, const Card &b) {
        return a.start != b.start ? a.start < b.start : a.code < b.code;
    });
    for (const Card &card : cards) {
        // A zero-price card is skipped before its accounts are looked up, so a card with nothing
        // to post records no problem.
        if (card.price == 0)
            continue; // nothing to post
        const QString asset = categoryAccount(card.path, 0);
        const QString source = sourceAccount(card.source, card.code);
        if (asset.isEmpty() || source.isEmpty())
            continue;
        Voucher voucher(Voucher::Kind::Addition, card.key);
        // The text is trimmed so a blank asset name leaves no trailing space.
        const QString summary = QStringLiteral("新增资产 %1 %2").arg(card.code, card.name).trimmed();
        voucher.debit(asset, name(asset), card.price, summary);
        voucher.credit(source, name(source), card.price, summary);
        voucher.note = QStringLiteral("来源：") + card.source;
        result.vouchers << voucher;
    }
}

void VoucherBuilder::disposals(MonthVouchers &result)
{
    // The SQL keeps approved requests where either date falls on or after the month's first day.
    // The loop below then keeps only those whose later month is m_month: a request applied for in
    // one month and approved in the next belongs to the approval month.
    const QString first = datetext::date(QDate(yearOfMonth(m_month), monthOfYear(m_month), 1));
    OpenSql(m_comm, QStringLiteral("select b.N_BFSQ_ID, b.N_ZC_ID, b.D_BF_DATE, b.N_SH_DATE, e.N_M_ID, e.N_LB_ID, "
                                   "e.N_ZL_ID, e.N_XL_ID, e.F_PRICE from T_ZC_BFSQ b inner join T_ENTERPRISE e "
                                   "on e.N_ID = b.N_ZC_ID where b.N_STATE = ")
                        + sqlQuoted(requeststate::Approved) + QStringLiteral(" and (datediff('d', b.D_BF_DATE, ")
                        + sqlQuoted(first) + QStringLiteral(") <= 0 or datediff('d', b.N_SH_DATE, ") + sqlQuoted(first)
                        + QStringLiteral(") <= 0)"));
    const Fields at(m_comm);
    struct Disposal
    {
        QString request, assetKey, code;
        QStringList path;
        long long price;
    };
    QList<Disposal> found;
    QStringList keys;
    for (int row = 0; row < m_comm.recordCount(); ++row) {
        // Approved and dated: the later of the two months.
        if (std::max(storedMonth(at(row, "D_BF_DATE")), storedMonth(at(row, "N_SH_DATE"))) != m_month)
            continue;
        found.append({at.text(row, "N_BFSQ_ID"), at.text(row, "N_ZC_ID"), at.text(row, "N_M_ID"),
                      {at.text(row, "N_LB_ID"), at.text(row, "N_ZL_ID"), at.text(row, "N_XL_ID")},
                      cents(at(row, "F_PRICE"))});
        // The keys are collected so that all accumulated depreciation is fetched in one batch
        // after the rows have been read.
        keys << found.last().assetKey;
    }
    std::sort(found.begin(), found.end(), [](const Disposal &a, const Disposal &b) {
        return a.code != b.code ? a.code < b.code : a.request < b.request;
    });
    // Called only after the loop has read every row, because it overwrites m_comm.
    const QHash<QString, long long> posted = postedThrough(keys);
    for (const Disposal &disposal : found) {
        const QString clearing = businessAccount(AccountMapping::Disposal, QStringLiteral("固定资产清理科目"));
        const QString asset = categoryAccount(disposal.path, 0);
        const QString depreciation = categoryAccount(disposal.path, 1);
        if (clearing.isEmpty() || asset.isEmpty() || depreciation.isEmpty())
            continue;
        const long long accumulated = posted.value(disposal.assetKey);
        // For example, a price of 1000000 cents with 400000 posted gives a net of 600000. The
        // debits 600000 + 400000 then equal the 1000000 credit. If the posted amount exceeds the
        // price, the negative net is moved to the credit side by Voucher.
        const long long net = disposal.price - accumulated;
        Voucher voucher(Voucher::Kind::Disposal, disposal.request);
        const QString summary = QStringLiteral("清理 ") + disposal.code;
        voucher.debit(clearing, name(clearing), net, summary);
        voucher.debit(depreciation, name(depreciation), accumulated, summary);
        voucher.credit(asset, name(asset), disposal.price, summary);
        voucher.note = QStringLiteral("原值 %1，累计折旧 %2，净值 %3")
                           .arg(amount::display(disposal.price / 100.0), amount::display(accumulated / 100.0),
                                amount::display(net / 100.0));
        result.vouchers << voucher;
    }
}

// Looks up, once per build, the count, total price and posted depreciation of assets that are
// neither disposed nor deleted and match a type path and department.
const VoucherBuilder::Holding &VoucherBuilder::holding(const QStringList &group)
{
    // The unit separator keeps two different groups from joining to the same key.
    const QString key = group.join(u'\x1f');
    if (const auto found = m_holdings.constFind(key); found != m_holdings.cend())
        return *found;
    OpenSql(m_comm, QStringLiteral("select N_ID, F_PRICE from T_ENTERPRISE where N_STATE <> ")
                        + sqlQuoted(assetstate::Disposed) + QStringLiteral(" and N_STATE <> ")
                        + sqlQuoted(assetstate::Deleted) + QStringLiteral(" and ") + sameText(QStringLiteral("N_LB_ID"), group[0])
                        + QStringLiteral(" and ") + sameText(QStringLiteral("N_ZL_ID"), group[1]) + QStringLiteral(" and ")
                        + sameText(QStringLiteral("N_XL_ID"), group[2]) + QStringLiteral(" and ")
                        + sameText(QStringLiteral("N_BUMEN"), group[3]));
    Holding held;
    QStringList keys;
    for (int row = 0; row < m_comm.recordCount(); ++row) {
        // Columns 0 and 1 are N_ID and F_PRICE, in the order they are selected.
        keys << m_comm.valueAt(row, 0).toString();
        held.cost += cents(m_comm.valueAt(row, 1));
    }
    held.count = keys.size();
    // Runs after the loop, because it replaces m_comm's rows.
    const QHash<QString, long long> posted = postedThrough(keys);
    for (const QString &asset : keys)
        held.accumulated += posted.value(asset);
    return *m_holdings.insert(key, held);
}

void VoucherBuilder::stockTakes(MonthVouchers &result)
{
    OpenSql(m_comm, QStringLiteral("select p.N_PD_ID, p.N_PD_M_ID, d.N_TYPE_ID, d.N_TYPE_ID2, d.N_TYPE_ID3, d.N_BUMEN, "
                                   "d.F_YK_NUM from T_ZC_PD p inner join T_ZC_PD_DATA d on d.N_PD_ID_FK = p.N_PD_ID "
                                   "where d.F_YK_NUM <> 0 and ")
                        + periodCondition(QStringLiteral("p.D_REG_DATE")));
    struct Difference
    {
        QString key, number;
        QStringList group; // type path, department
        long long units;   // + surplus, - shortage
    };
    const Fields at(m_comm);
    QList<Difference> differences;
    for (int row = 0; row < m_comm.recordCount(); ++row) {
        // Every row is copied out first, because holding() later queries through m_comm.
        differences.append({at.text(row, "N_PD_ID"), at.text(row, "N_PD_M_ID"),
                            {at.text(row, "N_TYPE_ID"), at.text(row, "N_TYPE_ID2"), at.text(row, "N_TYPE_ID3"),
                             at.text(row, "N_BUMEN")},
                            at(row, "F_YK_NUM").toLongLong()});
    }
    // The stable sort keeps the query's row order within one stock-take.
    std::stable_sort(differences.begin(), differences.end(), [](const Difference &a, const Difference &b) {
        return a.number != b.number ? a.number < b.number : a.key < b.key;
    });
    // Maps each (stock-take key, 0 for surplus or 1 for shortage) to its voucher's index, so each
    // stock-take gets at most one voucher of each kind. Its lines are merged under Voucher's
    // rules. The indexes stay valid because vouchers are only appended here.
    QMap<QPair<QString, int>, int> made; // stock-take and kind -> index in result
    for (const Difference &difference : differences) {
        const bool surplus = difference.units > 0;
        const long long units = surplus ? difference.units : -difference.units;
        const QString kind = scanlookup::assetName(difference.group[0], difference.group[1], difference.group[2], {});
        const QString what = QString((kind.isEmpty() ? QStringLiteral("资产") : kind) + u' ' + difference.group[3]).trimmed();
        const Holding &held = holding(difference.group);
        // No assets of the group are on the books, so no average exists; this check also keeps
        // share from dividing by zero.
        if (held.count == 0) {
            problem(QStringLiteral("盘点单%1中“%2”没有在账资产，无法计算盘盈盘亏金额").arg(difference.number, what));
            continue;
        }
        // Trace: a holding of 3 assets costing 300000 with 60000 posted, and a shortage of 2. Cost
        // is (1200000 + 3) / 6 = 200000 and accumulated is (240000 + 3) / 6 = 40000. The voucher
        // then debits 盘亏 160000 and 累计折旧 40000, and credits the asset account 200000.
        const long long cost = share(held.cost, units, held.count);
        const long long accumulated = share(held.accumulated, units, held.count);
        const QString asset = categoryAccount(difference.group.mid(0, 3), 0);
        const QString other = surplus ? businessAccount(AccountMapping::Surplus, QStringLiteral("盘盈科目"))
                                      : businessAccount(AccountMapping::Shortage, QStringLiteral("盘亏科目"));
        // A shortage takes its depreciation off; a surplus comes in at net value.
        const QString depreciation = surplus ? QString() : categoryAccount(difference.group.mid(0, 3), 1);
        // A surplus needs no depreciation account, so only a shortage is skipped when that account
        // is missing.
        if (asset.isEmpty() || other.isEmpty() || (!surplus && depreciation.isEmpty()))
            continue;
        const QPair<QString, int> which{difference.key, surplus ? 0 : 1};
        if (!made.contains(which)) {
            made.insert(which, int(result.vouchers.size()));
            result.vouchers << Voucher(surplus ? Voucher::Kind::Surplus : Voucher::Kind::Shortage, difference.key);
        }
        Voucher &voucher = result.vouchers[made.value(which)];
        const QString summary = (surplus ? QStringLiteral("盘盈 ") : QStringLiteral("盘亏 ")) + difference.number
                                + u' ' + what;
        if (surplus) {
            // A surplus posts the net value on both sides, with no depreciation line.
            voucher.debit(asset, name(asset), cost - accumulated, summary);
            voucher.credit(other, name(other), cost - accumulated, summary);
        } else {
            voucher.debit(other, name(other), cost - accumulated, summary);
            voucher.debit(depreciation, name(depreciation), accumulated, summary);
            voucher.credit(asset, name(asset), cost, summary);
        }
    }
}

// For each asset, returns F_ZJ_A_MONEY from its row with the greatest period that is not after
// m_month. An asset with no such row is absent from the result, and callers read it as 0 through
// value(). With no keys, no query is run.
QHash<QString, long long> VoucherBuilder::postedThrough(const QStringList &assetKeys)
{
    QHash<QString, long long> posted;
    const QString period = sqlQuoted(DepreciationLedger::periodText(m_month));
    for (qsizetype start = 0; start < assetKeys.size(); start += KeysPerQuery) {
        QStringList quoted;
        for (const QString &key : assetKeys.mid(start, KeysPerQuery))
            quoted << sqlQuoted(key);
        OpenSql(m_comm, QStringLiteral("select m.N_ZC_ID, m.F_ZJ_A_MONEY from T_ZC_ZJ_MONTH m inner join "
                                       "(select N_ZC_ID, max(N_PERIOD) as N_LAST from T_ZC_ZJ_MONTH where N_PERIOD <= ")
                            + period + QStringLiteral(" and N_ZC_ID in (") + quoted.join(u',')
                            + QStringLiteral(") group by N_ZC_ID) g on m.N_ZC_ID = g.N_ZC_ID and m.N_PERIOD = g.N_LAST"));
        // Each chunk's rows are read before the next chunk's query replaces them.
        for (int row = 0; row < m_comm.recordCount(); ++row)
            posted.insert(m_comm.valueAt(row, 0).toString(), cents(m_comm.valueAt(row, 1)));
    }
    return posted;
}
