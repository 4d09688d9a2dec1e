#include "fieldgrid.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

int addLabelledCells(QGridLayout *grid, QWidget *parent, const LabelledCells &cells, int perRow)
{
    for (int i = 0; i < cells.size(); ++i) {
        grid->addWidget(new QLabel(cells[i].first, parent), i / perRow, (i % perRow) * 2, Qt::AlignRight);
        grid->addWidget(cells[i].second, i / perRow, (i % perRow) * 2 + 1);
    }
    for (int column = 1; column < perRow * 2; column += 2)
        grid->setColumnStretch(column, 1);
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
