#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <stdexcept>

class ClientDataSet;

// State changes of assets and documents as data: a transition names the
// state its row must be in and what it becomes; apply() turns it into one
// conditional statement that must change exactly one row, or throws so the
// surrounding Transaction rolls the whole save back.
namespace lifecycle {

inline const QString AssetChangedMessage = QStringLiteral("该资产的状态已被其他用户改变，请刷新后重试！");
inline const QString DocumentChangedMessage = QStringLiteral("该单据已被其他用户修改或处理，请刷新后重试！");
inline const QString DocumentGoneMessage = QStringLiteral("该单据已不存在！");
// Cards and reference records changed or removed by another workstation.
inline const QString RecordChangedMessage = QStringLiteral("该资料已被其他用户修改，请刷新后重试！");
// The same rows when another workstation removed them.
inline const QString RecordDeletedMessage = QStringLiteral("该资料已被其他用户删除！");
inline const QString DocumentDeletedMessage = QStringLiteral("该单据已被其他用户删除！");

// Every account-set table's row version: each write of a row adds one, and
// a modify or delete names the version its screen loaded.
inline const QString VersionColumn = QStringLiteral("I_VERSION");

// A conditional statement found its row in another state (or gone). what()
// is the message the user sees.
class StaleState : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

using Assignments = QList<QPair<QString, QString>>; // column, value (escaped when applied)

// Which rows of a table a transition may touch.
struct Guard
{
    QString stateColumn;     // empty: no state condition
    QStringList states;      // the state column must hold one of these ("" also matches NULL)
    QString lendingColumn;   // for assets: N_JIECHU must equal `lending` when set
    QString lending;
};

struct Transition
{
    QString table;
    QString keyColumn;
    Guard guard;
    Assignments becomes;
    QString message; // shown when the row is not as the guard expects
};

// The asset side of every document: T_ENTERPRISE by N_ID.
Guard availableAsset();
Guard assetIn(const QString &state);
Guard assetInAny(const QStringList &states);
Transition assetTransition(const Guard &guard, const Assignments &becomes);

// A document row keyed by `keyColumn`, whose `stateColumn` must hold one of `states`.
Transition documentTransition(const QString &table, const QString &keyColumn, const QString &stateColumn,
                              const QStringList &states, const Assignments &becomes = {});

// The statement for the row `key`, with `extra` assigned beside the
// transition's own changes.
QString statement(const Transition &transition, const QString &key, const Assignments &extra = {});

// Runs the statement; throws StaleState with the transition's message
// unless exactly one row changed.
void apply(ClientDataSet &dataSet, const Transition &transition, const QString &key, const Assignments &extra = {});

// Runs any statement that must change exactly one row.
void expectOneRow(ClientDataSet &dataSet, const QString &sql, const QString &message);

// What to say when a row a screen loaded was removed meanwhile, beside
// `changedMessage` for one that was changed.
QString deletedMessage(const QString &changedMessage);

// " and column = 'loaded'" (empty text also matches NULL): a modify or
// delete names the values its screen loaded where a table has no version.
QString loadedValueCondition(const QString &column, const QString &loaded);

// Runs `sql`, a modify or delete of row `key` that names the row as its
// screen loaded it, which must change exactly one row. Otherwise throws
// StaleState: deletedMessage() when the key is gone, else `changedMessage`.
void expectLoadedRow(ClientDataSet &dataSet, const QString &sql, const QString &table, const QString &keyColumn,
                     const QString &key, const QString &changedMessage);

// The row of a table as a screen loaded it: its key and its row version.
struct LoadedRow
{
    QString table;
    QString keyColumn;
    QString key;
    QString version; // empty: nothing loaded (a new row)
    QString message = DocumentChangedMessage;

    bool isLoaded() const { return !key.isEmpty() && !version.isEmpty(); }
};

// The loaded row of `dataSet`'s current row (its key column and version).
LoadedRow loadedRow(const ClientDataSet &dataSet, const QString &table, const QString &keyColumn,
                    const QString &message = DocumentChangedMessage);

// " and I_VERSION = v" for the row as loaded: appended to the row's own
// update or delete. Its update also sets versionStep().
QString versionCondition(const LoadedRow &row);
// "I_VERSION = I_VERSION + 1": every write of a row carries it.
QString versionStep();

// Takes the loaded row for this transaction: its version moves on, or
// StaleState when another workstation changed (the row's message) or
// removed it (deletedMessage) since it was loaded. The writes that follow in the same
// transaction then work on the row as the screen showed it, since
// writers queue ("BeginTrans" takes the write lock).
void claim(ClientDataSet &dataSet, const LoadedRow &row);

} // namespace lifecycle
