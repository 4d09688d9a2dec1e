/*
 * Builds the statements an approval screen needs for one request table. Each statement is limited
 * to rows in the pending state: the pending-state transition, the verdict, the delete and the list
 * condition.
 */
#include "approvaltable.h"

#include "assetstates.h"
#include "sqltext.h"

lifecycle::Transition ApprovalTable::pending(const lifecycle::Assignments &becomes) const
{
    // The transition starts only from the pending state and finds the row by keyColumn.
    return lifecycle::documentTransition(table, keyColumn, stateColumn, {requeststate::Pending}, becomes);
}

lifecycle::Transition ApprovalTable::verdict(const QString &state, const QString &approver, const QString &reply) const
{
    // The state, the approver and the reply are set together in one transition from the pending
    // state.
    return pending({{stateColumn, state}, {approverColumn, approver}, {replyColumn, reply}});
}

QString ApprovalTable::deletePendingSql(const QString &key) const
{
    // Only the key is escaped. The table and column names are inserted as they are held.
    return QStringLiteral("delete from ") + table + QStringLiteral(" where ") + keyColumn + QStringLiteral(" = '")
           + sqlEscape(key) + QStringLiteral("' and ") + stateColumn + QStringLiteral(" = '") + requeststate::Pending
           + u'\'';
}

QString ApprovalTable::pendingCondition() const
{
    // The state column is qualified with the table name. The trailing space lets the caller append
    // further conditions directly.
    return QStringLiteral(" where ") + table + u'.' + stateColumn + QStringLiteral(" = '") + requeststate::Pending
           + QStringLiteral("' ");
}
