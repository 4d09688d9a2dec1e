/*
 * Lists stored stock-take lines joined to their headers, filtered by the base date range, the type
 * chain, the department and the counting person. The result goes into the base ADOQryTotal and
 * DBGridTotal. A chosen row opens its stock-take modally in TFrmGDZCPanDian, and the list is then
 * queried again and relocated.
 */
#include "tfrmgdzcpandianqry.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>

#include "clientdataset.h"
#include "datagrid.h"
#include "excelexport.h"
#include "fieldgrid.h"
#include "lifecycle.h"
#include "pickeredit.h"
#include "pickers.h"
#include "prompt.h"
#include "sqlroutines.h"
#include "tfrmgdzcpandian.h"
#include "typechain.h"

namespace {

// Header key, selected explicitly in querySql so each line can open its stock-take.
const QString KeyColumn = QStringLiteral("N_PD_ID");

// N_PD_ID is in the result set but not listed, so it is used as a key without being shown.
QList<GridColumn> columns()
{
    const auto col = [](const char *field, const char *caption, int width = 90) {
        return GridColumn{QString::fromLatin1(field), QString::fromUtf8(caption), width};
    };
    const auto hidden = [](const char *field) { return GridColumn{QString::fromLatin1(field), QString()}.hidden(); };
    return {
        col("D_PD_DATE", "盘点日期").withFormat(QStringLiteral("YYYY-MM-DD")).withFooter(GridFooter::Text, QStringLiteral(" 合计：")),
        col("N_PD_ID_FK", "盘点单号", 130).withFooter(GridFooter::Count),
        col("N_TYPE_ID", "类别名称"), col("N_TYPE_ID2", "子类名"), col("N_TYPE_ID3", "小类名"), col("N_BUMEN", "部门名称"),
        col("I_ZM_NUM", "账面数", 70).withFormat(QStringLiteral("0")).withFooter(GridFooter::Sum),
        col("I_SJ_NUM", "实际数", 70).withFormat(QStringLiteral("0")).withFooter(GridFooter::Sum),
        col("F_YK_NUM", "盈亏数量", 70).withFormat(QStringLiteral("0")).withFooter(GridFooter::Sum),
        col("N_PD_REMARK", "盘点备注", 140), col("N_REG_NAME", "制单人"),
        col("D_REG_DATE", "制单日期").withFormat(QStringLiteral("YYYY-MM-DD")), col("N_BD_REN", "盘点人"),
        hidden("N_PD_DATA_ID"), hidden("N_CF_ADD"), hidden("F_Y_MONEY"), hidden("F_X_MONEY"), hidden("F_YK_MONEY"),
        hidden("N_REMARK"),
    };
}

// " and column = 'value'" for a value that is set.
} // namespace

// The type chain links the three combos as in the stock-take form; the filter cells are added to
// the base form's filter row.
TFrmGDZCPanDianQry::TFrmGDZCPanDianQry(QWidget *parent)
    : TfrmPattern_GDZC_Qry(parent),
      ComboBoxLeiB(new QComboBox(this)),
      ComboBoxZLei(new QComboBox(this)),
      ComboBoxXLei(new QComboBox(this)),
      EditBM(new PickerEdit(pickers::Department, QStringLiteral("BMMC"), this)),
      EditPDR(new PickerEdit(pickers::Contact, QStringLiteral("MC"), this)),
      m_types(new TypeChain(ComboBoxLeiB, ComboBoxZLei, ComboBoxXLei, this))
{
    setWindowTitle(QStringLiteral("资产盘点查询"));
    setDateLabel(QStringLiteral("盘点日期：从"));
    DBGridTotal->setColumns(columns());
    auto *grid = new QGridLayout;
    const QList<QPair<QString, QWidget *>> cells = {
        {QStringLiteral("类别名称："), ComboBoxLeiB}, {QStringLiteral("子 类 名："), ComboBoxZLei},
        {QStringLiteral("小 类 名："), ComboBoxXLei}, {QStringLiteral("部门名称："), EditBM},
        {QStringLiteral("盘 点 人："), EditPDR},
    };
    addLabelledCells(grid, this, cells, 3);
    // A minimum width keeps the short combos usable in the filter row.
    for (const auto &cell : cells)
        cell.second->setMinimumWidth(110);
    filterRow()->addLayout(grid);
    resize(1100, 640);
}

// Only the type combos need filling; the two picker fields choose their own values.
void TFrmGDZCPanDianQry::fillFilters()
{
    m_types->fill();
}

QString TFrmGDZCPanDianQry::querySql() const
{
    // "N_PD_ID is not null" lets every later condition start with " and". Unset filters add
    // nothing, so clearing all filters lists every line in the date range.
    return QStringLiteral("select T_ZC_PD_DATA.*,N_REG_NAME,D_REG_DATE,N_BD_REN,N_PD_ID from T_ZC_PD_DATA inner join T_ZC_PD "
                          "on T_ZC_PD.N_PD_ID = T_ZC_PD_DATA.N_PD_ID_FK where N_PD_ID is not null")
           + dateConditions(QStringLiteral("T_ZC_PD_DATA.D_PD_DATE"))
           + equalsCondition(QStringLiteral("T_ZC_PD_DATA.N_TYPE_ID"), m_types->topText())
           + equalsCondition(QStringLiteral("T_ZC_PD_DATA.N_TYPE_ID2"), m_types->secondText())
           + equalsCondition(QStringLiteral("T_ZC_PD_DATA.N_TYPE_ID3"), m_types->thirdText())
           + equalsCondition(QStringLiteral("T_ZC_PD_DATA.N_BUMEN"), EditBM->text().trimmed())
           + equalsCondition(QStringLiteral("N_BD_REN"), EditPDR->text().trimmed());
}

void TFrmGDZCPanDianQry::ToolBtnQryClick()
{
    OpenSql(*ADOQryTotal, querySql());
}

void TFrmGDZCPanDianQry::ToolBtnClearClick()
{
    // The base filters are cleared first, then this form's own.
    TfrmPattern_GDZC_Qry::ToolBtnClearClick();
    m_types->clear();
    EditBM->clear();
    EditPDR->clear();
}

void TFrmGDZCPanDianQry::ToolBtnBillClick()
{
    if (ADOQryTotal->isEmpty())
        return;
    const QString key = ADOQryTotal->text(KeyColumn);
    {
        // The screen lives only in this block, so it closes before the requery. If its openAt
        // fails because the stock-take is gone, the user is told and the list is refreshed.
        TFrmGDZCPanDian screen(this);
        if (!screen.openAt(key)) {
            inform(this, lifecycle::DocumentGoneMessage);
            ToolBtnQryClick();
            return;
        }
        screen.exec();
    }
    // Requerying shows any saved changes, and locate puts the cursor back on a line of the same
    // stock-take.
    ToolBtnQryClick();
    ADOQryTotal->locate(KeyColumn, key);
}

void TFrmGDZCPanDianQry::ToolBtnExcelClick()
{
    // The list goes out even when empty: the headings alone are a form.
    ExportGridToExcel(*DBGridTotal, title(), this);
}
