/*
 * Builds and runs conditional SQL updates that check a row's state or version. `statement` turns a
 * `Transition` into an update keyed by one row, with the guard's state and lending conditions in
 * the where clause. `apply` runs it through `expectOneRow`, which throws `StaleState` unless
 * exactly one row changed. For rows a screen loaded, `loadedRow` captures the key and `I_VERSION`,
 * and `claim` moves the version on only where it still matches. When such an update misses,
 * `expectLoadedRow` counts the key on a separate dataset to choose the deleted or the changed
 * message.
 */
#include "lifecycle.h"

#include "amount.h"
#include "assetstates.h"
#include "clientdataset.h"
#include "sqlroutines.h"
#include "tfrmdatamodule.h"

namespace lifecycle {

namespace {

// Empty states become "is null or = ''" alternatives; one other value uses "=", several use "in".
// States {"", "A"} give " and (N_STATE is null or N_STATE = '' or N_STATE = quoted A)".
QString stateCondition(const Guard &guard)
{
    if (guard.stateColumn.isEmpty())
        return {};
    QStringList alternatives;
    QStringList values;
    for (const QString &state : guard.states) {
        if (state.isEmpty())
            alternatives << guard.stateColumn + QStringLiteral(" is null") << guard.stateColumn + QStringLiteral(" = ''");
        else
            values << sqlQuoted(state);
    }
    if (values.size() == 1)
        alternatives << guard.stateColumn + QStringLiteral(" = ") + values.first();
    else if (!values.isEmpty())
        alternatives << guard.stateColumn + QStringLiteral(" in (") + values.join(u',') + u')';
    // A state column with no states matches no row, so the update changes nothing and
    // `expectOneRow` throws.
    if (alternatives.isEmpty())
        return QStringLiteral(" and 1 = 0");
    if (alternatives.size() == 1)
        return QStringLiteral(" and ") + alternatives.first();
    return QStringLiteral(" and (") + alternatives.join(QStringLiteral(" or ")) + u')';
}

} // namespace

Guard availableAsset()
{
    // The asset must hold the available state and the not-lent value in `N_JIECHU`.
    return {QStringLiteral("N_STATE"), assetstate::Available, QStringLiteral("N_JIECHU"), assetstate::NotLent};
}

Guard assetIn(const QString &state)
{
    return assetInAny({state});
}

Guard assetInAny(const QStringList &states)
{
    // No lending column, so only the state is checked.
    return {QStringLiteral("N_STATE"), states, {}, {}};
}

Transition assetTransition(const Guard &guard, const Assignments &becomes)
{
    return {QStringLiteral("T_ENTERPRISE"), QStringLiteral("N_ID"), guard, becomes, AssetChangedMessage};
}

Transition documentTransition(const QString &table, const QString &keyColumn, const QString &stateColumn,
                              const QStringList &states, const Assignments &becomes)
{
    return {table, keyColumn, {stateColumn, states, {}, {}}, becomes, DocumentChangedMessage};
}

QString statement(const Transition &transition, const QString &key, const Assignments &extra)
{
    QStringList assignments;
    // The transition's own changes come first, then `extra`; each value is formatted for its
    // column by `amount::sqlLiteral`.
    for (const auto &[column, value] : transition.becomes + extra)
        assignments << column + QStringLiteral(" = ") + amount::sqlLiteral(column, value);
    // Every write moves the row's version on, so a screen that loaded the
    // row before cannot write over it.
    assignments << versionStep();
    QString sql = QStringLiteral("update ") + transition.table + QStringLiteral(" set ") + assignments.join(QStringLiteral(", "))
                  + QStringLiteral(" where ") + transition.keyColumn + QStringLiteral(" = ") + sqlQuoted(key)
                  + stateCondition(transition.guard);
    // Appended after the state condition, so both must hold.
    if (!transition.guard.lendingColumn.isEmpty())
        sql += QStringLiteral(" and ") + transition.guard.lendingColumn + QStringLiteral(" = ") + sqlQuoted(transition.guard.lending);
    return sql;
}

void apply(ClientDataSet &dataSet, const Transition &transition, const QString &key, const Assignments &extra)
{
    expectOneRow(dataSet, statement(transition, key, extra), transition.message);
}

void expectOneRow(ClientDataSet &dataSet, const QString &sql, const QString &message)
{
    // Zero rows (key missing or guard failed) and more than one row both throw.
    if (ExecSql(dataSet, sql) != 1)
        throw StaleState(message.toStdString());
}

QString deletedMessage(const QString &changedMessage)
{
    // Any message other than `RecordChangedMessage` maps to the document-deleted message.
    return changedMessage == RecordChangedMessage ? RecordDeletedMessage : DocumentDeletedMessage;
}

QString loadedValueCondition(const QString &column, const QString &loaded)
{
    // Empty text also matches NULL, as in the guard's state condition.
    if (loaded.isEmpty())
        return QStringLiteral(" and (") + column + QStringLiteral(" is null or ") + column + QStringLiteral(" = '')");
    return QStringLiteral(" and ") + column + QStringLiteral(" = ") + sqlQuoted(loaded);
}

void expectLoadedRow(ClientDataSet &dataSet, const QString &sql, const QString &table, const QString &keyColumn,
                     const QString &key, const QString &changedMessage)
{
    if (ExecSql(dataSet, sql) == 1)
        return;
    // Cards and suppliers are deleted by marking them; they count as gone.
    const bool marksDeleted = table.compare(QStringLiteral("T_ENTERPRISE"), Qt::CaseInsensitive) == 0
                              || table.compare(QStringLiteral("T_ZC_GONGYINGS"), Qt::CaseInsensitive) == 0;
    // Asked on a dataset of its own (the caller's may still be in use): the
    // row's removal by another workstation is committed, any connection
    // to the set sees it.
    ClientDataSet still(&dataModule().SocketConnection1, dataSet.providerName());
    // Counts the rows with this key. For the two mark-deleted tables, rows whose `N_STATE` is the
    // deleted state are not counted.
    OpenSql(still, QStringLiteral("select count(*) as n from ") + table + QStringLiteral(" where ") + keyColumn
                       + QStringLiteral(" = ") + sqlQuoted(key)
                       + (marksDeleted ? QStringLiteral(" and (N_STATE is null or N_STATE <> ") + sqlQuoted(assetstate::Deleted)
                                             + u')'
                                       : QString()));
    // A count of 0 gives the deleted message; otherwise the row exists but changed, and the
    // caller's message is used.
    throw StaleState((still.integer(QStringLiteral("n")) == 0 ? deletedMessage(changedMessage) : changedMessage).toStdString());
}

LoadedRow loadedRow(const ClientDataSet &dataSet, const QString &table, const QString &keyColumn, const QString &message)
{
    // An empty dataset gives an unloaded row, which `claim` refuses.
    if (dataSet.isEmpty())
        return {table, keyColumn, {}, {}, message};
    const QVariant version = dataSet.value(VersionColumn);
    // The version is kept as integer text because `versionCondition` inserts it unquoted; a NULL
    // version leaves it empty, so the row counts as unloaded.
    return {table, keyColumn, dataSet.text(keyColumn),
            version.isNull() ? QString() : QString::number(version.toLongLong()), message};
}

QString versionCondition(const LoadedRow &row)
{
    return QStringLiteral(" and ") + VersionColumn + QStringLiteral(" = ") + row.version;
}

QString versionStep()
{
    return VersionColumn + QStringLiteral(" = ") + VersionColumn + QStringLiteral(" + 1");
}

void claim(ClientDataSet &dataSet, const LoadedRow &row)
{
    // A screen that shows a row always loads its version; without one the
    // row cannot be checked, and is not written.
    if (!row.isLoaded())
        throw StaleState(row.message.toStdString());
    // Loaded version 7 becomes 8 only where the row still holds 7; any other version, or a missing
    // row, makes `expectLoadedRow` throw.
    expectLoadedRow(dataSet,
                    QStringLiteral("update ") + row.table + QStringLiteral(" set ") + versionStep() + QStringLiteral(" where ")
                        + row.keyColumn + QStringLiteral(" = ") + sqlQuoted(row.key) + versionCondition(row),
                    row.table, row.keyColumn, row.key, row.message);
}

} // namespace lifecycle
