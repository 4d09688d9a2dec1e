#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

#include "resultset.h"
#include "valuesheet.h"

class AccountChart;
struct MonthVouchers;

// A month's vouchers numbered from the user's first number under his
// voucher word and date, laid out for the screen's grid, the ledger's
// import sheet and the printed 记账凭证; and their fingerprint.
namespace vouchertables {

struct Heading
{
    QString word = QStringLiteral("记");
    int firstNumber = 1;
    QDate date;
    QString maker; // 制单
};

inline constexpr int LinesPerPage = 5;

// 凭证日期, 凭证字, 凭证号, 摘要, 科目编码, 科目名称, 借方金额, 贷方金额, 部门, 附单据数
const QStringList &importHeaders();

// One row per line: N_PZ_NO, N_PZ_KIND, N_ZY, N_KM_CODE, N_KM_NAME,
// F_JF_MONEY, F_DF_MONEY, N_BUMEN, I_FJ_NUM, N_NOTE (the note on a
// voucher's first line).
ResultSet gridRows(const MonthVouchers &month, const Heading &heading);
// One row per line with typed cells, no total row (a ledger would take it for a line).
ValueSheet importSheet(const MonthVouchers &month, const Heading &heading, const QString &sheetName);
// One row per printed page: PZ_WORD, PZ_NO, PZ_DATE, PZ_PAGE, PZ_FJ,
// PZ_KIND, L1_ZY .. L5_DF (摘要, 总账科目 ZZ, 明细科目 MX, 借方 JF, 贷方 DF),
// HJ_TEXT, HJ_JF, HJ_DF, HJ_DX (in words), ZD.
ResultSet printPages(const MonthVouchers &month, const Heading &heading, const AccountChart &chart);

// SHA-256 of what the vouchers post (kinds, sources, summaries, accounts,
// amounts, departments), not of their word, numbers or date.
QString fingerprint(const MonthVouchers &month);

} // namespace vouchertables
