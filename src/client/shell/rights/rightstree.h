#pragma once

#include <QList>
#include <QString>

// The rights tree of the user-rights screen without widgets: which right
// each node stands for, its state, and how a toggle spreads up and down.
class RightsTree
{
public:
    enum State { NotGranted = 0, Granted = 1, PartlyGranted = 2 };

    // The tree covers positions 1 to 56; the saved string is 109 long.
    static constexpr int LastPosition = 56;
    static constexpr int SavedLength = 109;

    struct Node
    {
        int position;
        QString text;
        int parent;          // index of the parent node, -1 for a root
        QList<int> children; // indexes, in display order
        int level;
        State state = NotGranted;
    };

    RightsTree();

    // Nodes in display order (depth first, as the tree shows them).
    int count() const { return int(m_nodes.size()); }
    const Node &node(int index) const { return m_nodes.at(index); }
    // -1 when no node has that position or text.
    int indexOfPosition(int position) const;
    int indexOfText(const QString &text) const;

    State state(int position) const;
    void clear(); // every node not granted

    // Character n of the string sets the node of position n ("0", "1",
    // "2"); missing characters count as "0", any other leaves the node.
    void setFromRights(const QString &rights);
    // A granted node goes with its descendants to not granted, any other
    // to granted; the ancestors then follow their children.
    void toggle(int position);
    // 109 characters: positions 1 to 51 from the nodes, "0" beyond.
    QString rightsString() const;

private:
    int add(int position, const QString &text, int parent);
    void setSubtree(int index, State state);

    QList<Node> m_nodes;
    QList<int> m_byPosition; // position -> index
};
