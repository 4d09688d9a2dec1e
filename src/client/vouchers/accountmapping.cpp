/*
 * Keeps the account codes of each kind and key in one hash, with the type tree and department tree
 * as lists ordered root first. Each tree has an index from key to position. effective walks a node
 * up through its parents until a column has a code. typeKey and departmentKey turn the names a
 * card carries into tree keys, and fall back to the root. load reads mappings, then types, then
 * departments through the one dataset it is given. The static builders produce SQL for a row, with
 * updates bound to the loaded version.
 */
#include "accountmapping.h"

#include "clientdataset.h"
#include "lifecycle.h"
#include "sqlroutines.h"
#include "sqltext.h"

const QString AccountMapping::CategoryKind = QStringLiteral("类别");
const QString AccountMapping::DepartmentKind = QStringLiteral("部门");
const QString AccountMapping::SourceKind = QStringLiteral("来源");
const QString AccountMapping::BusinessKind = QStringLiteral("业务");
const QString AccountMapping::CategoryRoot = QStringLiteral("0");
const QString AccountMapping::DepartmentRoot = QStringLiteral("BM");
const QString AccountMapping::Disposal = QStringLiteral("清理");
const QString AccountMapping::Shortage = QStringLiteral("盘亏");
const QString AccountMapping::Surplus = QStringLiteral("盘盈");

namespace {

QString entryKey(const QString &kind, const QString &key)
{
    // The \x1f separator keeps a kind and key pair from running into another pair while neither
    // string contains that character.
    return kind + u'\x1f' + key;
}

const QString RootName = QStringLiteral("全部");

// Parents before children, from the root; the rest (a parent missing, or a
// loop) is left out: it would never reach the root.
QList<AccountMapping::Node> rooted(const QString &root, const QList<AccountMapping::Node> &rows)
{
    // The root is made here with an empty parent and RootName, so a tree has a root even with no
    // rows. The loop grows the list as it walks it, breadth first. With rows A under the root, B
    // under A and C under a missing X, the result is root, A, B, and C is left out.
    QList<AccountMapping::Node> ordered{{root, QString(), RootName}};
    QHash<QString, QList<AccountMapping::Node>> children;
    for (const AccountMapping::Node &row : rows)
        children[row.parent].append(row);
    for (qsizetype i = 0; i < ordered.size(); ++i) {
        // take removes a parent's children once they are appended. A key met again appends
        // nothing, so a loop back to a node already listed ends the walk.
        const QList<AccountMapping::Node> next = children.take(ordered[i].key);
        ordered.append(next);
    }
    return ordered;
}

QList<AccountMapping::Node> readTree(ClientDataSet &comm, const QString &sql)
{
    OpenSql(comm, sql);
    QList<AccountMapping::Node> rows;
    for (int row = 0; row < comm.recordCount(); ++row) {
        // Reads the columns by position: key, parent key, name.
        rows.append({comm.valueAt(row, 0).toString(), comm.valueAt(row, 1).toString(),
                     comm.valueAt(row, 2).toString()});
    }
    return rows;
}

} // namespace

void AccountMapping::load(ClientDataSet &comm)
{
    m_entries.clear();
    OpenSql(comm, QStringLiteral("select N_DZ_KIND, N_DZ_KEY, N_KM_CODE, N_KM_CODE2, I_VERSION from T_ZC_KM_DZ"));
    for (int row = 0; row < comm.recordCount(); ++row) {
        Entry entry;
        // Codes are trimmed, so trailing spaces never make an empty account look set.
        entry.codes[0] = comm.valueAt(row, 2).toString().trimmed();
        entry.codes[1] = comm.valueAt(row, 3).toString().trimmed();
        entry.version = comm.valueAt(row, 4).toLongLong();
        // If a kind and key appear twice, the later row wins.
        setEntry(comm.valueAt(row, 0).toString(), comm.valueAt(row, 1).toString(), entry);
    }
    // The ORDER BY sets the order of siblings, which rooted keeps.
    setTypes(readTree(comm, QStringLiteral("select N_TYPE_Z_ID, N_TYPE_F_ID, N_TYPE_CODE from T_ZC_TYPE order by N_TYPE_ID")));
    setDepartments(readTree(comm, QStringLiteral("select BMCODE, PARENTCODE, BMMC from JCGL_BMWH order by BMCODE")));
}

void AccountMapping::setEntry(const QString &kind, const QString &key, const Entry &entry)
{
    m_entries.insert(entryKey(kind, key), entry);
}

void AccountMapping::setTypes(const QList<Node> &types)
{
    m_types = rooted(CategoryRoot, types);
    m_typeIndex.clear();
    for (int i = 0; i < m_types.size(); ++i)
        m_typeIndex.insert(m_types[i].key, i);
}

void AccountMapping::setDepartments(const QList<Node> &departments)
{
    m_departments = rooted(DepartmentRoot, departments);
    m_departmentIndex.clear();
    m_departmentByName.clear();
    for (int i = 0; i < m_departments.size(); ++i) {
        m_departmentIndex.insert(m_departments[i].key, i);
        // Two departments of one name: the first by code, as the screens look names up.
        if (i > 0 && !m_departmentByName.contains(m_departments[i].name))
            m_departmentByName.insert(m_departments[i].name, m_departments[i].key);
    }
}

AccountMapping::Entry AccountMapping::entry(const QString &kind, const QString &key) const
{
    // A pair with no row gives empty codes and version -1.
    return m_entries.value(entryKey(kind, key));
}

const QList<AccountMapping::Node> &AccountMapping::tree(const QString &kind) const
{
    // Any kind other than the category kind uses the department tree.
    return kind == CategoryKind ? m_types : m_departments;
}

const QHash<QString, int> &AccountMapping::index(const QString &kind) const
{
    return kind == CategoryKind ? m_typeIndex : m_departmentIndex;
}

AccountMapping::Found AccountMapping::effective(const QString &kind, const QString &key, int column) const
{
    if (kind != CategoryKind && kind != DepartmentKind)
        return {entry(kind, key).codes[column], false};
    const QList<Node> &nodes = tree(kind);
    const QHash<QString, int> &at = index(kind);
    bool inherited = false;
    // The walk starts at the key's position, or at 0 (the root) when the key is unknown. It ends
    // when a parent is not indexed, as with the root's empty parent. For B under A under the root,
    // with B empty and A holding 1601, the result is 1601, inherited.
    for (int i = at.value(key, 0); i >= 0; i = at.value(nodes[i].parent, -1)) {
        const QString code = entry(kind, nodes[i].key).codes[column];
        if (!code.isEmpty())
            return {code, inherited};
        inherited = true;
    }
    // No code on the way up to the root gives an empty code, not inherited.
    return {};
}

QString AccountMapping::childNamed(const QString &parent, const QString &name) const
{
    // The first match in tree order wins.
    for (const Node &node : m_types) {
        if (node.parent == parent && node.name == name)
            return node.key;
    }
    return {};
}

QString AccountMapping::typeKey(const QString &category, const QString &subCategory, const QString &kind) const
{
    // A category found under the root with an unknown sub-category gives the category's key. An
    // empty name also stops the walk there.
    QString reached = CategoryRoot;
    for (const QString &name : {category, subCategory, kind}) {
        const QString next = name.isEmpty() ? QString() : childNamed(reached, name);
        if (next.isEmpty())
            break;
        reached = next;
    }
    return reached;
}

QString AccountMapping::departmentKey(const QString &name) const
{
    // An unknown or empty name gives the root.
    return m_departmentByName.value(name, DepartmentRoot);
}

QString AccountMapping::insertSql(const QString &kind, const QString &key, const QStringList &codes)
{
    // A missing column in codes is written as empty.
    return QStringLiteral("insert into T_ZC_KM_DZ (N_DZ_KIND, N_DZ_KEY, N_KM_CODE, N_KM_CODE2) values (")
           + sqlQuoted(kind) + u',' + sqlQuoted(key) + u',' + sqlQuoted(codes.value(0)) + u','
           + sqlQuoted(codes.value(1)) + u')';
}

QString AccountMapping::updateSql(const QString &kind, const QString &key, const QStringList &codes, qint64 version)
{
    // The version condition matches nothing when the row changed after it was loaded.
    return QStringLiteral("update T_ZC_KM_DZ set N_KM_CODE = ") + sqlQuoted(codes.value(0))
           + QStringLiteral(", N_KM_CODE2 = ") + sqlQuoted(codes.value(1)) + QStringLiteral(", ")
           + lifecycle::versionStep() + QStringLiteral(" where N_DZ_KIND = ") + sqlQuoted(kind)
           + QStringLiteral(" and N_DZ_KEY = ") + sqlQuoted(key) + QStringLiteral(" and I_VERSION = ")
           + QString::number(version);
}

QString AccountMapping::rowSql(const QString &kind, const QString &key)
{
    // Reads the current version of the one row for the kind and key.
    return QStringLiteral("select I_VERSION from T_ZC_KM_DZ where N_DZ_KIND = ") + sqlQuoted(kind)
           + QStringLiteral(" and N_DZ_KEY = ") + sqlQuoted(key);
}
