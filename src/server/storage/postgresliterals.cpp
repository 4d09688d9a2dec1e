/*
 * Rewrites a client statement so its literals become numbered parameters, reading the text once
 * from left to right without parsing it. Parameterizer keeps the kind and word of the previous
 * token, a stack of per-parenthesis flags that freeze literals, and the level of any open ORDER BY
 * or GROUP BY list. A literal becomes $n only when an operator, an open bracket, a comma or a
 * value-taking keyword comes just before it. Any construct it cannot read for sure makes
 * parameterize return nothing, so the statement is then sent as written.
 */
#include "postgresliterals.h"

#include <QString>

#include <algorithm>
#include <charconv>
#include <cstdint>

#include "postgresguard.h"
#include "postgrestextscanner.h"

namespace storage {

namespace {

// PostgreSQL's type oids for integer, bigint and numeric, which numberType gives a numeric
// parameter.
constexpr unsigned Int4Oid = 23;
constexpr unsigned Int8Oid = 20;
constexpr unsigned NumericOid = 1700;

using Text = PostgresTextScanner;

bool isOperatorChar(char c)
{
    // The characters PostgreSQL allows in operator names; a run of them is read as one operator
    // token.
    return std::string_view("+-*/<>=~!@#%^&|`?").find(c) != std::string_view::npos;
}

// Only ASCII letters are folded, which is all that keyword comparison needs; other bytes stay as
// they are.
std::string lowered(std::string_view text)
{
    std::string lower(text);
    for (char &c : lower) {
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    }
    return lower;
}

bool oneOf(const std::string &word, std::initializer_list<std::string_view> words)
{
    return std::find(words.begin(), words.end(), word) != words.end();
}

// Words after which a literal is a value of an expression.
bool takesValue(const std::string &word)
{
    return oneOf(word, {"select", "where", "and", "or", "not", "like", "ilike", "then", "else", "when", "between",
                        "limit", "offset", "escape", "having", "case"});
}

// Words whose parenthesis holds expressions: never a type's modifiers.
bool opensExpressions(const std::string &word)
{
    // Allowed function names count too, so round(x, 2) gives up its 2, while a type such as
    // numeric(10, 2) keeps its modifiers.
    return oneOf(word, {"in", "values", "exists", "any", "all", "some", "from", "join", "as", "where", "and", "or",
                        "not", "on", "then", "else", "when", "case", "between", "select", "set", "having", "limit",
                        "offset", "like", "ilike", "cast", "coalesce", "nullif", "greatest", "least"})
           || PostgresGuard::allowsFunction(QString::fromStdString(word));
}

// Ends a list of ORDER BY or GROUP BY positions.
bool endsPositions(const std::string &word)
{
    return oneOf(word, {"limit", "offset", "having", "union", "except", "intersect", "window", "for", "fetch"});
}

// The type PostgreSQL gives a numeric literal.
unsigned numberType(std::string_view digits)
{
    // Any dot or exponent makes the literal numeric. A digits-only literal is integer up to
    // INT32_MAX, bigint up to the int64 range, and numeric once from_chars overflows: 2147483647
    // is integer, 2147483648 is bigint.
    if (!std::all_of(digits.begin(), digits.end(), Text::isDigit))
        return NumericOid;
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (error != std::errc() || end != digits.data() + digits.size())
        return NumericOid;
    return value <= INT32_MAX ? Int4Oid : Int8Oid;
}

class Parameterizer
{
public:
    // The bottom entry is the unfrozen top level, so m_frozen is never empty and a closing bracket
    // needs at least two entries.
    explicit Parameterizer(std::string_view sql) : m_sql(sql), m_text(sql) { m_frozen.push_back(false); }

    bool run()
    {
        while (skipBlanks(), m_at < m_sql.size()) {
            if (!token())
                return false;
        }
        // Copies whatever follows the last literal taken out, or the whole statement when none
        // was.
        m_result.text.append(m_sql.substr(m_copied));
        return true;
    }

    // Moves the result out, so call it once, after run has returned true.
    PostgresLiterals take() { return std::move(m_result); }

private:
    // The kind of the previous token, which decides whether a literal stands where a value does.
    enum class Prev { None, Value, Word, Open, Comma, Operator, Other };

    bool token()
    {
        const size_t start = m_at;
        const char c = m_sql[m_at];
        const char after = m_at + 1 < m_sql.size() ? m_sql[m_at + 1] : '\0';
        // A parameter or dollar quote already in the text means the numbering cannot be done
        // safely, so the whole statement is left alone.
        if (c == '$')
            return false;
        if (c == '\'')
            return stringLiteral(start);
        if (c == '"') {
            // A quoted name counts as a word with no text, so a parenthesis right after it is
            // frozen.
            m_at = m_text.quotedEnd(m_at, '"', false);
            if (m_at > m_sql.size())
                return false;
            setPrev(Prev::Word, {});
        } else if (Text::isDigit(c) || (c == '.' && Text::isDigit(after))) {
            return number(start);
        } else if (Text::isIdentifierStart(c)) {
            return word(start);
        } else if (c == '(' || c == '[') {
            // A level freezes when its parent is frozen, or when it opens right after a word that
            // is not a known expression opener. In varchar(10) the 10 stays, while in (1, 2) both
            // literals are taken out. A '[' only inherits the freeze.
            const bool frozen = m_frozen.back() || (c == '(' && m_prev == Prev::Word && !opensExpressions(m_word));
            m_frozen.push_back(frozen);
            ++m_at;
            setPrev(Prev::Open, {});
        } else if (c == ')' || c == ']') {
            if (m_frozen.size() < 2)
                return false;
            // Closing the bracket level where the ORDER BY or GROUP BY list began ends that list.
            if (m_positional == m_frozen.size())
                m_positional = 0;
            m_frozen.pop_back();
            ++m_at;
            setPrev(Prev::Other, {});
        } else if (c == ',') {
            ++m_at;
            setPrev(Prev::Comma, {});
        } else if (c == ':' && after == ':') {
            m_at += 2;
            setPrev(Prev::Other, {});
        } else if (isOperatorChar(c)) {
            while (m_at < m_sql.size() && isOperatorChar(m_sql[m_at]) && m_sql.compare(m_at, 2, "--") != 0
                   && m_sql.compare(m_at, 2, "/*") != 0)
                ++m_at;
            setPrev(Prev::Operator, {});
        } else {
            ++m_at;
            setPrev(Prev::Other, {});
        }
        return true;
    }

    bool stringLiteral(size_t start)
    {
        m_at = m_text.quotedEnd(start, '\'', false);
        if (m_at > m_sql.size())
            return false;
        const size_t close = m_at;
        // 'a'
        // 'b' is one string to PostgreSQL.
        skipBlanks();
        // PostgreSQL joins two strings separated by a newline into one, which this code cannot
        // split safely, so a quote after blanks gives up.
        if (m_at < m_sql.size() && m_sql[m_at] == '\'')
            return false;
        std::string value;
        // Undoubles embedded quotes: for 'it''s' the loop appends one quote and skips its twin,
        // giving it's.
        for (size_t i = start + 1; i + 1 < close; ++i) {
            value += m_sql[i];
            if (m_sql[i] == '\'')
                ++i;
        }
        takeOut(start, close, std::move(value), 0);
        return true;
    }

    bool number(size_t start)
    {
        // Reads digits, an optional fraction, then an optional exponent. An exponent must have at
        // least one digit after its sign, or the statement is given up.
        while (m_at < m_sql.size() && Text::isDigit(m_sql[m_at]))
            ++m_at;
        if (m_at < m_sql.size() && m_sql[m_at] == '.') {
            ++m_at;
            while (m_at < m_sql.size() && Text::isDigit(m_sql[m_at]))
                ++m_at;
        }
        if (m_at < m_sql.size() && (m_sql[m_at] == 'e' || m_sql[m_at] == 'E')) {
            size_t i = m_at + 1;
            if (i < m_sql.size() && (m_sql[i] == '+' || m_sql[i] == '-'))
                ++i;
            if (i >= m_sql.size() || !Text::isDigit(m_sql[i]))
                return false;
            m_at = i;
            while (m_at < m_sql.size() && Text::isDigit(m_sql[m_at]))
                ++m_at;
        }
        // 12abc, 1.2.3: left to PostgreSQL as written.
        if (m_at < m_sql.size() && (Text::isIdentifierChar(m_sql[m_at]) || m_sql[m_at] == '.'))
            return false;
        const std::string_view digits = m_sql.substr(start, m_at - start);
        takeOut(start, m_at, std::string(digits), numberType(digits));
        return true;
    }

    bool word(size_t start)
    {
        while (m_at < m_sql.size() && Text::isIdentifierChar(m_sql[m_at]))
            ++m_at;
        const std::string text = lowered(m_sql.substr(start, m_at - start));
        const char next = m_at < m_sql.size() ? m_sql[m_at] : '\0';
        // E'...', B'...', X'...', N'...', U&'...': kept as written.
        if (next == '\'' && text.size() == 1 && std::string_view("ebxn").find(text[0]) != std::string_view::npos) {
            // The scanner is passed true only for E strings, where PostgreSQL honours backslash
            // escapes. The literal itself stays in the text.
            m_at = m_text.quotedEnd(m_at, '\'', text == "e");
            setPrev(Prev::Value, {});
            return m_at <= m_sql.size();
        }
        if (text == "u" && next == '&' && m_at + 1 < m_sql.size()
            && (m_sql[m_at + 1] == '\'' || m_sql[m_at + 1] == '"')) {
            m_at = m_text.quotedEnd(m_at + 1, m_sql[m_at + 1], false);
            setPrev(Prev::Value, {});
            return m_at <= m_sql.size();
        }
        // Starts a positional list at the current level. Its literals then stay, because ORDER BY
        // 1 means the first column and a parameter would be a constant. A list nested inside one
        // already open does not move the level.
        if (text == "by" && (m_word == "order" || m_word == "group") && m_positional == 0)
            m_positional = m_frozen.size();
        else if (m_positional == m_frozen.size() && endsPositions(text))
            m_positional = 0;
        setPrev(Prev::Word, text);
        return true;
    }

    // Replaces the literal at [from, to) by the next parameter when it
    // stands where a value does.
    void takeOut(size_t from, size_t to, std::string value, unsigned type)
    {
        // A literal after an operator, an open bracket, a comma or a value-taking keyword stands
        // as a value. A literal after any other word, as in date '2020-01-01', stays typed as
        // written.
        const bool asValue = m_prev == Prev::Operator || m_prev == Prev::Open || m_prev == Prev::Comma
                             || (m_prev == Prev::Word && takesValue(m_word));
        setPrev(Prev::Value, {});
        if (!asValue || m_frozen.back() || m_positional != 0)
            return;
        // For where a = 5 and b = 'x', the text becomes where a = $1 and b = $2, with values 5 and
        // x and types integer and 0.
        m_result.text.append(m_sql.substr(m_copied, from - m_copied));
        m_result.values.push_back(std::move(value));
        m_result.types.push_back(type);
        m_result.text += '$' + std::to_string(m_result.values.size());
        m_copied = to;
    }

    void setPrev(Prev prev, std::string word)
    {
        m_prev = prev;
        m_word = std::move(word);
    }

    void skipBlanks() { m_at = m_text.skipBlanks(m_at); }

    // m_copied marks where the next stretch of text to copy into m_result begins. m_word holds the
    // previous token's lowered text, and only when that token is a plain word.
    std::string_view m_sql;
    PostgresTextScanner m_text;
    size_t m_at = 0;
    size_t m_copied = 0;
    Prev m_prev = Prev::None;
    std::string m_word;
    // Per parenthesis level: literals stay (a type's modifiers).
    std::vector<bool> m_frozen;
    // The level of an ORDER BY or GROUP BY list, 0 outside one.
    size_t m_positional = 0;
    PostgresLiterals m_result;
};

} // namespace

// Returns nothing as soon as run meets something it will not rewrite.
std::optional<PostgresLiterals> PostgresLiterals::parameterize(std::string_view sql)
{
    Parameterizer parameterizer(sql);
    if (!parameterizer.run())
        return std::nullopt;
    return parameterizer.take();
}

} // namespace storage
