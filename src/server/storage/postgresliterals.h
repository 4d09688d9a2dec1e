#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace storage {

// A client statement with its literals taken out as parameters, so every
// statement that differs only in its literals has the same text (one
// verdict of the guard, one prepared statement).
struct PostgresLiterals
{
    // The statement with $1, $2 ... where the literals were.
    std::string text;
    // Each parameter's value as PostgreSQL's text form.
    std::vector<std::string> values;
    // Each parameter's type oid as PostgreSQL types the literal (0: a
    // quoted string, typed by where it stands, as the literal is).
    std::vector<unsigned> types;

    // Only literals whose meaning cannot change as parameters are taken
    // out: not positions in ORDER BY or GROUP BY, not type modifiers, not
    // typed literals (date '...'), not E'...' strings. Nothing when the
    // text holds parameters or dollar quotes already, or a string continued
    // over lines.
    static std::optional<PostgresLiterals> parameterize(std::string_view sql);
};

} // namespace storage
