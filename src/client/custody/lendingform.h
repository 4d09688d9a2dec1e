#pragma once

#include <QList>
#include <QPair>
#include <QString>

#include "printmenu.h"

class QGridLayout;
class QLineEdit;
class QWidget;

// What the lending and return screens lay out alike (and the sentences of
// every custody and upkeep screen's "恢复默认格式").
namespace lendingform {

// Label/control pairs, `perRow` pairs to a row, controls stretching.
QGridLayout *fieldGrid(QWidget *parent, const QList<QPair<QString, QWidget *>> &cells, int perRow);
// A field that only shows a value.
QLineEdit *displayField(QWidget *parent);
// The sentences of "恢复默认格式" on the custody and upkeep screens.
PrintMenu::Texts printTexts();

} // namespace lendingform
