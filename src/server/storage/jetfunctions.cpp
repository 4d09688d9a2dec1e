/*
 * Registers jet::dateDiff with SQLite as datediff(interval, from, to), so client SQL that calls it
 * runs there. The arguments are read as UTF-8 text, and an unknown interval or an unparsable date
 * gives SQL NULL.
 */
#include "jetfunctions.h"

#include <sqlite3.h>

#include <string_view>

#include "jetdialect.h"

namespace storage {

namespace {

std::string_view textArgument(sqlite3_value *value)
{
    // The text is fetched before its byte count, so the count is that of the UTF-8 form.
    const auto *text = reinterpret_cast<const char *>(sqlite3_value_text(value));
    return {text ? text : "", size_t(sqlite3_value_bytes(value))};
}

// datediff(interval, from, to); NULL in, NULL out.
void dateDiffFunction(sqlite3_context *context, int, sqlite3_value **args)
{
    for (int i = 0; i < 3; ++i) {
        if (sqlite3_value_type(args[i]) == SQLITE_NULL) {
            sqlite3_result_null(context);
            return;
        }
    }
    const std::string interval(textArgument(args[0]));
    const std::string from(textArgument(args[1]));
    const std::string to(textArgument(args[2]));
    const std::optional<long long> difference = jet::dateDiff(interval, from, to);
    if (difference)
        sqlite3_result_int64(context, *difference);
    else
        sqlite3_result_null(context);
}

} // namespace

void registerJetFunctions(sqlite3 *db)
{
    sqlite3_create_function_v2(db, "datediff", 3, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                               &dateDiffFunction, nullptr, nullptr, nullptr);
}

} // namespace storage
