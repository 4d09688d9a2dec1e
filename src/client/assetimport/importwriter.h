#pragma once

#include <functional>

#include "importplan.h"

struct ImportSheet;

// What a finished import did.
struct ImportOutcome
{
    int added = 0;
    int updated = 0;
};

// Writes a checked file in one transaction: the check is made again
// inside it, on the set as it stands once this workstation holds the write
// lock, and the import is refused (lifecycle::StaleState, with the message)
// when its result differs from the dry run the user saw, so two
// workstations importing the same codes never both add them. Error rows are
// left out only with `skipErrors`. Records the batch for undo and writes
// one log row after the commit. `progress` hears (done, total) rows.
ImportOutcome writeImport(const ImportSheet &sheet, const ImportPlan &checked, const ImportOptions &options,
                          bool skipErrors, const std::function<void(int, int)> &progress = {});

inline const QString ImportTable = QStringLiteral("T_ZC_DR");
