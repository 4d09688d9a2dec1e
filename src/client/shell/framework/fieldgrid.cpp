/*
 * Builds and reads the caption-and-field grids. addLabelledCells puts each caption in an even
 * column and its field in the odd column to its right, fieldWithButton packs a field and its
 * button into a single cell widget, and cellCaption works back from a field to the label at its
 * left. gridHolding searches a layout tree depth-first for the grid that directly holds a widget.
 */
#include "fieldgrid.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

namespace {

QGridLayout *gridHolding(QLayout *layout, const QWidget *widget)
{
    if (!layout)
        return nullptr;
    // A grid that directly holds the widget ends the search; otherwise nested layouts are
    // searched, and widget items, whose layout() is null, return nullptr at once.
    if (auto *grid = qobject_cast<QGridLayout *>(layout); grid && grid->indexOf(widget) >= 0)
        return grid;
    for (int i = 0; i < layout->count(); ++i) {
        if (QGridLayout *grid = gridHolding(layout->itemAt(i)->layout(), widget))
            return grid;
    }
    return nullptr;
}

} // namespace

int addLabelledCells(QGridLayout *grid, QWidget *parent, const LabelledCells &cells, int perRow)
{
    for (int i = 0; i < cells.size(); ++i) {
        // Example with perRow 2: cell 3 lands in row 1, caption in column 2 and field in column 3.
        grid->addWidget(new QLabel(cells[i].first, parent), i / perRow, (i % perRow) * 2, Qt::AlignRight);
        grid->addWidget(cells[i].second, i / perRow, (i % perRow) * 2 + 1);
    }
    // Only the odd field columns stretch; caption columns keep their natural width.
    for (int column = 1; column < perRow * 2; column += 2)
        grid->setColumnStretch(column, 1);
    // Rounds up: 5 cells at 2 per row fill rows 0 to 2, and (5 + 1) / 2 gives 3, the first free
    // row.
    return int(cells.size() + perRow - 1) / perRow;
}

QWidget *fieldWithButton(QWidget *parent, QWidget *field, QToolButton *button)
{
    auto *box = new QWidget(parent);
    auto *layout = new QHBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(field, 1);
    layout->addWidget(button);
    return box;
}

QString cellCaption(const QWidget *field)
{
    // The field itself, or the box it shares with its "..." button.
    const QWidget *box = field ? field->parentWidget() : nullptr;
    // The field itself is tried first, then its parent, so a field inside a fieldWithButton box is
    // found through the box's grid cell.
    for (const QWidget *cell : {field, box}) {
        if (!cell || !cell->parentWidget())
            continue;
        QGridLayout *grid = gridHolding(cell->parentWidget()->layout(), cell);
        if (!grid)
            continue;
        int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
        grid->getItemPosition(grid->indexOf(cell), &row, &column, &rowSpan, &columnSpan);
        QLayoutItem *left = column > 0 ? grid->itemAtPosition(row, column - 1) : nullptr;
        const auto *label = left ? qobject_cast<QLabel *>(left->widget()) : nullptr;
        // A cell with no label at its left gives an empty caption at once, without trying the box.
        if (!label)
            return {};
        QString caption = label->text();
        // Marks and blanks are removed anywhere in the caption, not only at its ends; then each
        // trailing colon, half- or full-width, is chopped.
        caption.remove(u'*').remove(u'＊').remove(u' ').remove(QChar(0x3000));
        while (caption.endsWith(u'：') || caption.endsWith(u':'))
            caption.chop(1);
        return caption;
    }
    return {};
}
