/*
 * Builds the SQL text for the reference screens by concatenating strings. Every value goes through
 * sqlEscape and is wrapped in single quotes. Suppliers are only marked as deleted and filtered out
 * of the list, while types, departments and dictionary entries are deleted outright.
 */
#include "referencesql.h"

#include "lifecycle.h"
#include "referencetree.h"
#include "sqlroutines.h"

namespace referencesql {

namespace {

QString q(const QString &value)
{
    return sqlEscape(value);
}

} // namespace

QString treeLevel(const TreeTable &table, const QString &parentKey)
{
    // For table T with key K, text X, parent P and parent key "0" this gives "select K, X,
    // <version column> from T where P = '0' order by K"; the version column name comes from
    // lifecycle.
    return QStringLiteral("select ") + table.keyColumn + QStringLiteral(", ") + table.textColumn + QStringLiteral(", ")
           + lifecycle::VersionColumn + QStringLiteral(" from ") + table.table + QStringLiteral(" where ") + table.parentColumn
           + QStringLiteral(" = '") + q(parentKey) + QStringLiteral("' order by ") + table.keyColumn;
}

QString typeInsert(const QString &id, const QString &parentId, const QString &name)
{
    // The id is written to both N_TYPE_ID and N_TYPE_Z_ID, the parent to N_TYPE_F_ID and the name
    // to N_TYPE_CODE.
    return QStringLiteral("insert into T_ZC_TYPE(N_TYPE_ID,N_TYPE_Z_ID,N_TYPE_F_ID,N_TYPE_CODE) values('") + q(id)
           + QStringLiteral("','") + q(id) + QStringLiteral("','") + q(parentId) + QStringLiteral("','") + q(name)
           + QStringLiteral("')");
}

QString typeRename(const QString &id, const QString &name)
{
    return QStringLiteral("update T_ZC_TYPE set N_TYPE_CODE = '") + q(name) + QStringLiteral("' where N_TYPE_ID = '")
           + q(id) + u'\'';
}

QString typeDelete(const QString &id)
{
    // Removes only the row with this id; this statement leaves its child rows untouched.
    return QStringLiteral("delete from T_ZC_TYPE where N_TYPE_ID = '") + q(id) + u'\'';
}

QString departInsert(const QString &code, const QString &name, const QString &parentCode)
{
    return QStringLiteral("insert into JCGL_BMWH(BMCODE,BMMC,PARENTCODE) values( '") + q(code)
           + QStringLiteral("', '") + q(name) + QStringLiteral("', '") + q(parentCode) + QStringLiteral("')");
}

QString departRename(const QString &code, const QString &name)
{
    return QStringLiteral("update JCGL_BMWH set BMMC = '") + q(name) + QStringLiteral("' where BMCODE = '") + q(code)
           + u'\'';
}

QString departDelete(const QString &code)
{
    return QStringLiteral("delete from JCGL_BMWH where BMCODE= '") + q(code) + u'\'';
}

QString departByName(const QString &name)
{
    // An exact match on the name; it can return several rows when names repeat.
    return QStringLiteral("select BMCODE, BMMC from JCGL_BMWH where BMMC = '") + q(name) + u'\'';
}

QString supplierList()
{
    // Only rows whose N_STATE is null, so rows marked by supplierDelete are left out.
    return QStringLiteral("select * from T_ZC_GONGYINGS where N_STATE is null ");
}

QString supplierInsert(const Supplier &s)
{
    return QStringLiteral("insert into T_ZC_GONGYINGS( N_GYS_ID, N_GYS_NAME, N_GYS_TEL, N_GYS_LX_REN, N_REMARK) values( '")
           + q(s.id) + QStringLiteral("', '") + q(s.name) + QStringLiteral("', '") + q(s.phone)
           + QStringLiteral("', '") + q(s.contact) + QStringLiteral("', '") + q(s.remark) + QStringLiteral("')");
}

QString supplierUpdate(const Supplier &s)
{
    // The id appears only in the WHERE clause and is never changed.
    return QStringLiteral("update T_ZC_GONGYINGS SET  N_GYS_NAME = '") + q(s.name) + QStringLiteral("', N_GYS_TEL = '")
           + q(s.phone) + QStringLiteral("', N_GYS_LX_REN = '") + q(s.contact) + QStringLiteral("', N_REMARK = '")
           + q(s.remark) + QStringLiteral("' WHERE N_GYS_ID = '") + q(s.id) + u'\'';
}

QString supplierDelete(const QString &id)
{
    // Marks the row instead of deleting it, so supplierList no longer returns it.
    return QStringLiteral("update T_ZC_GONGYINGS set N_STATE = '已删除' WHERE N_GYS_ID = '") + q(id) + u'\'';
}

QString dictionaryList(const QString &key)
{
    return QStringLiteral("select * from T_DIC_M where N_KEY_FK = '") + q(key) + QStringLiteral("' ");
}

QString dictionaryInsert(const QString &id, const QString &key, const QString &text)
{
    // New entries get B_SELECT '1', I_ORDEY '0' and an empty N_REMARK.
    return QStringLiteral("insert into T_DIC_M( N_DIC_MR_ID                , N_KEY_FK                   , "
                          "N_DIC_INFO                 , B_SELECT                   , I_ORDEY                    , "
                          "N_REMARK)values( '")
           + q(id) + QStringLiteral("','") + q(key) + QStringLiteral("','") + q(text) + QStringLiteral("','")
           + QStringLiteral("1") + QStringLiteral("','") + QStringLiteral("0") + QStringLiteral("','")
           + QStringLiteral("')");
}

QString dictionaryUpdate(const QString &id, const QString &text)
{
    return QStringLiteral("update T_DIC_M set N_DIC_INFO = '") + q(text) + QStringLiteral("' ")
           + QStringLiteral(" where N_DIC_MR_ID = '") + q(id) + QStringLiteral("' ");
}

QString dictionaryDelete(const QString &id)
{
    // A real delete, unlike suppliers.
    return QStringLiteral("delete from  T_DIC_M where N_DIC_MR_ID = '") + q(id) + QStringLiteral("' ");
}

} // namespace referencesql
