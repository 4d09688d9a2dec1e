#pragma once

#include <QList>
#include <QString>

class QChart;

enum class ChartKind { Pie, Bar, Line };

struct ChartPoint
{
    QString name;
    double value = 0;
};

// Replaces whatever the chart shows by one series of the points: a pie
// whose slices carry name and share, or bars or a line over the names with
// the values written on them. `valueName` names the series. Returns a note
// when the points cannot be drawn (a pie whose total is not above 0); the
// chart is then left empty.
QString drawChart(QChart &chart, ChartKind kind, const QList<ChartPoint> &points, const QString &valueName);

// How the chart writes a value: as many digits as an amount needs.
QString chartValueText(double value);
