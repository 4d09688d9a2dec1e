/*
 * Clears a QChart and draws one series of points in it. Pies go through drawPie; bars and lines go
 * through drawBars and drawLine, which share attachAxes for a hidden value axis and a category
 * axis of unique names. Line values are written as extra text items marked with PointLabel and
 * kept in place as the plot area changes. clearChart finds those items by that mark and deletes
 * them.
 */
#include "drawchart.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QGraphicsSimpleTextItem>
#include <QLineSeries>
#include <QPieSeries>
#include <QPieSlice>
#include <QValueAxis>

namespace {

// Marks the value labels this file puts beside the points of a line.
constexpr int LabelKey = 0;
const QString PointLabel = QStringLiteral("pointLabel");

void clearChart(QChart &chart)
{
    // removeAllSeries deletes the series, which also ends the connections that labelPoints made
    // with the line as context.
    chart.removeAllSeries();
    const QList<QAbstractAxis *> axes = chart.axes();
    for (QAbstractAxis *axis : axes) {
        // A removed axis is no longer owned by the chart, so it is deleted here.
        chart.removeAxis(axis);
        delete axis;
    }
    const QList<QGraphicsItem *> children = chart.childItems();
    for (QGraphicsItem *item : children) {
        if (item->data(LabelKey).toString() == PointLabel)
            delete item;
    }
}

// Category labels must differ; an empty name still needs a visible label.
QStringList chartNames(const QList<ChartPoint> &points)
{
    QStringList names;
    for (const ChartPoint &point : points) {
        QString name = point.name.isEmpty() ? QStringLiteral("(空)") : point.name;
        // Repeats get trailing spaces: three names A become "A", "A " and "A  ".
        while (names.contains(name))
            name += u' ';
        names << name;
    }
    return names;
}

QString drawPie(QChart &chart, const QList<ChartPoint> &points)
{
    double total = 0;
    for (const ChartPoint &point : points)
        total += point.value;
    // A zero total is refused only when there are points; an empty list draws a pie with no
    // slices.
    if (!points.isEmpty() && total == 0)
        return QStringLiteral("合计为0，无法绘制饼形图");
    if (total < 0)
        return QStringLiteral("合计为负数，无法绘制饼形图");
    auto *pie = new QPieSeries;
    const QStringList names = chartNames(points);
    for (int i = 0; i < points.size(); ++i) {
        // Values 1 and 3 give a total of 4 and labels ending "25.0%" and "75.0%".
        const QString share = QString::number(points[i].value / total * 100, 'f', 1);
        pie->append(names[i] + u' ' + share + u'%', points[i].value);
    }
    pie->setLabelsVisible(true);
    // Labels of empty slices would only pile up over their neighbours'.
    for (QPieSlice *slice : pie->slices())
        slice->setLabelVisible(slice->value() != 0);
    pie->setPieSize(0.6);
    chart.addSeries(pie);
    chart.legend()->setVisible(true);
    return {};
}

// Names along the bottom; the values stand on the bars and points, so the
// value axis only sets the scale and stays hidden.
void attachAxes(QChart &chart, QAbstractSeries *series, const QList<ChartPoint> &points)
{
    auto *names = new QBarCategoryAxis;
    names->append(chartNames(points));
    names->setGridLineVisible(false);
    double low = 0;
    double high = 0;
    for (const ChartPoint &point : points) {
        low = qMin(low, point.value);
        high = qMax(high, point.value);
    }
    // The range always includes 0 with 15% headroom. Values 20 and 100 give 0 to 115; -10 and 50
    // give -19 to 59; all zeros give 0 to 1.
    const double room = high > low ? (high - low) * 0.15 : 1;
    auto *values = new QValueAxis;
    values->setRange(low < 0 ? low - room : 0, high + room);
    values->setVisible(false);
    chart.addAxis(names, Qt::AlignBottom);
    chart.addAxis(values, Qt::AlignLeft);
    series->attachAxis(names);
    series->attachAxis(values);
    chart.legend()->setVisible(false);
}

void drawBars(QChart &chart, const QList<ChartPoint> &points, const QString &valueName)
{
    auto *set = new QBarSet(valueName);
    for (const ChartPoint &point : points)
        set->append(point.value);
    auto *bars = new QBarSeries;
    bars->append(set);
    bars->setLabelsVisible(true);
    bars->setLabelsPosition(QAbstractBarSeries::LabelsOutsideEnd);
    bars->setLabelsFormat(QStringLiteral("@value"));
    // Twelve digits, the same as chartValueText.
    bars->setLabelsPrecision(12);
    chart.addSeries(bars);
    attachAxes(chart, bars, points);
    // The theme writes bar labels in white, meant for labels inside the bars.
    set->setLabelColor(Qt::black);
}

// The line's own point labels keep six significant digits, too few for
// amounts, so the values are written beside the points here.
void labelPoints(QChart &chart, QLineSeries *line, const QList<ChartPoint> &points)
{
    QList<QGraphicsSimpleTextItem *> labels;
    for (const ChartPoint &point : points) {
        auto *label = new QGraphicsSimpleTextItem(chartValueText(point.value), &chart);
        label->setData(LabelKey, PointLabel);
        label->setZValue(10);
        labels << label;
    }
    const auto place = [&chart, line, labels] {
        for (int i = 0; i < labels.size(); ++i) {
            const QPointF at = chart.mapToPosition(line->at(i), line);
            const QRectF box = labels[i]->boundingRect();
            // Centred over the point and 4 pixels above it.
            labels[i]->setPos(at.x() - box.width() / 2, at.y() - box.height() - 4);
        }
    };
    place();
    // The line is the context, so the repositioning stops once the series is deleted.
    QObject::connect(&chart, &QChart::plotAreaChanged, line, place);
}

void drawLine(QChart &chart, const QList<ChartPoint> &points, const QString &valueName)
{
    auto *line = new QLineSeries;
    line->setName(valueName);
    // X is the index, so point i sits over category name i.
    for (int i = 0; i < points.size(); ++i)
        line->append(i, points[i].value);
    line->setPointsVisible(true);
    chart.addSeries(line);
    attachAxes(chart, line, points);
    labelPoints(chart, line, points);
}

} // namespace

QString chartValueText(double value)
{
    // Twelve significant digits: 1234567.89 stays as written, where six would give 1.23457e+06.
    return QString::number(value, 'g', 12);
}

QString drawChart(QChart &chart, ChartKind kind, const QList<ChartPoint> &points, const QString &valueName)
{
    clearChart(chart);
    switch (kind) {
    case ChartKind::Pie:
        // Only the pie can fail. Its note is returned, and the chart is left cleared.
        return drawPie(chart, points);
    case ChartKind::Bar:
        drawBars(chart, points, valueName);
        break;
    case ChartKind::Line:
        drawLine(chart, points, valueName);
        break;
    }
    return {};
}
