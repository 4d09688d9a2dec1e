#pragma once

#include <QString>

#include "lifecycle.h"

// Where a request kind keeps its verdict: the table, its key, the state
// column and the approver's name and reply. A request is changed only while
// it is pending, so every modify, delete and verdict names that state.
struct ApprovalTable
{
    QString table;
    QString keyColumn;
    QString stateColumn;
    QString approverColumn;
    QString replyColumn;

    // The pending row becomes `becomes` (nothing: only counted).
    lifecycle::Transition pending(const lifecycle::Assignments &becomes = {}) const;
    // The pending row gets its verdict, approver and reply.
    lifecycle::Transition verdict(const QString &state, const QString &approver, const QString &reply) const;
    // Removes the row only while it is pending; must change one row.
    QString deletePendingSql(const QString &key) const;
    // " where <table>.<state> = '审核中' ": the rows an approval screen lists.
    QString pendingCondition() const;
};
