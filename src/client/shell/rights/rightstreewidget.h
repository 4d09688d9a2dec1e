#pragma once

#include <QTreeWidget>

#include "rightstree.h"

// Shows a RightsTree with one state image per node and reports clicks on
// those images only (a click on the text does not toggle a right).
class RightsTreeWidget : public QTreeWidget
{
    Q_OBJECT

public:
    explicit RightsTreeWidget(QWidget *parent = nullptr);

    RightsTree &rights() { return m_rights; }
    const RightsTree &rights() const { return m_rights; }
    // Redraws every node's image from the tree's states.
    void showStates();

    QTreeWidgetItem *nodeItem(int position) const;
    // Where the state image of a node is drawn, in viewport coordinates.
    QRect iconRect(int position) const;

signals:
    void iconClicked(int position);

protected:
    void mousePressEvent(QMouseEvent *event) override;

private:
    RightsTree m_rights;
    QList<QTreeWidgetItem *> m_items; // by node index
    QIcon m_icons[3];                 // by state
};
