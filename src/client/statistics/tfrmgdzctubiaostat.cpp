/*
 * Asset chart statistics: three radio groups choose the chart kind, the grouping column and the
 * measure, and the result table feeds the chart. Changing the grouping goes through start(). Chart
 * kind and measure only redraw from rows already in ADOQryResult, so fillChart relies on
 * runStatistics having loaded the mc, JE and NUM columns.
 */
#include "tfrmgdzctubiaostat.h"

#include <QChart>
#include <QChartView>
#include <QHBoxLayout>

#include "clientdataset.h"
#include "datagrid.h"
#include "drawchart.h"
#include "radiogroup.h"
#include "sqlroutines.h"

TfrmGDZCTuBiaoStat::TfrmGDZCTuBiaoStat(QWidget *parent)
    : TfrmPattern_stat(parent),
      RadioGroupTuBiao(new RadioGroup(QStringLiteral("图表类型"),
                                      {QStringLiteral("饼形图"), QStringLiteral("柱形图"), QStringLiteral("线形图")}, this)),
      RadioGroupLeiBie(new RadioGroup(QStringLiteral("分析类别"),
                                      {QStringLiteral("结构类别"), QStringLiteral("部门类型"), QStringLiteral("使用情况")}, this)),
      RadioGroupShuJu(new RadioGroup(QStringLiteral("数据类型"), {QStringLiteral("按数量"), QStringLiteral("按价值")}, this))
{
    setWindowTitle(QStringLiteral("资产图表分析"));
    hidePrintButton();
    choiceRow()->addWidget(RadioGroupTuBiao);
    choiceRow()->addWidget(RadioGroupLeiBie);
    choiceRow()->addWidget(RadioGroupShuJu);
    choiceRow()->addStretch();

    DBGridResult->setColumns({
        {QStringLiteral("mc"), QStringLiteral("名称"), 160, true, {}, GridFooter::Text, QStringLiteral("合计")},
        {QStringLiteral("JE"), QStringLiteral("价值(金额)"), 110, true, QStringLiteral("0.00"), GridFooter::Sum},
        {QStringLiteral("NUM"), QStringLiteral("数量"), 70, true, QStringLiteral("0"), GridFooter::Sum},
    });
    DBChart1->setFrameShape(QFrame::NoFrame);
    DBChart1->chart()->setTitle(QStringLiteral("统计图"));

    // Chart kind and measure need no new query, so they only redraw; the grouping changes the SQL,
    // so it restarts the statistic.
    connect(RadioGroupTuBiao, &RadioGroup::itemIndexChanged, this, [this] { fillChart(); });
    connect(RadioGroupLeiBie, &RadioGroup::itemIndexChanged, this, [this] { start(); });
    connect(RadioGroupShuJu, &RadioGroup::itemIndexChanged, this, [this] { fillChart(); });
}

QString TfrmGDZCTuBiaoStat::statisticsSql(int grouping)
{
    static const QStringList columns = {QStringLiteral("N_LB_ID"), QStringLiteral("N_BUMEN"), QStringLiteral("N_STATE")};
    // coalesce drops the column's case-blind collation; the groups keep it,
    // as every other lookup of these names does.
    const QString group = QStringLiteral("coalesce(%1,'')").arg(columns.value(grouping, columns.first()));
    return QStringLiteral("select %1 as mc,coalesce(sum(F_PRICE),0) as JE,count(*) as NUM from T_ENTERPRISE "
                          "group by %1 collate nocase order by %1 collate nocase")
        .arg(group);
}

void TfrmGDZCTuBiaoStat::runStatistics()
{
    // If no grouping button is checked, itemIndex is -1, which statisticsSql turns into the first
    // grouping.
    OpenSql(*ADOQryResult, statisticsSql(RadioGroupLeiBie->itemIndex()));
}

void TfrmGDZCTuBiaoStat::fillChart()
{
    // Any index but 1, including -1 when none is checked, charts the count NUM.
    const bool byValue = RadioGroupShuJu->itemIndex() == 1;
    const int name = ADOQryResult->fieldIndex(QStringLiteral("mc"));
    const int value = ADOQryResult->fieldIndex(byValue ? QStringLiteral("JE") : QStringLiteral("NUM"));
    QList<ChartPoint> points;
    for (int row = 0; row < ADOQryResult->recordCount(); ++row)
        points.append({ADOQryResult->valueAt(row, name).toString(), ADOQryResult->valueAt(row, value).toDouble()});
    static const ChartKind kinds[] = {ChartKind::Pie, ChartKind::Bar, ChartKind::Line};
    // Clamping maps -1 (nothing checked) to the pie chart, so kinds is never read out of range.
    const ChartKind kind = kinds[qBound(0, RadioGroupTuBiao->itemIndex(), 2)];
    // The series is labelled by the measure, and what drawChart returns becomes the screen's chart
    // note.
    setChartNote(drawChart(*DBChart1->chart(), kind, points,
                           byValue ? QStringLiteral("价值") : QStringLiteral("数量")));
}
