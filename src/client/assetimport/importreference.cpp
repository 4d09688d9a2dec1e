/*
 * Loads the account set's reference names and the whole asset register into memory once, so each
 * import row is resolved by hash lookups instead of queries. load() clears everything, then runs
 * one query per table and fills case-insensitive maps (lower-cased name to stored spelling or key)
 * beside ordered lists that keep the first spelling seen. Each card's values go through
 * storedFieldText so they compare as plain strings with the file's cells, and cards are indexed by
 * lower-cased code. The lookup methods only read these maps, and the list methods feed the
 * template's instructions.
 */
#include "importreference.h"

#include <QDate>

#include "amount.h"
#include "assetstates.h"
#include "clientdataset.h"
#include "datetext.h"
#include "importcell.h"
#include "importfields.h"
#include "sqlroutines.h"

namespace {

// Type names are unique only under one parent, so the key joins the parent key and the trimmed,
// lower-cased name with a newline: parent "5" and name " Desk " give "5\ndesk".
QString typeIndexKey(const QString &parentKey, const QString &name)
{
    return parentKey + u'\n' + name.trimmed().toLower();
}

// Keeps the first spelling of each name regardless of case: "Office" followed by "office" stores
// only "Office" in both the map and the list. Blank names are dropped.
void remember(QHash<QString, QString> &names, QStringList &order, const QString &name)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty() || names.contains(trimmed.toLower()))
        return;
    names.insert(trimmed.toLower(), trimmed);
    order << trimmed;
}

// N_ID, N_STATE, N_JIECHU and I_VERSION come first so load() can read them at positions 0 to 3.
// Each field column is then appended once, and any column already listed is skipped.
QString assetColumns()
{
    QStringList columns{QStringLiteral("N_ID"), QStringLiteral("N_STATE"), QStringLiteral("N_JIECHU"),
                        QStringLiteral("I_VERSION")};
    for (const ImportField &field : importFields()) {
        if (!columns.contains(field.column))
            columns << field.column;
    }
    return columns.join(QStringLiteral(", "));
}

} // namespace

// Normalises a stored value to the text the import would write, so a cell and the register compare
// as equal strings. Amounts go through amount::sqlNumber with null as 0. Whole numbers truncate,
// so 12.9 gives "12". Dates accept a date type or parseable text and fall back to the trimmed
// text.
QString storedFieldText(int field, const QVariant &stored)
{
    switch (importFields().at(field).kind) {
    case FieldKind::Amount:
        return amount::sqlNumber(amount::storedValue(stored).value_or(0));
    case FieldKind::Whole:
        return QString::number(stored.isNull() ? 0 : qint64(stored.toDouble()));
    case FieldKind::Date: {
        if (stored.isNull())
            return {};
        if (stored.typeId() == QMetaType::QDate || stored.typeId() == QMetaType::QDateTime)
            return datetext::date(stored.toDate());
        const QDate day = importcell::date(stored.toString());
        return day.isValid() ? datetext::date(day) : stored.toString().trimmed();
    }
    default:
        return stored.toString().trimmed();
    }
}

// Resetting *this first means a second load() never mixes the old rows with the new ones.
void ImportReference::load(ClientDataSet &query)
{
    *this = ImportReference();
    OpenSql(query, QStringLiteral("select N_TYPE_Z_ID, N_TYPE_F_ID, N_TYPE_CODE from T_ZC_TYPE order by N_TYPE_Z_ID"));
    for (const QVariantList &row : query.toResultSet().rows) {
        const QString key = row.value(0).toString();
        // The same name under two parents gives two index entries. A name repeated under one
        // parent keeps the later key, because QHash::insert replaces.
        m_typeKeys.insert(typeIndexKey(row.value(1).toString(), row.value(2).toString()), key);
        m_typeNames.insert(key, row.value(2).toString().trimmed());
        m_typeParents.insert(key, row.value(1).toString());
        m_typeOrder << key;
    }
    OpenSql(query, QStringLiteral("select BMMC from JCGL_BMWH order by BMCODE"));
    for (const QVariantList &row : query.toResultSet().rows)
        remember(m_departments, m_departmentOrder, row.value(0).toString());
    // Each dictionary gets its own map and order list, which operator[] creates on first use.
    OpenSql(query, QStringLiteral("select N_KEY_FK, N_DIC_INFO from T_DIC_M where N_KEY_FK in ('22','23','24') "
                                  "order by N_KEY_FK, N_DIC_MR_ID"));
    for (const QVariantList &row : query.toResultSet().rows) {
        const QString dictionary = row.value(0).toString();
        remember(m_dictionaries[dictionary], m_dictionaryOrder[dictionary], row.value(1).toString());
    }
    // Keepers are kept only by spelling; no key is stored for them.
    OpenSql(query, QStringLiteral("select DISTINCT MC from DN"));
    for (const QVariantList &row : query.toResultSet().rows)
        remember(m_keepers, m_keeperOrder, row.value(0).toString());
    OpenSql(query, QStringLiteral("select N_GYS_ID, N_GYS_NAME, N_STATE from T_ZC_GONGYINGS order by N_GYS_ID"));
    for (const QVariantList &row : query.toResultSet().rows) {
        const QString key = row.value(0).toString();
        const QString name = row.value(1).toString().trimmed();
        // Every supplier's name is kept by key so supplierName() can still show it. A supplier
        // with a non-blank N_STATE, a blank name or a name already taken is left out of the
        // choosable map, so the lowest key wins a shared name.
        m_supplierNames.insert(key, name);
        if (!row.value(2).toString().trimmed().isEmpty() || name.isEmpty() || m_suppliers.contains(name.toLower()))
            continue; // deleted suppliers are shown, never chosen
        m_suppliers.insert(name.toLower(), key);
        m_supplierOrder << name;
    }

    OpenSql(query, QStringLiteral("select ") + assetColumns() + QStringLiteral(" from T_ENTERPRISE"));
    const QList<ImportField> &fields = importFields();
    // Maps each field to its position in the result by column name, because assetColumns() drops
    // duplicates and puts the four fixed columns first.
    QList<int> fieldColumns;
    for (const ImportField &field : fields)
        fieldColumns << query.fieldIndex(field.column);
    const ResultSet result = query.toResultSet();
    m_assets.reserve(result.rows.size());
    for (const QVariantList &row : result.rows) {
        // Result positions follow assetColumns(): 0 key, 1 state, 2 lending, 3 version.
        // StoredAsset lists them as key, version, state, lending.
        StoredAsset asset{row.value(0).toString(), row.value(3).toString(), row.value(1).toString().trimmed(),
                          row.value(2).toString().trimmed(), {}};
        for (int field = 0; field < fields.size(); ++field)
            asset.values << storedFieldText(field, row.value(fieldColumns[field]));
        // Several cards can share a code, for example a deleted one and a live one, so the index
        // keeps a list of positions. Codes are lower-cased so lookups ignore case.
        const QString code = asset.values.value(importFieldOfColumn(QStringLiteral("N_M_ID"))).toLower();
        // The size is taken before the append, so it equals the new card's position.
        m_assetsByCode[code] << int(m_assets.size());
        m_assets << std::move(asset);
    }
    query.close();
}

QString ImportReference::typeKey(const QString &parentKey, const QString &name) const
{
    return m_typeKeys.value(typeIndexKey(parentKey, name));
}

QString ImportReference::dictionaryEntry(const QString &dictionary, const QString &name) const
{
    return m_dictionaries.value(dictionary).value(name.toLower());
}

QList<const StoredAsset *> ImportReference::assetsWithCode(const QString &code) const
{
    QList<const StoredAsset *> found;
    // The pointers point into m_assets and stay valid until the next load() replaces it.
    for (int index : m_assetsByCode.value(code.toLower()))
        found << &m_assets.at(index);
    return found;
}

// Live cards win over deleted ones, and within each group the first in register order is used. For
// cards deleted, live, live, the first live card is returned with *live = 2. live is written
// unconditionally, so it must not be null.
const StoredAsset *ImportReference::assetOfCode(const QString &code, int *live) const
{
    const StoredAsset *deleted = nullptr;
    const StoredAsset *found = nullptr;
    *live = 0;
    for (const StoredAsset *asset : assetsWithCode(code)) {
        if (asset->state == assetstate::Deleted) {
            if (!deleted)
                deleted = asset;
        } else {
            ++*live;
            if (!found)
                found = asset;
        }
    }
    return found ? found : deleted;
}

QStringList ImportReference::typePaths() const
{
    QStringList paths;
    for (const QString &key : m_typeOrder) {
        QStringList names{m_typeNames.value(key)};
        QString parent = m_typeParents.value(key);
        // Walks up at most three parents. It stops at the top marker or at a parent that was not
        // loaded, so a loop in the parent links cannot run forever. A > B > C gives "A / B / C".
        for (int depth = 0; parent != QLatin1String(TopTypeParent) && m_typeNames.contains(parent) && depth < 3; ++depth) {
            names.prepend(m_typeNames.value(parent));
            parent = m_typeParents.value(parent);
        }
        paths << names.join(QStringLiteral(" / "));
    }
    // Sorted as text for display, not in key order.
    paths.sort();
    return paths;
}

QStringList ImportReference::departmentNames() const
{
    return m_departmentOrder;
}

QStringList ImportReference::dictionaryEntries(const QString &dictionary) const
{
    return m_dictionaryOrder.value(dictionary);
}

QStringList ImportReference::supplierNames() const
{
    return m_supplierOrder;
}

QStringList ImportReference::keeperNames() const
{
    return m_keeperOrder;
}
