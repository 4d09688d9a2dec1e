/*
 * Registers the stock-take screen and its query. The first opens ready for a new stock-take
 * through startNew; the second runs its query through start before being handed to the registry.
 */
#include "stocktakescreens.h"

#include "screenregistry.h"
#include "tfrmgdzcpandian.h"
#include "tfrmgdzcpandianqry.h"

void registerStockTakeScreens(ScreenRegistry &registry)
{
    registry.add(QStringLiteral("资产盘点"), [](QWidget *parent) -> QDialog * {
        auto *screen = new TFrmGDZCPanDian(parent);
        screen->startNew();
        return screen;
    });
    registry.add(QStringLiteral("资产盘点查询"), [](QWidget *parent) -> QDialog * {
        auto *query = new TFrmGDZCPanDianQry(parent);
        query->start();
        return query;
    });
}
