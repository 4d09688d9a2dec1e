#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include "accountchart.h"
#include "accountmapping.h"
#include "voucher.h"

class ClientDataSet;

// A month's vouchers as its documents and depreciation run give them now.
struct MonthVouchers
{
    int month = -1;
    bool run = false;    // the month's depreciation is run
    bool closed = false; // and the month closed
    QList<Voucher> vouchers;
    // What has no account or cannot be valued, by name: then no voucher at all.
    QStringList problems;

    long long debitTotal() const;
    long long creditTotal() const;
};

// Derives a month's vouchers, nothing stored:
//  计提折旧 from the month's run: one debit per expense account and
//   department, one credit per accumulated-depreciation account;
//  固定资产增加 per card whose 启用日期 is in the month: 借 its type's asset
//   account, 贷 its source's account, at its price;
//  固定资产清理 per disposal approved in the month (the later of its 申请日期
//   and 审核日期): 借 清理 the net value and 累计折旧 what was posted up to
//   the month, 贷 the asset account the price;
//  盘盈, 盘亏 per stock-take saved in the month, each line's recorded
//   difference valued at the average price and posted depreciation of the
//   assets of its type and department on the books.
class VoucherBuilder
{
public:
    explicit VoucherBuilder(ClientDataSet &comm);

    MonthVouchers build(int month);

    const AccountChart &chart() const { return m_chart; }

private:
    // What the books hold of a type and department: the assets' prices and
    // posted depreciation.
    struct Holding
    {
        long long count = 0;
        long long cost = 0;
        long long accumulated = 0;
    };

    void depreciation(MonthVouchers &result);
    void additions(MonthVouchers &result);
    void disposals(MonthVouchers &result);
    void stockTakes(MonthVouchers &result);
    const Holding &holding(const QStringList &group);

    // The account, or empty after noting why there is none.
    QString categoryAccount(const QStringList &path, int column);
    QString departmentAccount(const QString &name);
    QString sourceAccount(const QString &source, const QString &assetCode);
    QString businessAccount(const QString &key, const QString &caption);
    QString postable(const QString &code, const QString &missing);
    QString name(const QString &code) const { return m_chart.fullName(code); }
    // What each asset had accumulated in its last posted month up to `m_month`.
    QHash<QString, long long> postedThrough(const QStringList &assetKeys);
    void problem(const QString &text);
    QString periodCondition(const QString &column) const;

    ClientDataSet &m_comm;
    AccountChart m_chart;
    AccountMapping m_mapping;
    QStringList m_problems;
    QHash<QString, Holding> m_holdings; // by type path and department
    int m_month = -1;
};
