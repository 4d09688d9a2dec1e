#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// One box of a guide diagram: the main-window entry it runs, its place in
// the diagram's grid, and the entries its arrows lead to.
struct GuideStep
{
    QString target;
    int column = 0;
    int row = 0;
    QStringList next = {};
};

namespace guidesteps {

// "准备工作": the reference data, in the order it is best entered.
const QList<GuideStep> &preparation();
// "资产管理": from the purchase request to the stock-take.
const QList<GuideStep> &assetManagement();

} // namespace guidesteps
