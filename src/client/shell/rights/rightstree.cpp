/*
 * Builds a fixed tree of rights from a flat table of levels, positions and titles, and keeps a
 * granted state for each node. The constructor turns the table into nodes stored depth first, with
 * parent and child indexes and a map from position to index, and every later lookup goes through
 * those indexes. A stored rights string is read in by position. A toggle changes one node together
 * with its subtree and then recomputes each ancestor from its children. rightsString writes the
 * states back as a fixed-length string of digits.
 */
#include "rightstree.h"

namespace {

// A root has level 0, and in the table each entry's level is at most one more than the entry
// before it, which the constructor relies on to find parents.
struct Entry
{
    int level;
    int position;
    const char16_t *text;
};

// Display order; the level gives the indentation.
constexpr Entry Layout[] = {
    {0, 1, u"固定资产"},
    {1, 2, u"资产信息登记"},
    {2, 3, u"资产申购"},
    {3, 4, u"资产申购登记"},
    {3, 5, u"资产申购审核"},
    {2, 6, u"资产登记"},
    {2, 52, u"资产导入"},
    {2, 7, u"资产变更"},
    {3, 8, u"资产变更申请"},
    {3, 9, u"资产变更审核"},
    {2, 10, u"资产借出"},
    {2, 11, u"资产归还"},
    {2, 12, u"资产维护"},
    {3, 13, u"资产保养"},
    {3, 14, u"资产请修"},
    {3, 15, u"资产检修"},
    {2, 16, u"资产清理"},
    {3, 17, u"资产清理申请"},
    {3, 18, u"资产清理审核"},
    {2, 19, u"资产盘点"},
    {1, 20, u"资产信息查询"},
    {2, 21, u"资产申购查询"},
    {2, 22, u"资产登记查询"},
    {2, 23, u"资产变更查询"},
    {2, 24, u"资产借出查询"},
    {2, 25, u"资产归还查询"},
    {2, 26, u"资产维护查询"},
    {3, 27, u"资产保养查询"},
    {3, 28, u"资产请修查询"},
    {3, 29, u"资产检修查询"},
    {2, 30, u"资产清理查询"},
    {2, 31, u"资产盘点查询"},
    {1, 32, u"资产统计分析"},
    {2, 33, u"资产图表"},
    {2, 53, u"月度折旧计提"},
    {2, 54, u"月度折旧结账"},
    {2, 56, u"凭证"},
    {1, 35, u"资产维护设置"},
    {2, 34, u"通信档案设置"},
    {2, 36, u"资产类型设置"},
    {2, 37, u"部门设置"},
    {2, 38, u"位置管理"},
    {2, 39, u"来源管理"},
    {2, 40, u"用途管理"},
    {2, 41, u"供应商管理"},
    {2, 55, u"会计科目设置"},
    {0, 42, u"系统功能"},
    {1, 43, u"系统操作日志、审计记录"}, // one right for both logs
    {1, 45, u"数据备份"},
    {1, 46, u"数据恢复"},
    {1, 48, u"系统初始化"},
    {1, 47, u"用户及权限"},
    {1, 49, u"修改密码"},
    {1, 50, u"切换用户"},
    {1, 44, u"设置帐套"},
    {1, 51, u"数据库连接设置"},
};

} // namespace

RightsTree::RightsTree()
    : m_byPosition(LastPosition + 1, -1)
{
    QList<int> openParents; // the last node seen on each level
    for (const Entry &entry : Layout) {
        // Cutting the list to the entry's level leaves only its ancestors, so the last one is the
        // parent; e.g. {3, 5} after {3, 4} cuts back to three entries and gets 资产申购 as parent.
        openParents.resize(entry.level);
        const int parent = openParents.isEmpty() ? -1 : openParents.last();
        openParents.append(add(entry.position, QString::fromUtf16(entry.text), parent));
    }
}

int RightsTree::add(int position, const QString &text, int parent)
{
    const int index = int(m_nodes.size());
    // The parent is already stored because entries come in display order; its level plus one gives
    // the child's level.
    m_nodes.append(Node{position, text, parent, {}, parent < 0 ? 0 : m_nodes[parent].level + 1});
    if (parent >= 0)
        m_nodes[parent].children.append(index);
    m_byPosition[position] = index;
    return index;
}

int RightsTree::indexOfPosition(int position) const
{
    // Positions outside 1 to LastPosition give -1 without reading the map.
    return position >= 1 && position <= LastPosition ? m_byPosition.at(position) : -1;
}

int RightsTree::indexOfText(const QString &text) const
{
    for (int i = 0; i < m_nodes.size(); ++i) {
        if (m_nodes.at(i).text == text)
            return i;
    }
    return -1;
}

RightsTree::State RightsTree::state(int position) const
{
    const int index = indexOfPosition(position);
    return index < 0 ? NotGranted : m_nodes.at(index).state;
}

void RightsTree::clear()
{
    for (Node &node : m_nodes)
        node.state = NotGranted;
}

void RightsTree::setFromRights(const QString &rights)
{
    for (int position = 1; position <= LastPosition; ++position) {
        const QChar right = position <= rights.size() ? rights.at(position - 1) : QChar(u'0');
        // Every position from 1 to 56 appears exactly once in the table, so this lookup finds a
        // node for each position in the loop.
        Node &node = m_nodes[m_byPosition.at(position)];
        if (right == u'0')
            node.state = NotGranted;
        else if (right == u'1')
            node.state = Granted;
        else if (right == u'2')
            node.state = PartlyGranted;
    }
}

void RightsTree::setSubtree(int index, State state)
{
    m_nodes[index].state = state;
    for (int child : m_nodes.at(index).children)
        setSubtree(child, state);
}

void RightsTree::toggle(int position)
{
    const int index = indexOfPosition(position);
    if (index < 0)
        return;
    // Partly granted is treated like not granted here, so a click on a partly granted node grants
    // its whole subtree.
    setSubtree(index, m_nodes.at(index).state == Granted ? NotGranted : Granted);
    // Walks up to the root; each ancestor is recomputed only from its direct children, which are
    // already up to date because the walk goes bottom up. E.g. granting 资产申购登记 (4) alone makes
    // 资产申购 (3) partly granted, and each level above it partly granted too.
    for (int parent = m_nodes.at(index).parent; parent >= 0; parent = m_nodes.at(parent).parent) {
        bool allGranted = true;
        bool noneGranted = true;
        for (int child : m_nodes.at(parent).children) {
            allGranted = allGranted && m_nodes.at(child).state == Granted;
            noneGranted = noneGranted && m_nodes.at(child).state == NotGranted;
        }
        m_nodes[parent].state = allGranted ? Granted : noneGranted ? NotGranted : PartlyGranted;
    }
}

QString RightsTree::rightsString() const
{
    // Each state value 0, 1 or 2 becomes the digit '0', '1' or '2' at index position - 1; indexes
    // no node covers stay '0'.
    QString rights(SavedLength, u'0');
    for (const Node &node : m_nodes)
        rights[node.position - 1] = QChar(u'0' + int(node.state));
    return rights;
}
