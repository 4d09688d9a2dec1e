/*
 * Lists change requests that wait for a verdict. The constructor gives the approval base the
 * change table and the names of its two verdict buttons, sets the grid columns and registers five
 * filter widgets. listSql adds one equality condition per filter to the base approval query.
 * fillFilters loads the three type boxes from distinct asset values, and clearFilters empties
 * every filter. createRequestScreen supplies the change-request screen that the base opens for a
 * row.
 */
#include "tfrmgdzcbiangengshenhe.h"

#include <QComboBox>
#include <QLineEdit>

#include "changesql.h"
#include "datagrid.h"
#include "pickeredit.h"
#include "pickers.h"
#include "registerlists.h"
#include "tfrmgdzcbiangengdji.h"
#include "tfrmpattern_gdzc_qry.h"

namespace {

// Grid layout of the list. Visible columns carry a Chinese caption and a width that defaults to
// 90. Hidden columns keep their fields in the data set without showing them.
QList<GridColumn> columns()
{
    const auto col = [](const char *field, const char *caption, int width = 90) {
        return GridColumn{QString::fromLatin1(field), QString::fromUtf8(caption), width};
    };
    // A hidden column has an empty caption and no width, because it is never drawn.
    const auto hidden = [](const char *field) { return GridColumn{QString::fromLatin1(field), QString()}.hidden(); };
    return {
        col("N_CZ_REN", "申请人"), col("D_ZR_DATE", "申请日期").withFormat(QStringLiteral("YYYY-MM-DD")),
        col("N_M_ID", "资产编号", 120), col("N_LB_ID", "资产类别"), col("N_ZL_ID", "子类名"), col("N_XL_ID", "小类名"),
        col("N_BUMEN_Old", "原部门"), col("N_BUMEN", "新部门"), col("N_ADD_Old", "原位置"), col("N_ADD", "新位置"),
        col("N_BGYUAN_Old", "原保管员"), col("N_BGYUAN", "新保管员"), col("N_STATE", "状态", 70),
        col("N_REMARK", "备注", 120), col("N_REG_NAME", "操作人"), col("N_ZC_ID", "资产编号", 120),
        hidden("N_ZYSQ_ID"), hidden("N_SH_REN"), hidden("N_SH_DATE"), hidden("N_REG_ID_FK"), hidden("N_REG_REMARK"),
        hidden("N_TONGYSHANG"),
    };
}

} // namespace

TFrmGDZCBianGengShenHe::TFrmGDZCBianGengShenHe(QWidget *parent)
    : TfrmPattern_GDZC_ShenHe(changesql::table(), {QStringLiteral("ToolBtnExcel"), QStringLiteral("ToolButton2")}, parent),
      LabeledEditBH(new QLineEdit(this)),
      LabeledEditOldBM(new PickerEdit(pickers::Department, QStringLiteral("BMMC"), this)),
      ComboBoxZCLB(new QComboBox(this)),
      ComboBoxZiLB(new QComboBox(this)),
      ComboBoxXiaoLB(new QComboBox(this))
{
    setWindowTitle(QStringLiteral("资产变更审核"));
    // The base's pass and reject buttons are also reachable under these member names.
    ToolBtnExcel = passButton;
    ToolButton2 = rejectButton;
    // The columns must be set before the base fills the grid, or fields such as N_STATE have no
    // caption.
    DBGridTotal->setColumns(columns());
    addFilters({
        {QStringLiteral("资产编码："), LabeledEditBH}, {QStringLiteral("原部门："), LabeledEditOldBM},
        {QStringLiteral("资产类别："), ComboBoxZCLB}, {QStringLiteral("  子类名："), ComboBoxZiLB},
        {QStringLiteral("  小类名："), ComboBoxXiaoLB},
    });
}

void TFrmGDZCBianGengShenHe::fillFilters()
{
    fillDistinctAssetValues(ComboBoxZCLB, QStringLiteral("N_LB_ID"));
    fillDistinctAssetValues(ComboBoxZiLB, QStringLiteral("N_ZL_ID"));
    fillDistinctAssetValues(ComboBoxXiaoLB, QStringLiteral("N_XL_ID"));
}

QString TFrmGDZCBianGengShenHe::listSql() const
{
    using Qry = TfrmPattern_GDZC_Qry;
    // The asset key is compared on the request table, while department and type are compared on
    // T_ENTERPRISE. So 原部门 filters by the asset's current department, not by N_BUMEN_Old. Every
    // value is trimmed first, so " 001 " matches "001".
    return changesql::approvalListSql() + Qry::equalsCondition(QStringLiteral("T_ZC_ZYSQ.N_ZC_ID"), LabeledEditBH->text().trimmed())
           + Qry::equalsCondition(QStringLiteral("T_ENTERPRISE.N_BUMEN"), LabeledEditOldBM->text().trimmed())
           + Qry::equalsCondition(QStringLiteral("T_ENTERPRISE.N_LB_ID"), ComboBoxZCLB->currentText().trimmed())
           + Qry::equalsCondition(QStringLiteral("T_ENTERPRISE.N_ZL_ID"), ComboBoxZiLB->currentText().trimmed())
           + Qry::equalsCondition(QStringLiteral("T_ENTERPRISE.N_XL_ID"), ComboBoxXiaoLB->currentText().trimmed());
}

void TFrmGDZCBianGengShenHe::clearFilters()
{
    LabeledEditBH->clear();
    LabeledEditOldBM->clear();
    // Clearing both the index and the edit text leaves each box with no choice, whether or not it
    // is editable.
    for (QComboBox *box : {ComboBoxZCLB, ComboBoxZiLB, ComboBoxXiaoLB}) {
        box->setCurrentIndex(-1);
        box->setEditText(QString());
    }
}

Tfrmpattern_GDZC_Add *TFrmGDZCBianGengShenHe::createRequestScreen()
{
    // Parented to this list, so the screen is destroyed with it.
    return new TfrmGDZCBianGengDJi(this);
}
