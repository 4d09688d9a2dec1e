/*
 * Holds one voucher's amounts as signed entries per side and turns them into printable lines on
 * demand. Both debit and credit go through add, which merges entries with the same side, account,
 * department and summary by summing their cents. lines() then drops entries that net to zero,
 * moves negative totals to the other side, and lists debits before credits. The totals and the
 * balance check are recomputed from lines() on every call, so they always reflect the merged,
 * sign-corrected lines.
 */
#include "voucher.h"

Voucher::Voucher(Kind kind, const QString &source) : m_kind(kind), m_source(source)
{
}

QString Voucher::kindName() const
{
    switch (m_kind) {
    case Kind::Depreciation: return QStringLiteral("计提折旧");
    case Kind::Addition: return QStringLiteral("固定资产增加");
    case Kind::Disposal: return QStringLiteral("固定资产清理");
    case Kind::Surplus: return QStringLiteral("盘盈");
    case Kind::Shortage: return QStringLiteral("盘亏");
    }
    return {};
}

void Voucher::debit(const QString &account, const QString &accountName, long long cents, const QString &summary,
                    const QString &department)
{
    add(true, account, accountName, cents, summary, department);
}

void Voucher::credit(const QString &account, const QString &accountName, long long cents, const QString &summary,
                     const QString &department)
{
    add(false, account, accountName, cents, summary, department);
}

void Voucher::add(bool debitSide, const QString &account, const QString &accountName, long long cents,
                  const QString &summary, const QString &department)
{
    // The account name is not part of the match, so a merged entry keeps the name given when it
    // was first added.
    for (Entry &entry : m_entries) {
        if (entry.debitSide == debitSide && entry.line.account == account && entry.line.department == department
            && entry.line.summary == summary) {
            // For example, a debit of 500 followed by a debit of -200 on the same key leaves one
            // entry of 300.
            entry.amount += cents;
            return;
        }
    }
    VoucherLine line;
    line.summary = summary;
    line.account = account;
    line.accountName = accountName;
    line.department = department;
    m_entries.append({debitSide, line, cents});
}

QList<VoucherLine> Voucher::lines() const
{
    QList<VoucherLine> debits, credits;
    for (const Entry &entry : m_entries) {
        // An entry whose additions cancel out, or that was only ever added as 0, produces no line.
        if (entry.amount == 0)
            continue;
        VoucherLine line = entry.line;
        // A negative debit is a credit, and the other way round.
        const bool onDebit = entry.debitSide == (entry.amount > 0);
        const long long amount = entry.amount > 0 ? entry.amount : -entry.amount;
        (onDebit ? line.debit : line.credit) = amount;
        (onDebit ? debits : credits).append(line);
    }
    return debits + credits;
}

long long Voucher::debitTotal() const
{
    long long total = 0;
    // The total is taken from lines(), so a negative credit counts here as a debit.
    for (const VoucherLine &line : lines())
        total += line.debit;
    return total;
}

long long Voucher::creditTotal() const
{
    long long total = 0;
    for (const VoucherLine &line : lines())
        total += line.credit;
    return total;
}
