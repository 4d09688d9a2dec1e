#include "initialisationplan.h"

#include "assetstates.h"
#include "sqltext.h"

namespace {

QString deleteFrom(const QString &table)
{
    return QStringLiteral("delete from ") + table;
}

QString dictionaryKind(const char *kind)
{
    return QStringLiteral("delete from T_DIC_M WHERE N_KEY_FK = '%1' ").arg(QLatin1String(kind));
}

QString inList(const QStringList &values)
{
    QStringList quoted;
    for (const QString &value : values)
        quoted << u'\'' + sqlEscape(value) + u'\'';
    return u'(' + quoted.join(u',') + u')';
}

} // namespace

const QStringList &InitialisationPlan::documentTables()
{
    static const QStringList tables = {
        QStringLiteral("T_ZC_BFSQ"), QStringLiteral("T_ZC_BY"), QStringLiteral("T_ZC_FS"),
        QStringLiteral("T_ZC_HZ"), QStringLiteral("T_ZC_JC"), QStringLiteral("T_ZC_JX"),
        QStringLiteral("T_ZC_PD"), QStringLiteral("T_ZC_PD_DATA"), QStringLiteral("T_ZC_SG"),
        QStringLiteral("T_ZC_SQXL"), QStringLiteral("T_ZC_ZHEJIOU"), QStringLiteral("T_ZC_ZYSQ"),
        QStringLiteral("T_ZC_ZJ_MONTH"), QStringLiteral("T_ZC_ZJ_RUN"), QStringLiteral("T_ZC_ZJ_CLOSE"),
        QStringLiteral("T_ZC_DR"), // the last import: nothing of it is left to undo
    };
    return tables;
}

QStringList InitialisationPlan::emptiedTables() const
{
    QStringList tables;
    if (types)
        tables << QStringLiteral("T_ZC_TYPE");
    if (departments)
        tables << QStringLiteral("JCGL_BMWH");
    // The three kinds share one counter: it restarts only when all go.
    if (locations && sources && uses)
        tables << QStringLiteral("T_DIC_M");
    if (suppliers)
        tables << QStringLiteral("T_ZC_GONGYINGS");
    if (archive)
        tables << QStringLiteral("DN");
    tables << documentTables();
    if (all)
        tables << QStringLiteral("T_ENTERPRISE");
    return tables;
}

QList<QStringList> InitialisationPlan::steps() const
{
    QList<QStringList> result;
    const auto step = [&result](bool ticked, const QStringList &statements) {
        result << (ticked ? statements : QStringList());
    };
    step(types, {deleteFrom(QStringLiteral("T_ZC_TYPE"))});
    step(departments, {deleteFrom(QStringLiteral("JCGL_BMWH"))});
    step(locations, {dictionaryKind("22")});
    step(sources, {dictionaryKind("23")});
    step(uses, {dictionaryKind("24")});
    step(suppliers, {deleteFrom(QStringLiteral("T_ZC_GONGYINGS"))});
    step(archive, {QStringLiteral("update DNLB set DNLBMC = '' "), deleteFrom(QStringLiteral("DN"))});
    // Only the counters of emptied tables restart; a kept table's counter
    // must go on past its existing keys.
    step(true, {QStringLiteral("delete from DH where tableName in ") + inList(emptiedTables())});
    for (const QString &table : documentTables())
        step(true, {deleteFrom(table)});
    if (all) {
        step(true, {deleteFrom(QStringLiteral("T_ENTERPRISE"))});
    } else {
        // Every document is gone, so no asset may stay lent or in a state
        // that only such a document could end.
        step(true, {QStringLiteral("update T_ENTERPRISE set N_JIECHU = '") + assetstate::NotLent
                        + QStringLiteral("' where N_JIECHU <> '") + assetstate::NotLent + u'\'',
                    QStringLiteral("update T_ENTERPRISE set N_STATE = '") + assetstate::Unused
                        + QStringLiteral("' where N_STATE in ('") + assetstate::Transitional.join(QStringLiteral("','"))
                        + QStringLiteral("')")});
    }
    return result;
}
