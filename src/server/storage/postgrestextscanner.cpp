/*
 * Finds where the blanks, comments and quoted runs of a PostgreSQL text end, reading a string_view
 * it does not own, so a caller can step over what holds no code. skipBlanks handles any mix of
 * whitespace, line comments and nested block comments. quotedEnd leaves the choice of quote
 * character and backslash mode to the caller.
 */
#include "postgrestextscanner.h"

namespace storage {

std::size_t PostgresTextScanner::skipBlanks(std::size_t at) const
{
    while (at < m_sql.size()) {
        const char c = m_sql[at];
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v') {
            ++at;
        } else if (m_sql.compare(at, 2, "--") == 0) {
            // A line comment stops at its newline, which the next pass then skips as a blank. With
            // no newline, it runs to the end of the text.
            const std::size_t end = m_sql.find('\n', at);
            at = end == std::string_view::npos ? m_sql.size() : end;
        } else if (m_sql.compare(at, 2, "/*") == 0) {
            at = blockCommentEnd(at);
        } else {
            break;
        }
    }
    return at;
}

std::size_t PostgresTextScanner::quotedEnd(std::size_t open, char quote, bool backslashes) const
{
    std::size_t i = open + 1;
    while (i < m_sql.size()) {
        if (backslashes && m_sql[i] == '\\') {
            i += 2;
        } else if (m_sql[i] == quote) {
            if (i + 1 < m_sql.size() && m_sql[i + 1] == quote)
                i += 2;
            else
                return i + 1;
        } else {
            ++i;
        }
    }
    return std::string_view::npos;
}

std::size_t PostgresTextScanner::blockCommentEnd(std::size_t at) const
{
    std::size_t depth = 0;
    while (at < m_sql.size()) {
        if (m_sql.compare(at, 2, "/*") == 0) {
            ++depth;
            at += 2;
        } else if (m_sql.compare(at, 2, "*/") == 0) {
            at += 2;
            if (--depth == 0)
                return at;
        } else {
            ++at;
        }
    }
    return at;
}

} // namespace storage
