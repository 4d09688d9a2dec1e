#pragma once

#include <cstddef>
#include <string_view>

namespace storage {

// What PostgreSQL's lexer takes as no code at all: blanks and comments, and
// the inside of a quoted run (a literal or a quoted name).
class PostgresTextScanner
{
public:
    explicit PostgresTextScanner(std::string_view sql) : m_sql(sql) {}

    // The first position from `at` that is neither blank nor inside a
    // comment; the text's size when nothing else follows.
    std::size_t skipBlanks(std::size_t at) const;

    // Past the quoted run opening at `open`; a doubled quote stays inside,
    // and with `backslashes` (E'...') a backslash takes the next character
    // with it. npos when the run is never closed.
    std::size_t quotedEnd(std::size_t open, char quote, bool backslashes) const;

private:
    // Past the block comment opening at `at`: PostgreSQL's nest.
    std::size_t blockCommentEnd(std::size_t at) const;

    std::string_view m_sql;
};

} // namespace storage
