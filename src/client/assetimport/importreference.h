#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

class ClientDataSet;

// An asset of the register as an import compares with it: its values as
// the import would write them (per importFields() entry).
struct StoredAsset
{
    QString key;
    QString version;
    QString state;
    QString lending;
    QStringList values;
};

// The account set's names and assets, read once per check: every row of
// the file is resolved against this, not by a query of its own.
class ImportReference
{
public:
    // Reads the types, departments, dictionaries 22/23/24, suppliers,
    // contacts and the whole register. Errors reach the caller.
    void load(ClientDataSet &query);

    // The key of a top-level type, or of `name` under `parentKey`; empty when none.
    QString typeKey(const QString &parentKey, const QString &name) const;
    QString typeName(const QString &key) const { return m_typeNames.value(key); }
    // The stored spelling of a name; empty when there is none.
    QString department(const QString &name) const { return m_departments.value(name.toLower()); }
    QString dictionaryEntry(const QString &dictionary, const QString &name) const;
    QString keeper(const QString &name) const { return m_keepers.value(name.toLower()); }
    QString supplierKey(const QString &name) const { return m_suppliers.value(name.toLower()); }
    QString supplierName(const QString &key) const { return m_supplierNames.value(key); }

    QList<const StoredAsset *> assetsWithCode(const QString &code) const;
    // The card a code names: the one not deleted, else a deleted one (the
    // register query exports those too; they are never brought back as
    // new). Null when none; *live counts the cards not deleted.
    const StoredAsset *assetOfCode(const QString &code, int *live) const;

    // For the template's instructions: the valid names as they stand.
    QStringList typePaths() const;
    QStringList departmentNames() const;
    QStringList dictionaryEntries(const QString &dictionary) const;
    QStringList supplierNames() const;
    QStringList keeperNames() const;

    static constexpr const char *TopTypeParent = "0";

private:
    QHash<QString, QString> m_typeKeys;  // parent key + '\n' + lower name -> key
    QHash<QString, QString> m_typeNames; // key -> name
    QHash<QString, QString> m_typeParents;
    QStringList m_typeOrder;
    QHash<QString, QString> m_departments;
    QStringList m_departmentOrder;
    QHash<QString, QHash<QString, QString>> m_dictionaries;
    QHash<QString, QStringList> m_dictionaryOrder;
    QHash<QString, QString> m_keepers;
    QStringList m_keeperOrder;
    QHash<QString, QString> m_suppliers;
    QHash<QString, QString> m_supplierNames;
    QStringList m_supplierOrder;
    QList<StoredAsset> m_assets;
    QHash<QString, QList<int>> m_assetsByCode;
};

// The register's value of a column as the import writes it (amounts and
// whole numbers as plain digits, dates yyyy-MM-dd, text trimmed).
QString storedFieldText(int field, const QVariant &stored);
