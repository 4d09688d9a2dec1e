#pragma once

#include <QDate>
#include <QMap>
#include <QString>

class ClientDataSet;

// What an asset has depreciated so far and where the figure comes from:
// the months the monthly runs posted, or, where none is posted, the card's
// schedule through the whole years in use.
struct DepreciationTaken
{
    double amount = 0;
    QString basis; // "已计提至2026-03", "按折旧表估算（未计提）", "无折旧数据"
};

DepreciationTaken depreciationTaken(ClientDataSet &comm, const QString &assetKey);

// What the monthly runs posted in each year of the schedule (1 = the
// twelve months after the start month), so the card shows it beside the
// schedule's figure; years with nothing posted are missing.
QMap<int, double> postedByScheduleYear(ClientDataSet &comm, const QString &assetKey, const QDate &start);
