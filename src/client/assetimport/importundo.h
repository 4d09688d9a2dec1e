#pragma once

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
// card was changed since. Writes one log row after the commit.
UndoOutcome undoLastImport();
