/*
 * Lists the purchase requests in T_ZC_SG that are still pending, filtered by a request-date range
 * and a top-level asset type, for approval or rejection. The screen plugs its grid columns, filter
 * widgets, list statement and request screen into the TfrmPattern_GDZC_ShenHe base. The
 * constructor fills in the filters and their defaults. listSql reads the current filter values
 * each time it is called.
 */
#include "tfrmgdzcshengoushenhe.h"

#include <QComboBox>

#include "datagrid.h"
#include "datebox.h"
#include "environment.h"
#include "purchasesql.h"
#include "requestlists.h"
#include "tfrmgdzcshengoudji.h"
#include "tfrmpattern_gdzc_qry.h"

namespace {

// The visible columns come first, each with a caption and a width (90 unless given). The hidden
// fields are still carried by every row, so the screen can read them without showing them.
QList<GridColumn> columns()
{
    const auto col = [](const char *field, const char *caption, int width = 90) {
        return GridColumn{QString::fromLatin1(field), QString::fromUtf8(caption), width};
    };
    const auto hidden = [](const char *field) { return GridColumn{QString::fromLatin1(field), QString()}.hidden(); };
    return {
        col("D_SG_DATE", "申购日期").withFormat(QStringLiteral("YYYY-MM-DD")), col("N_SG_M_ID", "申购编码", 130),
        col("N_LEIB_ID", "物品类别"), col("N_ZL_ID", "子类名称"), col("N_XL_ID", "小类名称"),
        col("N_GUIG", "资产配置", 120), col("F_DANJ", "参考单价"), col("I_SG_NUM", "申购数量"),
        col("N_SGBM", "申购部门"), col("N_SGZ", "申购人"), col("N_SG_DANWEI", "单位", 50),
        col("N_SG_LIYOU", "申购理由", 140), col("N_SG_STATE", "申购状态"), col("N_REG_NAME", "制单人名字"),
        hidden("N_SG_ID"), hidden("F_S_DANJ"), hidden("N_PZ_REN"), hidden("N_PZ_HUIF"), hidden("B_ZC"),
        hidden("N_REG_ID_FK"), hidden("N_REG_REMARK"),
    };
}

} // namespace

TFrmGDZCShenGouShenHe::TFrmGDZCShenGouShenHe(QWidget *parent)
    : TfrmPattern_GDZC_ShenHe(purchasesql::table(), {QStringLiteral("ToolBtnExcel"), QStringLiteral("ToolButton2")}, parent),
      DateFrom(new DateBox(this)),
      DateTo(new DateBox(this)),
      ComboBoxWPLB(new QComboBox(this))
{
    setWindowTitle(QStringLiteral("资产申购审核"));
    // The base's pass and reject buttons stay reachable under the names ToolBtnExcel and
    // ToolButton2.
    ToolBtnExcel = passButton;
    ToolButton2 = rejectButton;
    setKeepPosition(true);
    DBGridTotal->setColumns(columns());
    addFilters({{QStringLiteral("申购日期：从"), DateFrom}, {QStringLiteral("至"), DateTo},
                {QStringLiteral("资产类别："), ComboBoxWPLB}});
    ComboBoxWPLB->setMinimumWidth(120);
    const QDate today = environment::today();
    // DateTo is registered as DateFrom's range end. Settling the screen's date boxes therefore
    // rejects a start date that is later than the end date.
    DateFrom->setRangeEnd(DateTo);
    // The default range runs from the first day of the current month to today. For example, if
    // today is 2026-03-17, the range is 2026-03-01 to 2026-03-17.
    DateFrom->setValue(QDate(today.year(), today.month(), 1));
    DateTo->setValue(today);
}

void TFrmGDZCShenGouShenHe::fillFilters()
{
    fillTopTypeNames(ComboBoxWPLB);
}

QString TFrmGDZCShenGouShenHe::listSql() const
{
    // pendingCondition opens the where clause with the pending state. The date condition and the
    // type condition are appended after it.
    return QStringLiteral("select * from T_ZC_SG") + approvalTable().pendingCondition()
           + dateConditions(QStringLiteral("D_SG_DATE"), DateFrom, DateTo)
           + u' ' + TfrmPattern_GDZC_Qry::equalsCondition(QStringLiteral("N_LEIB_ID"), ComboBoxWPLB->currentText());
}

void TFrmGDZCShenGouShenHe::clearFilters()
{
    // Both the index and the edit text are cleared, so currentText is empty and the type condition
    // gets no value.
    ComboBoxWPLB->setCurrentIndex(-1);
    ComboBoxWPLB->setEditText(QString());
    DateFrom->clearValue();
    DateTo->clearValue();
}

Tfrmpattern_GDZC_Add *TFrmGDZCShenGouShenHe::createRequestScreen()
{
    // Opens TfrmGDZCShenGouDJi, parented to this screen, as the screen for a single request.
    return new TfrmGDZCShenGouDJi(this);
}
