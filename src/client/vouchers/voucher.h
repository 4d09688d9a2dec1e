#pragma once

#include <QList>
#include <QString>

// One line of a voucher; amounts in cents, one side only.
struct VoucherLine
{
    QString summary;     // 摘要
    QString account;     // 科目编码
    QString accountName; // 科目名称, parents' names first
    long long debit = 0;
    long long credit = 0;
    QString department;  // 辅助核算 部门 (expense lines)
};

// A voucher derived from one source: a month's depreciation run, a new
// card, an approved disposal, a stock-take's surplus or shortage. Lines on
// one side with the same account, department and summary are one line.
class Voucher
{
public:
    enum class Kind { Depreciation, Addition, Disposal, Surplus, Shortage };

    Voucher(Kind kind, const QString &source);

    Kind kind() const { return m_kind; }
    QString kindName() const;
    // The source document's key: the period, the asset, the request, the stock-take.
    const QString &source() const { return m_source; }

    // A negative amount goes to the other side.
    void debit(const QString &account, const QString &accountName, long long cents, const QString &summary,
               const QString &department = {});
    void credit(const QString &account, const QString &accountName, long long cents, const QString &summary,
                const QString &department = {});

    // Debits first, each side in the order first added; no line of 0.
    QList<VoucherLine> lines() const;
    long long debitTotal() const;
    long long creditTotal() const;
    bool isBalanced() const { return debitTotal() == creditTotal(); }
    bool isEmpty() const { return lines().isEmpty(); }

    // What the screen says beside it (已结账, 净值 ...).
    QString note;
    int attachments = 1; // 附单据数

private:
    struct Entry
    {
        bool debitSide;
        VoucherLine line;
        long long amount; // signed, on its own side
    };
    void add(bool debitSide, const QString &account, const QString &accountName, long long cents,
             const QString &summary, const QString &department);

    Kind m_kind;
    QString m_source;
    QList<Entry> m_entries;
};
