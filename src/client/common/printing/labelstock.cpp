/*
 * Places labels on a page by their grid position, and supplies two built-in stocks plus a
 * one-label-per-page stock of any size.
 */
#include "labelstock.h"

QRectF LabelStock::labelRect(int indexOnPage) const
{
    // Labels fill the grid row by row. On the 3×8 sheet, index 4 is column 1, row 1, so it sits at
    // (70, 37.5) mm.
    const int column = indexOnPage % columns;
    const int row = indexOnPage / columns;
    return QRectF(firstLabel + QPointF(column * pitch.width(), row * pitch.height()), label);
}

int LabelStock::pageCount(int labels) const
{
    // Rounds up: 25 labels on 24-label sheets need 2 pages. Zero or a negative count needs none.
    return labels <= 0 ? 0 : (labels + labelsPerPage() - 1) / labelsPerPage();
}

QList<LabelStock> LabelStock::presets()
{
    LabelStock roll = custom(50, 30);
    roll.name = QStringLiteral("热敏标签 50×30 mm");
    // A4 sheets of 24 labels: 70 x 37 mm, edge to edge across, 0.5 mm top margin.
    LabelStock sheet{QStringLiteral("A4 不干胶 3×8（70×37 mm）"), QSizeF(70, 37), QSizeF(210, 297), 3, 8,
                     QPointF(0, 0.5), QSizeF(70, 37)};
    return {roll, sheet};
}

LabelStock LabelStock::custom(qreal widthMm, qreal heightMm)
{
    const QSizeF size(widthMm, heightMm);
    return {QStringLiteral("自定义 %1×%2 mm").arg(widthMm).arg(heightMm), size, size, 1, 1, QPointF(0, 0), size};
}
