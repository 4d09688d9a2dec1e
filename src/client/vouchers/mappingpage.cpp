/*
 * Shows one kind of mapping as a tree with a text column per account, plus one combo box per
 * column below it. showItems rebuilds the tree, the cache of each node's own codes and the combos
 * from the mapping and chart, then selects the previous node again. Selecting a node loads its own
 * codes into the combos. The save button emits saveRequested with the combos' data, and writing is
 * left to whoever is connected. A combo item's data is an account code, and the first item's empty
 * data stands for no account of its own.
 */
#include "mappingpage.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

#include "accountchart.h"

namespace {

// Column 0 holds each node's key under this role.
constexpr int KeyRole = Qt::UserRole;

} // namespace

MappingPage::MappingPage(const QString &kind, const QStringList &captions, QWidget *parent)
    : QWidget(parent), m_kind(kind), m_tree(new QTreeWidget(this)), m_save(new QPushButton(QStringLiteral("保存对照"), this)),
      m_chosen(new QLabel(this))
{
    m_tree->setObjectName(QStringLiteral("TreeMapping"));
    // Column 0 holds the name, and column i + 1 holds caption i.
    m_tree->setHeaderLabels(QStringList{QStringLiteral("名称")} + captions);
    m_tree->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_save->setObjectName(QStringLiteral("BtnSaveMapping"));
    auto *fields = new QFormLayout;
    fields->addRow(QStringLiteral("选中："), m_chosen);
    for (int i = 0; i < captions.size(); ++i) {
        auto *box = new QComboBox(this);
        box->setObjectName(QStringLiteral("ComboAccount%1").arg(i + 1));
        box->setMinimumContentsLength(24);
        m_boxes << box;
        fields->addRow(captions[i] + QStringLiteral("："), box);
    }
    auto *buttons = new QHBoxLayout;
    buttons->addLayout(fields);
    buttons->addWidget(m_save, 0, Qt::AlignBottom);
    buttons->addStretch();
    auto *note = new QLabel(QStringLiteral("科目为空时沿用上级的科目（灰色为沿用的科目）；只能选择末级科目。"), this);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_tree, 1);
    layout->addWidget(note);
    layout->addLayout(buttons);

    connect(m_tree, &QTreeWidget::currentItemChanged, this, &MappingPage::showSelected);
    connect(m_save, &QPushButton::clicked, this, [this] {
        // With nothing selected, nothing is emitted.
        if (!m_tree->currentItem())
            return;
        QStringList codes;
        for (QComboBox *box : m_boxes)
            codes << box->currentData().toString();
        emit saveRequested(selectedKey(), selectedName(), codes);
    });
}

QString MappingPage::accountText(const AccountMapping::Found &found, const AccountChart &chart) const
{
    if (found.code.isEmpty())
        return {};
    const QString text = found.code + u' ' + chart.fullName(found.code);
    // An inherited code reads, for example, "660201 管理费用-折旧费（上级）".
    return found.inherited ? text + QStringLiteral("（上级）") : text;
}

void MappingPage::showItems(const QList<AccountMapping::Node> &items, const AccountMapping &mapping,
                       const AccountChart &chart)
{
    // The key is kept before clearing, so the same node can be selected again after the rebuild.
    const QString kept = selectedKey();
    // Blocking stops currentItemChanged during the rebuild, and showSelected runs once at the end
    // instead.
    const QSignalBlocker quiet(m_tree);
    m_tree->clear();
    m_own.clear();
    QHash<QString, QTreeWidgetItem *> made;
    for (const AccountMapping::Node &node : items) {
        // A parent not yet made, such as the root's empty parent, gives null and a top-level item.
        // This relies on each parent coming before its children.
        QTreeWidgetItem *parent = made.value(node.parent);
        auto *item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(m_tree);
        item->setText(0, node.name);
        item->setData(0, KeyRole, node.key);
        QStringList own;
        for (int column = 0; column < m_boxes.size(); ++column) {
            const AccountMapping::Found found = mapping.effective(m_kind, node.key, column);
            item->setText(column + 1, accountText(found, chart));
            if (found.inherited)
                item->setForeground(column + 1, palette().brush(QPalette::Disabled, QPalette::Text));
            // Own codes are kept apart from the effective ones, so the combos show only what this
            // node sets, never what it inherits.
            own << mapping.entry(m_kind, node.key).codes[column];
        }
        m_own.insert(node.key, own);
        made.insert(node.key, item);
    }
    m_tree->expandAll();
    for (QComboBox *box : m_boxes) {
        const QSignalBlocker quietBox(box);
        box->clear();
        box->addItem(QString(), QString());
        // Only accounts without details are offered, in code order after the empty item.
        for (const AccountChart::Account &account : chart.accounts()) {
            if (!chart.hasDetails(account.code))
                box->addItem(account.code + u' ' + chart.fullName(account.code), account.code);
        }
    }
    // If the old node is gone, the first top-level item is selected. Signals are still blocked, so
    // showSelected is called directly.
    if (!select(kept) && m_tree->topLevelItemCount() > 0)
        m_tree->setCurrentItem(m_tree->topLevelItem(0));
    showSelected();
}

bool MappingPage::select(const QString &key)
{
    if (key.isEmpty())
        return false;
    for (QTreeWidgetItemIterator it(m_tree); *it; ++it) {
        if ((*it)->data(0, KeyRole).toString() == key) {
            m_tree->setCurrentItem(*it);
            return true;
        }
    }
    return false;
}

QString MappingPage::selectedKey() const
{
    return m_tree->currentItem() ? m_tree->currentItem()->data(0, KeyRole).toString() : QString();
}

QString MappingPage::selectedName() const
{
    return m_tree->currentItem() ? m_tree->currentItem()->text(0) : QString();
}

void MappingPage::showSelected()
{
    m_chosen->setText(selectedName());
    const QStringList own = m_own.value(selectedKey());
    for (int column = 0; column < m_boxes.size(); ++column) {
        QComboBox *box = m_boxes[column];
        const int found = box->findData(own.value(column));
        // An account no longer postable still shows, so saving keeps nothing unseen.
        if (found < 0 && !own.value(column).isEmpty())
            box->addItem(own.value(column) + QStringLiteral("（不可用）"), own.value(column));
        // The second findData finds any item just added. An empty code finds the empty first item,
        // and max keeps the index at 0 or above.
        box->setCurrentIndex(std::max(0, box->findData(own.value(column))));
    }
    // Without a selection there is nothing to save.
    m_save->setEnabled(m_tree->currentItem() != nullptr);
}
