#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

class ClientDataSet;

// Which account each asset type, department, source and business posts to
// (T_ZC_KM_DZ), over the type and department trees. A type or department
// without its own account takes its parent's, up to the root "全部"; a
// name the tree does not know (a renamed one the cards still carry), or
// none at all, takes the root's.
class AccountMapping
{
public:
    static const QString CategoryKind;   // 类别: asset account, accumulated depreciation
    static const QString DepartmentKind; // 部门: depreciation expense
    static const QString SourceKind;     // 来源: the credit of an addition
    static const QString BusinessKind;   // 业务: the keys below
    static const QString CategoryRoot;   // every type
    static const QString DepartmentRoot; // every department
    static const QString Disposal;       // 固定资产清理
    static const QString Shortage;       // 盘亏
    static const QString Surplus;        // 盘盈

    struct Entry
    {
        QString codes[2];
        qint64 version = -1; // -1: the row does not exist

        bool exists() const { return version >= 0; }
    };

    // A node of a tree: the type (N_TYPE_Z_ID) or department (BMCODE).
    struct Node
    {
        QString key;
        QString parent; // empty for the root
        QString name;
    };

    struct Found
    {
        QString code;   // empty: none up to the root
        bool inherited = false;
    };

    void load(ClientDataSet &comm);
    void setEntry(const QString &kind, const QString &key, const Entry &entry);
    void setTypes(const QList<Node> &types);
    void setDepartments(const QList<Node> &departments);

    Entry entry(const QString &kind, const QString &key) const;
    // Trees with their root first; each node's parent before it.
    const QList<Node> &types() const { return m_types; }
    const QList<Node> &departments() const { return m_departments; }

    // column 0 or 1 of `key` in the category or department tree, or its nearest parent's.
    Found effective(const QString &kind, const QString &key, int column) const;

    // The type a card's three names reach, from the root down.
    QString typeKey(const QString &category, const QString &subCategory, const QString &kind) const;
    QString departmentKey(const QString &name) const;

    static QString insertSql(const QString &kind, const QString &key, const QStringList &codes);
    // Changes the one row as loaded.
    static QString updateSql(const QString &kind, const QString &key, const QStringList &codes, qint64 version);
    static QString rowSql(const QString &kind, const QString &key);

private:
    const QList<Node> &tree(const QString &kind) const;
    const QHash<QString, int> &index(const QString &kind) const;
    QString childNamed(const QString &parent, const QString &name) const;

    QHash<QString, Entry> m_entries; // kind + '\x1f' + key
    QList<Node> m_types;
    QList<Node> m_departments;
    QHash<QString, int> m_typeIndex;
    QHash<QString, int> m_departmentIndex;
    QHash<QString, QString> m_departmentByName;
};
