/*
 * Sets up the disposal approval list on TfrmPattern_GDZC_ShenHe. It gives the base's pass and
 * reject buttons their object names, sets the grid columns and adds four filters: asset number and
 * three type levels. listSql appends one LIKE condition per filter to the approval list SQL. A
 * request opens in the disposal request screen, where the approver gives the verdict.
 */
#include "tfrmgdzc_clear_shenhe.h"

#include <QComboBox>

#include "datagrid.h"
#include "disposalsql.h"
#include "pickeredit.h"
#include "pickers.h"
#include "registerlists.h"
#include "tfrmgdzc_clear_apply.h"
#include "tfrmpattern_gdzc_qry.h"

namespace {

// Shows the stored F_ZJ_PRICE next to the posted F_ZJ_POSTED and its N_ZJ_PERIOD, so the approver
// can compare the request's depreciation with what is posted. The asset number column counts rows
// and the original value sums.
QList<GridColumn> columns()
{
    const auto col = [](const char *field, const char *caption, int width = 90) {
        return GridColumn{QString::fromLatin1(field), QString::fromUtf8(caption), width};
    };
    const auto hidden = [](const char *field) { return GridColumn{QString::fromLatin1(field), QString()}.hidden(); };
    return {
        col("D_BF_DATE", "申请日期").withFormat(QStringLiteral("YYYY-MM-DD")),
        col("N_M_ID", "资产编号", 120).withFooter(GridFooter::Count), col("N_STATE", "状态", 70),
        col("N_LB_ID", "资产类别"), col("N_ZL_ID", "子类名"), col("N_XL_ID", "小类名"),
        col("F_Y_PRICE", "原值").withFormat(QStringLiteral("0.00")).withFooter(GridFooter::Sum), col("N_BF_TYPE", "报废方式"),
        col("F_ZJ_PRICE", "已提折旧").withFormat(QStringLiteral("0.00")),
        col("F_ZJ_POSTED", "已计提折旧").withFormat(QStringLiteral("0.00")), col("N_ZJ_PERIOD", "计提至", 70),
        col("N_JS_REN", "经手人"),
        col("N_SH_REN", "审核人"), col("N_PRICE", "评估价值"), col("N_BF_RES", "报废原因", 120),
        col("N_BF_YJ", "报废建议", 120), col("N_REG_NAME", "操作人"),
        hidden("N_BFSQ_ID"), hidden("N_REMARK"), hidden("N_REG_ID_FK"), hidden("N_REG_REMARK"), hidden("N_ZC_ID"),
    };
}

} // namespace

TfrmGdZc_clear_ShenHe::TfrmGdZc_clear_ShenHe(QWidget *parent)
    : TfrmPattern_GDZC_ShenHe(disposalsql::table(), {QStringLiteral("ToolBtnPass"), QStringLiteral("ToolBtnNoPass")}, parent),
      Edit1(new PickerEdit(pickers::AnyAsset, QStringLiteral("N_M_ID"), this)),
      ComboBox1(new QComboBox(this)),
      ComboBox2(new QComboBox(this)),
      ComboBox3(new QComboBox(this))
{
    setWindowTitle(QStringLiteral("资产清理审核"));
    // The base's buttons are also kept under this screen's own member names.
    ToolBtnPass = passButton;
    ToolBtnNoPass = rejectButton;
    DBGridTotal->setColumns(columns());
    addFilters({
        {QStringLiteral("资产编号："), Edit1}, {QStringLiteral("资产类别："), ComboBox1},
        {QStringLiteral("子类名："), ComboBox2}, {QStringLiteral("小类名："), ComboBox3},
    });
}

void TfrmGdZc_clear_ShenHe::fillFilters()
{
    // Each type box offers the distinct values found for its own column.
    fillDistinctAssetValues(ComboBox1, QStringLiteral("N_LB_ID"));
    fillDistinctAssetValues(ComboBox2, QStringLiteral("N_ZL_ID"));
    fillDistinctAssetValues(ComboBox3, QStringLiteral("N_XL_ID"));
}

QString TfrmGdZc_clear_ShenHe::listSql() const
{
    using Qry = TfrmPattern_GDZC_Qry;
    // Each filter adds its condition through likeCondition with trimmed text, in the same order as
    // the filter boxes.
    return disposalsql::approvalListSql() + Qry::likeCondition(QStringLiteral("N_M_ID"), Edit1->text().trimmed())
           + Qry::likeCondition(QStringLiteral("N_LB_ID"), ComboBox1->currentText().trimmed())
           + Qry::likeCondition(QStringLiteral("N_ZL_ID"), ComboBox2->currentText().trimmed())
           + Qry::likeCondition(QStringLiteral("N_XL_ID"), ComboBox3->currentText().trimmed());
}

void TfrmGdZc_clear_ShenHe::clearFilters()
{
    Edit1->clear();
    for (QComboBox *box : {ComboBox1, ComboBox2, ComboBox3}) {
        // Both the chosen item and any typed text are cleared.
        box->setCurrentIndex(-1);
        box->setEditText(QString());
    }
}

Tfrmpattern_GDZC_Add *TfrmGdZc_clear_ShenHe::createRequestScreen()
{
    // The verdict screen is the disposal request screen itself; its approval mode leaves only
    // approver and reply editable.
    return new TfrmGdZc_clear_Apply(this);
}
