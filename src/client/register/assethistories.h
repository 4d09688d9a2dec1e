#pragma once

#include <QList>
#include <QString>

#include "gridcolumn.h"

// The histories other documents write about an asset, as the card's tabs
// show them.
struct AssetHistory
{
    QString title;
    QString sql; // completed with the asset key and a closing quote
    QList<GridColumn> columns;
};

const QList<AssetHistory> &assetHistories();
