/*
 * Shows a RightsTree as a tree widget, with one row per node and a drawn state image in place of a
 * check box. The constructor creates one item per node in the tree's order, keeps those items in a
 * list indexed like the nodes, and stores each node's position in a user role. Items do not follow
 * the tree's states on their own, so showStates must be called after the RightsTree changes. A
 * left click that lands on an item's image emits iconClicked with that item's position.
 */
#include "rightstreewidget.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionViewItem>

namespace {

constexpr int PositionRole = Qt::UserRole;

// Not granted: an empty box; granted: a tick; partly granted: a filled
// square, as the usual tri-state check box draws it.
QIcon stateIcon(RightsTree::State state)
{
    // Drawn once per state in the constructor; the 16 by 16 size matches the icon size set on the
    // view.
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0x40, 0x40, 0x40), 1));
    painter.setBrush(Qt::white);
    painter.drawRect(QRectF(1.5, 1.5, 13, 13));
    if (state == RightsTree::Granted) {
        painter.setPen(QPen(QColor(0x10, 0x70, 0x10), 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.drawPolyline(QPolygonF{QPointF(4, 8), QPointF(7, 11), QPointF(12, 4.5)});
    } else if (state == RightsTree::PartlyGranted) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0x30, 0x60, 0xb0));
        painter.drawRect(QRectF(4.5, 4.5, 7, 7));
    }
    return QIcon(pixmap);
}

} // namespace

RightsTreeWidget::RightsTreeWidget(QWidget *parent)
    : QTreeWidget(parent),
      m_icons{stateIcon(RightsTree::NotGranted), stateIcon(RightsTree::Granted), stateIcon(RightsTree::PartlyGranted)}
{
    setHeaderHidden(true);
    setColumnCount(1);
    setIconSize(QSize(16, 16));
    for (int i = 0; i < m_rights.count(); ++i) {
        const RightsTree::Node &node = m_rights.node(i);
        // Parents come before their children in node order, so the parent's item is already in
        // m_items.
        QTreeWidgetItem *item = node.parent < 0 ? new QTreeWidgetItem(this) : new QTreeWidgetItem(m_items.at(node.parent));
        item->setText(0, node.text);
        item->setData(0, PositionRole, node.position);
        m_items.append(item);
    }
    expandAll();
    showStates();
}

void RightsTreeWidget::showStates()
{
    for (int i = 0; i < m_rights.count(); ++i)
        m_items.at(i)->setIcon(0, m_icons[m_rights.node(i).state]);
}

QTreeWidgetItem *RightsTreeWidget::nodeItem(int position) const
{
    const int index = m_rights.indexOfPosition(position);
    return index < 0 ? nullptr : m_items.at(index);
}

QRect RightsTreeWidget::iconRect(int position) const
{
    QTreeWidgetItem *item = nodeItem(position);
    if (!item)
        return {};
    const QModelIndex index = indexFromItem(item);
    // Laid out as the item delegate lays it out when it paints the item.
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    option.rect = visualRect(index);
    option.index = index;
    option.features |= QStyleOptionViewItem::HasDecoration | QStyleOptionViewItem::HasDisplay;
    option.icon = item->icon(0);
    option.text = item->text(0);
    option.decorationSize = iconSize();
    // The current style places the decoration, so the hit test uses the same rectangle the image
    // is painted in.
    return style()->subElementRect(QStyle::SE_ItemViewItemDecoration, &option, this);
}

void RightsTreeWidget::mousePressEvent(QMouseEvent *event)
{
    // The base handler runs first, so selection and the current item still change on every click,
    // including clicks on the text.
    QTreeWidget::mousePressEvent(event);
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint point = event->position().toPoint();
    QTreeWidgetItem *item = itemAt(point);
    if (!item)
        return;
    // The position comes back from the role set in the constructor.
    const int position = item->data(0, PositionRole).toInt();
    if (iconRect(position).contains(point))
        emit iconClicked(position);
}
