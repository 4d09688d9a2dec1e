/*
 * Adds the asset chart screen to the registry; each opening builds a new chart dialog and runs its
 * statistics before returning it.
 */
#include "statisticsscreens.h"

#include "screenregistry.h"
#include "tfrmgdzctubiaostat.h"

void registerStatisticsScreens(ScreenRegistry &registry)
{
    registry.add(QStringLiteral("资产图表"), [](QWidget *parent) -> QDialog * {
        auto *charts = new TfrmGDZCTuBiaoStat(parent);
        charts->start();
        return charts;
    });
}
