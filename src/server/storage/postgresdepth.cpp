#include "postgresdepth.h"

#include <algorithm>
#include <string>
#include <vector>

#include "postgrestextscanner.h"

namespace storage {

namespace {

using Text = PostgresTextScanner;

char lower(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

bool isWord(std::string_view text, std::string_view word)
{
    return text.size() == word.size()
           && std::equal(text.begin(), text.end(), word.begin(), [](char a, char b) { return lower(a) == b; });
}

enum class Kind { Open, Close, Separator, Chain, Other };

// PostgreSQL's lexer as far as the depth needs it: what is a literal, a
// quoted name or a comment (never code), and which words separate list items.
class Scanner
{
public:
    explicit Scanner(std::string_view sql) : m_sql(sql), m_text(sql) {}

    // The next token's kind; false at the end.
    bool next(Kind *kind)
    {
        skipBlanks();
        if (m_at >= m_sql.size())
            return false;
        const char c = m_sql[m_at];
        const char after = m_at + 1 < m_sql.size() ? m_sql[m_at + 1] : '\0';
        *kind = Kind::Other;
        if (c == '(' || c == '[') {
            *kind = Kind::Open;
            ++m_at;
        } else if (c == ')' || c == ']') {
            *kind = Kind::Close;
            ++m_at;
        } else if (c == ',' || c == ';') {
            *kind = Kind::Separator;
            ++m_at;
        } else if (c == '\'') {
            m_at = quotedEnd(m_at, '\'', false);
        } else if (c == '"') {
            m_at = quotedEnd(m_at, '"', false);
        } else if (c == '$') {
            dollar();
        } else if (Text::isDigit(c) || (c == '.' && Text::isDigit(after))) {
            number();
        } else if ((c == 'e' || c == 'E') && after == '\'') {
            // E'...': backslash escapes, so \' does not end it.
            m_at = quotedEnd(m_at + 1, '\'', true);
        } else if ((c == 'u' || c == 'U') && after == '&' && m_at + 2 < m_sql.size()
                   && (m_sql[m_at + 2] == '\'' || m_sql[m_at + 2] == '"')) {
            m_at = quotedEnd(m_at + 2, m_sql[m_at + 2], false);
        } else if (Text::isIdentifierStart(c)) {
            *kind = word();
        } else {
            // Operators count one level per character: never fewer than
            // PostgreSQL's operators.
            ++m_at;
        }
        return true;
    }

private:
    void skipBlanks() { m_at = m_text.skipBlanks(m_at); }

    // An unclosed run takes the rest of the text.
    size_t quotedEnd(size_t open, char quote, bool backslashes) const
    {
        return std::min(m_text.quotedEnd(open, quote, backslashes), m_sql.size());
    }

    // $1 (a parameter), $tag$...$tag$ (a literal) or a lone $.
    void dollar()
    {
        size_t i = m_at + 1;
        if (i < m_sql.size() && Text::isDigit(m_sql[i])) {
            while (i < m_sql.size() && Text::isDigit(m_sql[i]))
                ++i;
            m_at = i;
            return;
        }
        if (i < m_sql.size() && Text::isIdentifierStart(m_sql[i])) {
            while (i < m_sql.size() && Text::isIdentifierChar(m_sql[i]) && m_sql[i] != '$')
                ++i;
        }
        if (i >= m_sql.size() || m_sql[i] != '$') {
            ++m_at;
            return;
        }
        const std::string_view delimiter = m_sql.substr(m_at, i + 1 - m_at);
        const size_t close = m_sql.find(delimiter, i + 1);
        m_at = close == std::string_view::npos ? m_sql.size() : close + delimiter.size();
    }

    // Digits, a fraction and an exponent; an "e" without digits after it
    // starts the next token (1e'x' is 1 and an E'' string).
    void number()
    {
        const auto digits = [this] {
            while (m_at < m_sql.size() && Text::isDigit(m_sql[m_at]))
                ++m_at;
        };
        digits();
        if (m_at < m_sql.size() && m_sql[m_at] == '.') {
            ++m_at;
            digits();
        }
        if (m_at < m_sql.size() && (m_sql[m_at] == 'e' || m_sql[m_at] == 'E')) {
            size_t i = m_at + 1;
            if (i < m_sql.size() && (m_sql[i] == '+' || m_sql[i] == '-'))
                ++i;
            if (i < m_sql.size() && Text::isDigit(m_sql[i])) {
                m_at = i;
                digits();
            }
        }
    }

    Kind word()
    {
        const size_t start = m_at;
        while (m_at < m_sql.size() && Text::isIdentifierChar(m_sql[m_at]))
            ++m_at;
        const std::string_view text = m_sql.substr(start, m_at - start);
        // And/or chains are flattened, case arms are a list.
        for (std::string_view separator : {"and", "or", "when", "then", "else"}) {
            if (isWord(text, separator))
                return Kind::Separator;
        }
        // Set operations and joins nest left-deep across the lists inside them.
        for (std::string_view chain : {"union", "intersect", "except", "join"}) {
            if (isWord(text, chain))
                return Kind::Chain;
        }
        return Kind::Other;
    }

    std::string_view m_sql;
    PostgresTextScanner m_text;
    size_t m_at = 0;
};

// One parenthesis level of the statement.
struct Level
{
    size_t chain = 0;      // set operations and joins so far
    size_t expression = 0; // tokens since the last separator
    size_t deepest = 0;    // the deepest list item before that

    size_t depth() const { return chain + expression; }
};

} // namespace

bool postgresDepthWithin(std::string_view sql, std::size_t limit)
{
    Scanner scanner(sql);
    // Never deeper than `limit`: every open parenthesis counts in `total`.
    std::vector<Level> levels(1);
    size_t total = 0; // the levels' depths added up: the depth here
    Kind kind;
    while (scanner.next(&kind)) {
        Level &level = levels.back();
        switch (kind) {
        case Kind::Open:
            ++level.expression;
            ++total;
            levels.emplace_back();
            break;
        case Kind::Close:
            if (levels.size() > 1) {
                const Level inner = levels.back();
                levels.pop_back();
                const size_t group = std::max(inner.deepest, inner.depth()) + 1;
                total = total - inner.depth() + group;
                levels.back().expression += group;
            } else {
                ++level.expression;
                ++total;
            }
            break;
        case Kind::Separator:
            level.deepest = std::max(level.deepest, level.depth());
            total -= level.expression;
            level.expression = 0;
            break;
        case Kind::Chain:
            ++level.chain;
            ++total;
            break;
        case Kind::Other:
            ++level.expression;
            ++total;
            break;
        }
        if (total > limit)
            return false;
    }
    return true;
}

} // namespace storage
