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

} // namespace lifecycle
