#pragma once

#include <QString>

// The last import of the account set, as an undo would find it.
struct LastImport
{
    QString batch; // empty: nothing to undo
    QString user;
    QString date;
    int added = 0;
    int updated = 0;
};

// What undoing an import did.
struct UndoOutcome
{
    int removed = 0;  // cards the import had added
    int restored = 0; // cards given their previous values back
};

// Undoes the last import of the account set in one transaction: its new
// cards (and the reference rows it created, unless something uses them
// now) are removed, the cards it updated get their previous values and
// schedules back. Refused (lifecycle::StaleState with the reason, nothing
// written) when there is nothing to undo, a new card has a document, or a
// card was changed since, or the last import is no longer `batch` (the one
// the user was asked about). Writes one log row after the commit.
UndoOutcome undoLastImport(const QString &batch);

LastImport lastImport();
