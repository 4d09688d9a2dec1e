#pragma once

#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>

// Label stock: the size of one label and how labels sit on a page, in
// millimetres. A roll of thermal labels is one label per page.
struct LabelStock
{
    QString name;
    QSizeF label;          // one label
    QSizeF page;           // the sheet; equal to `label` for a roll
    int columns = 1;
    int rows = 1;
    QPointF firstLabel;    // top-left corner of the first label on the page
    QSizeF pitch;          // distance from one label's corner to the next's

    int labelsPerPage() const { return columns * rows; }
    // Where the n-th label of a page sits (row by row).
    QRectF labelRect(int indexOnPage) const;
    int pageCount(int labels) const;

    // 50x30 mm thermal roll, A4 sheet of 3x8.
    static QList<LabelStock> presets();
    // One label of the given size per page.
    static LabelStock custom(qreal widthMm, qreal heightMm);
};
