/*
 * Holds small layout helpers shared by the lending and return screens, plus the message texts
 * their print menus use when restoring the default print format.
 */
#include "lendingform.h"
#include "fieldgrid.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

namespace lendingform {

QGridLayout *fieldGrid(QWidget *parent, const QList<QPair<QString, QWidget *>> &cells, int perRow)
{
    auto *grid = new QGridLayout;
    addLabelledCells(grid, parent, cells, perRow);
    return grid;
}

QLineEdit *displayField(QWidget *parent)
{
    auto *field = new QLineEdit(parent);
    field->setReadOnly(true);
    // NoFocus takes the field out of the tab order, so tabbing moves only through editable
    // controls.
    field->setFocusPolicy(Qt::NoFocus);
    return field;
}

PrintMenu::Texts printTexts()
{
    PrintMenu::Texts texts;
    texts.restored = QStringLiteral("成功恢复了默认打印格式！");
    texts.notRestored = QStringLiteral("恢复失败，找不到打印格式备份文件！");
    texts.notRestoredCaption = QStringLiteral("示");
    return texts;
}

} // namespace lendingform
