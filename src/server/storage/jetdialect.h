#pragma once

#include <optional>
#include <string>
#include <string_view>

// The clients speak the Jet/Access SQL dialect; these helpers let the server
// run that text on SQLite.
namespace jet {

// Rewrites Jet-dialect SQL into SQLite SQL: "TOP n" becomes a trailing
// "LIMIT n" of the same select level, "delete * from" loses its "*", and the
// keywords true/false become 1/0. Everything else, including the contents of
// literals and quoted identifiers, is copied byte for byte.
std::string translate(std::string_view sql);

// The same rewrites for PostgreSQL, where also bracketed and double-quoted
// names become lower-case quoted names (the tables are made with unquoted,
// so lower-case, names), "collate nocase" goes (citext compares so) and
// `:parameter` becomes $1.
std::string translateForPostgres(std::string_view sql, std::string_view parameter);

// Jet's datediff('d', from, to): number of day boundaries crossed from `from`
// to `to` (negative when `to` is earlier). Accepts "yyyy-mm-dd",
// "yyyy-mm-dd hh:mm:ss", "yyyy/m/d" (and "yyyy/m/d h:mm:ss"), "yyyy-m-d";
// std::nullopt when either is not such a date.
std::optional<long long> dayDiff(std::string_view from, std::string_view to);

// Jet's datediff(interval, from, to) for the interval codes "yyyy" (years),
// "q" (quarters), "m" (months), "d"/"y" (days), "h", "n", "s" (hours, minutes,
// seconds). Like Jet it counts boundaries crossed, so a year from 12-31 to
// 01-01 is 1. std::nullopt for an unknown interval or an unparsable date.
std::optional<long long> dateDiff(std::string_view interval, std::string_view from,
                                  std::string_view to);

} // namespace jet
