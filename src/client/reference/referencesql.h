#pragma once

#include <QString>

struct TreeTable;

// The statements of the reference-data screens. Every value is escaped
// here, so the screens pass texts as typed.
namespace referencesql {

// One level of a tree: the children of `parentKey`, in key order.
QString treeLevel(const TreeTable &table, const QString &parentKey);

QString typeInsert(const QString &id, const QString &parentId, const QString &name);
QString typeRename(const QString &id, const QString &name);
QString typeDelete(const QString &id);

QString departInsert(const QString &code, const QString &name, const QString &parentCode);
QString departRename(const QString &code, const QString &name);
QString departDelete(const QString &code);
QString departByName(const QString &name);

QString supplierList();
struct Supplier
{
    QString id;
    QString name;
    QString phone;
    QString contact;
    QString remark;
};
QString supplierInsert(const Supplier &supplier);
QString supplierUpdate(const Supplier &supplier);
QString supplierDelete(const QString &id);

QString dictionaryList(const QString &key);
QString dictionaryInsert(const QString &id, const QString &key, const QString &text);
QString dictionaryUpdate(const QString &id, const QString &text);
QString dictionaryDelete(const QString &id);

} // namespace referencesql
