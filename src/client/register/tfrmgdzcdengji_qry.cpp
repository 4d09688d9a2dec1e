/*
 * Runs the asset-register query screen. The constructor sets up the grid columns and the filter
 * fields: department, supplier, custodian, three category levels and bar code. querySql() turns
 * those filters into one SQL statement, and the query button loads its result into ADOQryTotal,
 * which DBGridTotal shows. The bill button opens the current row through the base class, with one
 * exception: a disposed asset opens a view-only TfrmGDZCDengJi built here. fillFilters() fills the
 * three category lists from distinct values already in the asset table.
 */
#include "tfrmgdzcdengji_qry.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>

#include "assetlabelentry.h"
#include "assetstates.h"
#include "clientdataset.h"
#include "datagrid.h"
#include "fieldgrid.h"
#include "lifecycle.h"
#include "pickeredit.h"
#include "pickers.h"
#include "prompt.h"
#include "registerlists.h"
#include "sqlroutines.h"
#include "tfrmgdzcdengji.h"

namespace {

// Each visible column takes a field, a caption and a width, which defaults to 90. The asset-number
// column carries the footer caption and the price column carries a Sum footer, so the footer row
// shows the total purchase price of the rows listed.
QList<GridColumn> columns()
{
    const auto col = [](const char *field, const char *caption, int width = 90) {
        return GridColumn{QString::fromLatin1(field), QString::fromUtf8(caption), width};
    };
    // Hidden columns have no caption and stay in the dataset. ToolBtnBillClick and
    // documentKeyColumn read N_ID from it.
    const auto hidden = [](const char *field) { return GridColumn{QString::fromLatin1(field), QString()}.hidden(); };
    return {
        col("N_M_ID", "资产编号", 130).withFooter(GridFooter::Text, QStringLiteral(" 合计：")),
        col("N_LB_ID", "资产类别"), col("N_ZL_ID", "子类名称"), col("N_XL_ID", "小类名称"), col("N_LAIYUAN", "资产来源"),
        col("N_YONGTU", "用途"), col("N_PEIZHIE", "配置", 120), col("N_DANWEI", "单位", 50), col("N_BUMEN", "使用部门"),
        col("N_ADD", "部门地址"), col("N_BAOGUANYUN", "保管员"),
        col("F_PRICE", "购买价格").withFormat(QStringLiteral("#,##0.00")).withFooter(GridFooter::Sum),
        col("F_JCHAN", "预净残").withFormat(QStringLiteral("0.00")), col("N_ZJ_TYPE", "折旧方式"),
        col("I_SY_YEAR", "使用年限"), col("I_SY_MONTH", "已用年数"),
        col("D_S_QIYONG", "启用日期").withFormat(QStringLiteral("YYYY-MM-DD")), col("I_BAOX_MONTH", "保修期"),
        col("N_GYS_NAME", "供应商", 120), col("N_TX_NUM", "条形码"), col("N_PM_NUM", "设备PM编号"),
        col("N_MY_Z1", "自定义1"), col("N_MY_Z2", "自定义2"), col("N_MY_Z3", "自定义3"), col("N_MY_Z4", "自定义4"),
        col("N_STATE", "状态", 70), col("N_JIECHU", "是否借出", 70), col("N_CHULI_STATE", "资产处理状态"),
        col("N_REMARK", "备注 ", 120), col("N_REG_NAME", "操作人"),
        col("D_REG_DATE", "操作日期").withFormat(QStringLiteral("YYYY-MM-DD")),
        hidden("N_ID"), hidden("N_SB_ID"), hidden("N_TONGYSHANG"), hidden("N_REG_ID_FK"), hidden("N_REG_REMARK"),
    };
}

} // namespace

TfrmGDZCDengJi_Qry::TfrmGDZCDengJi_Qry(QWidget *parent)
    : TfrmPattern_GDZC_Qry(parent),
      EditBuMen(new PickerEdit(pickers::Department, QStringLiteral("BMMC"), this)),
      EditGYS(new PickerEdit(pickers::Supplier, QStringLiteral("N_GYS_NAME"), this)),
      EditBaoGuanYuan(new PickerEdit(pickers::Contact, QStringLiteral("MC"), this)),
      ComboBoxLB(new QComboBox(this)),
      ComboBoxZL(new QComboBox(this)),
      ComboBoxXL(new QComboBox(this)),
      EditTiaoXingMa(new QLineEdit(this))
{
    setWindowTitle(QStringLiteral("资产登记查询"));
    setDateLabel(QStringLiteral("启用日期：从"));
    DBGridTotal->setColumns(columns());

    auto *grid = new QGridLayout;
    const QList<QPair<QString, QWidget *>> cells = {
        {QStringLiteral("使用部门："), EditBuMen},  {QStringLiteral("供应商："), EditGYS},
        {QStringLiteral("保管员："), EditBaoGuanYuan}, {QStringLiteral("资产类别："), ComboBoxLB},
        {QStringLiteral("子类名："), ComboBoxZL},    {QStringLiteral("小类名："), ComboBoxXL},
        {QStringLiteral("条形码："), EditTiaoXingMa},
    };
    // Three a row: beside the dates, four would run off the window.
    addLabelledCells(grid, this, cells, 3);
    // The lists are editable, so part of a name can be typed. querySql() reads currentText(),
    // which may be text that is not in the list.
    for (QComboBox *box : {ComboBoxLB, ComboBoxZL, ComboBoxXL}) {
        box->setEditable(true);
        box->setMinimumWidth(110);
    }
    filterRow()->addLayout(grid);
    // Several rows can be selected, so the label button on the next line gets the key of every
    // selected asset.
    DBGridTotal->view()->setSelectionMode(QAbstractItemView::ExtendedSelection);
    addAssetLabelButton(ToolButton1, [this] { return selectedAssetKeys(*DBGridTotal); });
    resize(1100, 640);
}

void TfrmGDZCDengJi_Qry::fillFilters()
{
    fillDistinctAssetValues(ComboBoxLB, QStringLiteral("N_LB_ID"));
    fillDistinctAssetValues(ComboBoxZL, QStringLiteral("N_ZL_ID"));
    fillDistinctAssetValues(ComboBoxXL, QStringLiteral("N_XL_ID"));
}

QString TfrmGDZCDengJi_Qry::querySql() const
{
    // The left join keeps assets that have no supplier, with N_GYS_NAME left null. The fixed
    // "N_M_ID is not null" clause comes first, so every condition added after it joins on with "
    // and ".
    return QStringLiteral("select T_ENTERPRISE.*,T_ZC_GONGYINGS.N_GYS_NAME from T_ENTERPRISE  left join T_ZC_GONGYINGS on  "
                          "T_ZC_GONGYINGS.N_GYS_ID = T_ENTERPRISE.N_TONGYSHANG where N_M_ID is not null ")
           + dateConditions(QStringLiteral("D_S_QIYONG"))
           + departmentCondition(EditBuMen->text().trimmed())
           + likeCondition(QStringLiteral("N_GYS_NAME"), EditGYS->text().trimmed())
           + likeCondition(QStringLiteral("N_BAOGUANYUN"), EditBaoGuanYuan->text().trimmed())
           + likeCondition(QStringLiteral("N_LB_ID"), ComboBoxLB->currentText().trimmed())
           + likeCondition(QStringLiteral("N_ZL_ID"), ComboBoxZL->currentText().trimmed())
           + likeCondition(QStringLiteral("N_XL_ID"), ComboBoxXL->currentText().trimmed())
           + likeCondition(QStringLiteral("N_TX_NUM"), EditTiaoXingMa->text().trimmed())
           // Registration order (keys carry the date), whatever the engine's own order.
           + QStringLiteral(" order by T_ENTERPRISE.N_ID");
}

// The department as typed (part of a name), or a department with all the
// departments below it.
QString TfrmGDZCDengJi_Qry::departmentCondition(const QString &department)
{
    // The typed name is still matched as part of a name. An empty department skips the
    // sub-department lookup.
    const QString typed = likeCondition(QStringLiteral("N_BUMEN"), department);
    const QStringList below = department.isEmpty() ? QStringList() : subDepartmentNames(department);
    if (below.isEmpty())
        return typed;
    QStringList names;
    for (const QString &name : below)
        names << sqlQuoted(name);
    // This strips the leading " and " from the typed condition, so it relies on likeCondition
    // output starting with it. For a department with sub-departments A and B, the result is " and
    // (<typed condition> or N_BUMEN in ('A','B')) ", with each name passed through sqlQuoted.
    return QStringLiteral(" and (") + typed.mid(QStringLiteral(" and ").size()) + QStringLiteral(" or N_BUMEN in (")
           + names.join(u',') + QStringLiteral(")) ");
}

void TfrmGDZCDengJi_Qry::ToolBtnQryClick()
{
    OpenSql(*ADOQryTotal, querySql());
}

void TfrmGDZCDengJi_Qry::ToolBtnClearClick()
{
    // The base class clears its own filters first. Each list gets both its index reset and its
    // edit text emptied, so neither a chosen item nor typed text reaches the next query.
    TfrmPattern_GDZC_Qry::ToolBtnClearClick();
    for (PickerEdit *edit : {EditBuMen, EditGYS, EditBaoGuanYuan})
        edit->clear();
    for (QComboBox *box : {ComboBoxLB, ComboBoxZL, ComboBoxXL}) {
        box->setCurrentIndex(-1);
        box->setEditText(QString());
    }
    EditTiaoXingMa->clear();
}

void TfrmGDZCDengJi_Qry::ToolBtnBillClick()
{
    // A disposed asset is no card to work on, but its card can still be looked at.
    if (ADOQryTotal->isEmpty() || ADOQryTotal->text(QStringLiteral("N_STATE")) != assetstate::Disposed) {
        // An empty result, or a row in any state other than Disposed, goes to the base class's
        // normal document screen.
        TfrmPattern_GDZC_Qry::ToolBtnBillClick();
        return;
    }
    // The card lives only for this call and is shown modally by exec().
    TfrmGDZCDengJi card(this);
    // startViewing fails when no asset has this key any more. The user is told, and the query runs
    // again so the grid drops the row.
    if (!card.startViewing(ADOQryTotal->text(QStringLiteral("N_ID")))) {
        inform(this, lifecycle::DocumentGoneMessage);
        ToolBtnQryClick();
        return;
    }
    card.exec();
}

Tfrmpattern_GDZC_Add *TfrmGDZCDengJi_Qry::createDocumentScreen()
{
    // The base class opens this card for rows that are not disposed, keyed by the N_ID column.
    return new TfrmGDZCDengJi(this);
}
