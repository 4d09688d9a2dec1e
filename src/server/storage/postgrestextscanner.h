#pragma once

#include <cstddef>
#include <string_view>

namespace storage {

// What PostgreSQL's lexer takes as no code at all (blanks and comments, the
// inside of a quoted run: a literal or a quoted name), and its letters.
class PostgresTextScanner
{
public:
    explicit PostgresTextScanner(std::string_view sql) : m_sql(sql) {}

    static bool isDigit(char c) { return c >= '0' && c <= '9'; }
    // Bytes >= 0x80 belong to UTF-8 sequences, which PostgreSQL takes as letters.
    static bool isIdentifierStart(char c)
    {
        const auto u = static_cast<unsigned char>(c);
        return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || u == '_' || u >= 0x80;
    }
    static bool isIdentifierChar(char c) { return isIdentifierStart(c) || isDigit(c) || c == '$'; }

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
