#pragma once

#include <QList>
#include <QPair>
#include <QString>

class QGridLayout;
class QToolButton;
class QWidget;

// Caption and field pairs laid out `perRow` to a row, captions right-aligned
// and the field columns taking the spare width: the field block every
// document, query and picker screen shows.
using LabelledCells = QList<QPair<QString, QWidget *>>;

// Adds the cells from row 0 on; returns the first row left free.
int addLabelledCells(QGridLayout *grid, QWidget *parent, const LabelledCells &cells, int perRow);

// A field with its "..." button at its right, as one cell.
QWidget *fieldWithButton(QWidget *parent, QWidget *field, QToolButton *button);

// The caption a field was laid out with, without "*", blanks and the colon
// ("*保管员：" reads "保管员"); empty for a field outside such a grid.
QString cellCaption(const QWidget *field);
