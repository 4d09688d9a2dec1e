#pragma once

struct sqlite3;

namespace storage {

// Registers the Jet functions that client SQL uses (datediff, ...).
void registerJetFunctions(sqlite3 *db);

} // namespace storage
