/*
 * Draws a guide diagram as rounded boxes on a fixed grid, joined by arrows, and turns clicks on
 * boxes into stepChosen. Every position comes from boxAt, which maps a step's column and row to a
 * rectangle using the layout constants. sizeHint, boxOf, targetAt and drawArrow all go through it,
 * so changing a constant moves boxes, arrows, hit-testing and the preferred size together. The
 * availability function given at construction decides each box's colours, the cursor and whether a
 * click is reported, and it is asked again on every paint and mouse move.
 */
#include "guidediagram.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace {

// Grid geometry in pixels: a cell is BoxWidth by BoxHeight, cells are separated by ColumnGap and
// RowGap, Margin surrounds the diagram, and HeadingHeight is kept free above the first row for the
// heading text.
constexpr qreal BoxWidth = 128;
constexpr qreal BoxHeight = 44;
constexpr qreal ColumnGap = 64;
constexpr qreal RowGap = 26;
constexpr qreal Margin = 20;
constexpr qreal HeadingHeight = 36;

} // namespace

GuideDiagram::GuideDiagram(const QString &heading, const QList<GuideStep> &steps,
                           std::function<bool(const QString &)> available, QWidget *parent)
    : QWidget(parent), m_heading(heading), m_steps(steps), m_available(std::move(available))
{
    // Without tracking, mouseMoveEvent would only arrive while a button is held, and the hover
    // highlight and hand cursor would not follow the pointer.
    setMouseTracking(true);
}

QSize GuideDiagram::sizeHint() const
{
    // The grid spans the highest column and row used, plus one. For the asset-management table
    // (columns 0 to 2, rows 0 to 5) that is 2*20 + 3*128 + 2*64 = 552 wide and 2*20 + 36 + 6*44 +
    // 5*26 = 470 high.
    int columns = 0;
    int rows = 0;
    for (const GuideStep &step : m_steps) {
        columns = qMax(columns, step.column + 1);
        rows = qMax(rows, step.row + 1);
    }
    return QSize(int(2 * Margin + columns * BoxWidth + (columns - 1) * ColumnGap),
                 int(2 * Margin + HeadingHeight + rows * BoxHeight + (rows - 1) * RowGap));
}

QRectF GuideDiagram::boxAt(int column, int row) const
{
    // Column 1, row 2 gives x = 20 + 1*(128+64) = 212 and y = 20 + 36 + 2*(44+26) = 196, with a
    // box 128 wide and 44 high.
    return QRectF(Margin + column * (BoxWidth + ColumnGap), Margin + HeadingHeight + row * (BoxHeight + RowGap),
                  BoxWidth, BoxHeight);
}

QRectF GuideDiagram::boxOf(const QString &target) const
{
    // With repeated targets the first step's box is returned; a null rectangle is returned when no
    // step has that target.
    for (const GuideStep &step : m_steps) {
        if (step.target == target)
            return boxAt(step.column, step.row);
    }
    return {};
}

QStringList GuideDiagram::targets() const
{
    QStringList result;
    for (const GuideStep &step : m_steps)
        result << step.target;
    return result;
}

QString GuideDiagram::targetAt(const QPointF &point) const
{
    // The gaps keep boxes apart, so at most one contains the point. A point in a gap, the margin
    // or the heading gives an empty string, which callers treat as no box.
    for (const GuideStep &step : m_steps) {
        if (boxAt(step.column, step.row).contains(point))
            return step.target;
    }
    return {};
}

void GuideDiagram::drawArrow(QPainter &painter, const QRectF &from, const QRectF &to) const
{
    QPainterPath path;
    QPointF end;
    QPointF direction;
    // Boxes of one column share the same left edge, so equal lefts mean a vertical arrow; anything
    // else is routed as a horizontal elbow.
    if (qFuzzyCompare(from.left(), to.left())) {
        // Same column: straight down or up.
        const bool down = to.top() > from.top();
        const QPointF start(from.center().x(), down ? from.bottom() : from.top());
        end = QPointF(to.center().x(), down ? to.top() : to.bottom());
        path.moveTo(start);
        path.lineTo(end);
        direction = QPointF(0, down ? 1 : -1);
    } else {
        // Across columns: out of one side, along a bend, into the other.
        const bool right = to.left() > from.left();
        const QPointF start(right ? from.right() : from.left(), from.center().y());
        end = QPointF(right ? to.left() : to.right(), to.center().y());
        // The vertical leg runs halfway between the two facing edges. From column 0, row 2 to
        // column 1, row 0 the arrow starts at (148, 218), bends at x = 180 and ends at (212, 78).
        // When both boxes are in the same row, the vertical leg has zero length.
        const qreal bend = (start.x() + end.x()) / 2;
        path.moveTo(start);
        path.lineTo(bend, start.y());
        path.lineTo(bend, end.y());
        path.lineTo(end);
        direction = QPointF(right ? 1 : -1, 0);
    }
    // The path is stroked without a brush so its elbow is not filled; the head is then filled in
    // the pen's colour.
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(path);
    // The arrowhead is a triangle with its tip on the box edge. Its base lies 9 pixels back along
    // the direction and spreads 4.5 pixels to either side along the perpendicular.
    const QPointF normal(-direction.y(), direction.x());
    QPolygonF head;
    head << end << end - direction * 9 + normal * 4.5 << end - direction * 9 - normal * 4.5;
    painter.setBrush(painter.pen().color());
    painter.drawPolygon(head);
}

void GuideDiagram::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), palette().base());

    QFont headingFont = font();
    headingFont.setBold(true);
    headingFont.setPointSizeF(font().pointSizeF() * 1.2);
    painter.setFont(headingFont);
    painter.setPen(palette().text().color());
    painter.drawText(QRectF(Margin, Margin / 2, width() - 2 * Margin, HeadingHeight), Qt::AlignLeft | Qt::AlignVCenter,
                     m_heading);

    // Arrows are drawn before the boxes, so box fills and outlines lie on top of the arrow ends.
    painter.setPen(QPen(QColor(0x55, 0x6b, 0x8d), 1.5));
    for (const GuideStep &step : m_steps) {
        for (const QString &next : step.next)
            drawArrow(painter, boxAt(step.column, step.row), boxOf(next));
    }

    painter.setFont(font());
    // The cursor position is read here rather than stored, so a repaint from any cause shows the
    // current hover state.
    const QString hovered = targetAt(mapFromGlobal(QCursor::pos()));
    for (const GuideStep &step : m_steps) {
        const QRectF box = boxAt(step.column, step.row);
        const bool available = m_available(step.target);
        QLinearGradient fill(box.topLeft(), box.bottomLeft());
        // An unavailable box keeps its grey look even under the cursor. The hover gradient needs
        // both the hovered target and underMouse, so nothing lights up while the pointer is over
        // another widget.
        if (!available) {
            fill.setColorAt(0, QColor(0xee, 0xee, 0xee));
            fill.setColorAt(1, QColor(0xdd, 0xdd, 0xdd));
        } else if (step.target == hovered && underMouse()) {
            fill.setColorAt(0, QColor(0xff, 0xf3, 0xc4));
            fill.setColorAt(1, QColor(0xff, 0xdf, 0x80));
        } else {
            fill.setColorAt(0, QColor(0xf2, 0xf7, 0xff));
            fill.setColorAt(1, QColor(0xc9, 0xdc, 0xf5));
        }
        painter.setBrush(fill);
        painter.setPen(QPen(available ? QColor(0x3a, 0x5f, 0x95) : QColor(0xaa, 0xaa, 0xaa), 1.2));
        painter.drawRoundedRect(box, 8, 8);
        painter.setPen(available ? palette().text().color() : QColor(0x99, 0x99, 0x99));
        painter.drawText(box, Qt::AlignCenter, step.target);
    }
}

void GuideDiagram::mouseMoveEvent(QMouseEvent *event)
{
    const QString target = targetAt(event->position());
    // Every move repaints the whole widget, because the hover highlight is computed in paintEvent.
    setCursor(!target.isEmpty() && m_available(target) ? Qt::PointingHandCursor : Qt::ArrowCursor);
    update();
}

void GuideDiagram::mouseReleaseEvent(QMouseEvent *event)
{
    // Acts on release of the left button, at the release position. Clicks on unavailable boxes are
    // ignored, so stepChosen only carries the name of an available box.
    if (event->button() != Qt::LeftButton)
        return;
    const QString target = targetAt(event->position());
    if (!target.isEmpty() && m_available(target))
        emit stepChosen(target);
}
