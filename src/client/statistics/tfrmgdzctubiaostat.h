#pragma once

#include "tfrmpattern_stat.h"

class RadioGroup;

// "资产图表分析": the asset register counted and priced by asset type,
// department or use state, as a table and as a pie, bar or line chart.
class TfrmGDZCTuBiaoStat : public TfrmPattern_stat
{
    Q_OBJECT

public:
    explicit TfrmGDZCTuBiaoStat(QWidget *parent = nullptr);

    // One row per group: name mc (empty and missing names are one group),
    // summed price JE (0 when the group has no prices) and count NUM.
    // `grouping` is the index of "分析类别".
    static QString statisticsSql(int grouping);

    RadioGroup *RadioGroupTuBiao; // "图表类型": pie, bar, line
    RadioGroup *RadioGroupLeiBie; // "分析类别": asset type, department, use state
    RadioGroup *RadioGroupShuJu;  // "数据类型": count or value

protected:
    void runStatistics() override;
    void fillChart() override;
    int helpTopic() const override { return 1135; }
};
