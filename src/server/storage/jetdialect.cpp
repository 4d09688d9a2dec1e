/*
 * Rewrites Jet-dialect SQL text for SQLite or PostgreSQL, and computes Jet-style datediff between
 * two date strings. tokenize() splits the text into spaces, comments, words, quoted runs and
 * single punctuation characters. Translator walks those tokens once and copies each one to the
 * output unless a rewrite consumes it. It keeps a stack of Level records, one for the statement
 * and one per open parenthesis, so that a removed TOP n can be inserted as LIMIT n where its level
 * ends. For dates, each string is parsed into a day number and seconds into the day, and dateDiff
 * subtracts the parts that its interval counts.
 */
#include "jetdialect.h"

#include <vector>

namespace jet {

namespace {

// ---------------------------------------------------------------------------
// Tokenizer. Only as fine-grained as the rewrites need: everything that can
// hide keyword-looking text (literals, quoted identifiers, comments) is one
// token, so the rewrites never look inside it.

enum class Kind { Space, Comment, Word, Quoted, Punct };

// Views into the text being translated, except the single space inserted after a glued number,
// which views a string literal.
struct Token {
    Kind kind;
    std::string_view text;
};

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

bool isWordChar(char c)
{
    // Converted to unsigned so that bytes from 0x80 up compare as large values instead of negative
    // chars.
    const auto u = static_cast<unsigned char>(c);
    // Bytes >= 0x80 belong to UTF-8 sequences: Chinese aliases are words.
    return (u >= '0' && u <= '9') || (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || u == '_'
        || u == '$' || u >= 0x80;
}

// Length of a quoted run starting at sql[pos] == open, ending at `close`.
// A doubled closing character is an escaped one. Unterminated runs take the rest.
size_t quotedLength(std::string_view sql, size_t pos, char close)
{
    size_t i = pos + 1;
    while (i < sql.size()) {
        if (sql[i] == close) {
            // A doubled close character is skipped as an escape, except for ']'. For 'a''b'
            // followed by a space, the run is 6 characters long: the whole literal.
            if (close != ']' && i + 1 < sql.size() && sql[i + 1] == close) {
                i += 2;
                continue;
            }
            return i + 1 - pos;
        }
        ++i;
    }
    // An unterminated run takes the rest of the text.
    return sql.size() - pos;
}

bool iequals(std::string_view a, std::string_view b);

// Jet reads "0and" as the number 0 and the keyword AND; SQLite refuses it.
// Query screens build exactly that when a condition follows "... >= 0".
// Returns the length of the number when `word` is digits glued to and/or.
size_t gluedNumberLength(std::string_view word)
{
    size_t digits = 0;
    while (digits < word.size() && word[digits] >= '0' && word[digits] <= '9')
        ++digits;
    // A plain number, or a word without leading digits, is not glued. 42 gives 0, 0and gives 1,
    // 12OR gives 2 and 0andx gives 0.
    if (digits == 0 || digits == word.size())
        return 0;
    const std::string_view rest = word.substr(digits);
    return iequals(rest, "and") || iequals(rest, "or") ? digits : 0;
}

std::vector<Token> tokenize(std::string_view sql)
{
    std::vector<Token> tokens;
    size_t i = 0;
    while (i < sql.size()) {
        const char c = sql[i];
        size_t len = 1;
        Kind kind = Kind::Punct;
        if (isSpace(c)) {
            kind = Kind::Space;
            while (i + len < sql.size() && isSpace(sql[i + len]))
                ++len;
        } else if (c == '-' && i + 1 < sql.size() && sql[i + 1] == '-') {
            kind = Kind::Comment;
            // A line comment stops before its newline, which becomes the next Space token.
            while (i + len < sql.size() && sql[i + len] != '\n')
                ++len;
        } else if (c == '/' && i + 1 < sql.size() && sql[i + 1] == '*') {
            kind = Kind::Comment;
            const size_t end = sql.find("*/", i + 2);
            // An unclosed block comment takes the rest of the text.
            len = (end == std::string_view::npos ? sql.size() : end + 2) - i;
        } else if (c == '\'' || c == '"' || c == '`') {
            kind = Kind::Quoted;
            len = quotedLength(sql, i, c);
        } else if (c == '[') {
            kind = Kind::Quoted;
            len = quotedLength(sql, i, ']');
        } else if (isWordChar(c)) {
            kind = Kind::Word;
            while (i + len < sql.size() && isWordChar(sql[i + len]))
                ++len;
            const size_t digits = gluedNumberLength(sql.substr(i, len));
            if (digits > 0) {
                // Splits the word into the number, a synthetic space, and the and/or word pushed
                // below, so x>=0and y yields the tokens 0, space and and.
                tokens.push_back({Kind::Word, sql.substr(i, digits)});
                tokens.push_back({Kind::Space, " "});
                i += digits;
                len -= digits;
            }
        }
        // Anything else is one single-character Punct token, so <= becomes two tokens.
        tokens.push_back({kind, sql.substr(i, len)});
        i += len;
    }
    return tokens;
}

// Folds ASCII letters only; UTF-8 bytes must match exactly.
bool iequals(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i];
        char y = b[i];
        if (x >= 'A' && x <= 'Z')
            x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = static_cast<char>(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return true;
}

// Accepts null, so a lookahead past the end simply fails.
bool isKeyword(const Token *t, std::string_view word)
{
    return t && t->kind == Kind::Word && iequals(t->text, word);
}

bool isPunct(const Token *t, char c)
{
    return t && t->kind == Kind::Punct && t->text.size() == 1 && t->text[0] == c;
}

// Accepts non-empty ASCII digits only, so TOP 1.5 or TOP @n is left as written.
bool isDigits(std::string_view s)
{
    if (s.empty())
        return false;
    for (char c : s)
        if (c < '0' || c > '9')
            return false;
    return true;
}

bool isBlank(const Token &t)
{
    return t.kind == Kind::Space || t.kind == Kind::Comment;
}

// One select level: the statement itself or the inside of a parenthesis.
struct Level {
    size_t lastSignificantEnd = 0; // where a LIMIT for this level goes in the output
    std::string_view limit;        // the n of a removed TOP n
};

std::string lowerAscii(std::string_view text)
{
    std::string lower(text);
    for (char &c : lower) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return lower;
}

class Translator {
public:
    explicit Translator(std::string_view sql) : m_tokens(tokenize(sql)) { m_out.reserve(sql.size() + 16); }

    // PostgreSQL output; `parameter` is the one named parameter.
    void forPostgres(std::string_view parameter)
    {
        m_postgres = true;
        // Stored as a view, so the parameter text must outlive run(), as translateForPostgres's
        // own argument does.
        m_parameter = parameter;
    }

    std::string run()
    {
        m_levels.push_back({});
        for (m_pos = 0; m_pos < m_tokens.size(); ++m_pos) {
            const Token &t = m_tokens[m_pos];
            // Blanks are copied but not noted, so prev1/prev2 skip them and a LIMIT goes before
            // trailing spaces and comments.
            if (isBlank(t)) {
                m_out += t.text;
                continue;
            }
            // The PostgreSQL rewrites come first, so a bracketed name or collate nocase never
            // reaches the shared rewrites.
            if (m_postgres && rewriteForPostgres(t))
                continue;
            if (!rewrite(t))
                emitSignificant(t);
        }
        // Closes the statement level, and any parentheses left open, innermost first, appending
        // their LIMITs.
        while (!m_levels.empty())
            closeLevel();
        return std::move(m_out);
    }

private:
    const Token *at(size_t i) const { return i < m_tokens.size() ? &m_tokens[i] : nullptr; }

    size_t nextSignificant(size_t i) const
    {
        while (i < m_tokens.size() && isBlank(m_tokens[i]))
            ++i;
        return i;
    }

    bool outEndsInSpace() const { return !m_out.empty() && isSpace(m_out.back()); }

    // m_tokens never changes after construction, so the previous-token pointers stay valid. Only
    // the innermost level's insert point moves.
    void noteSignificant()
    {
        m_prev2 = m_prev1;
        m_prev1 = &m_tokens[m_pos];
        m_levels.back().lastSignificantEnd = m_out.size();
    }

    void emitSignificant(const Token &t)
    {
        // A closing parenthesis closes a level only when one is open; a stray one at statement
        // level is copied.
        if (isPunct(&t, ')') && m_levels.size() > 1) {
            closeLevel();
            m_out += t.text;
            noteSignificant();
            return;
        }
        // A semicolon inside parentheses is copied as it is.
        if (isPunct(&t, ';') && m_levels.size() == 1) {
            // End of a statement: its LIMIT goes before the semicolon.
            closeLevel();
            // Each statement of a batch gets a fresh level, so a TOP in the second statement gets
            // its own LIMIT.
            m_levels.push_back({});
            m_out += t.text;
            noteSignificant();
            return;
        }
        m_out += t.text;
        noteSignificant();
        // The new level's insert point starts just after the '('. That '(' was noted on the
        // enclosing level first.
        if (isPunct(&t, '('))
            m_levels.push_back({m_out.size(), {}});
    }

    // Appending after the level's last real token keeps trailing blanks,
    // comments and the closing parenthesis or semicolon after the LIMIT.
    void closeLevel()
    {
        const Level level = m_levels.back();
        m_levels.pop_back();
        // Example: select top 5 * from t where x in (select top 1 y from u) becomes select * from
        // t where x in (select y from u LIMIT 1) LIMIT 5.
        if (!level.limit.empty())
            m_out.insert(level.lastSignificantEnd, " LIMIT " + std::string(level.limit));
    }

    bool rewrite(const Token &t)
    {
        if (t.kind != Kind::Word)
            return false;
        if (iequals(t.text, "top"))
            return rewriteTop();
        if (iequals(t.text, "delete"))
            return rewriteDeleteStar(t);
        // A true or false after '.' is left alone, so a qualified column t.true stays a name.
        if ((iequals(t.text, "true") || iequals(t.text, "false")) && !isPunct(m_prev1, '.')) {
            m_out += iequals(t.text, "true") ? "1" : "0";
            noteSignificant();
            return true;
        }
        return false;
    }

    // select [distinct|all] top n ...
    bool rewriteTop()
    {
        // Only select top, select distinct top and select all top count, judged by the two
        // previous significant tokens.
        const bool afterSelect = isKeyword(m_prev1, "select")
            || ((isKeyword(m_prev1, "distinct") || isKeyword(m_prev1, "all"))
                && isKeyword(m_prev2, "select"));
        // A level keeps one LIMIT, so a later TOP in the same level stays as written.
        if (!afterSelect || !m_levels.back().limit.empty())
            return false;
        const size_t n = nextSignificant(m_pos + 1);
        if (!at(n) || at(n)->kind != Kind::Word || !isDigits(at(n)->text))
            return false;
        // TOP n PERCENT has no LIMIT equivalent; leave it for SQLite to reject.
        if (isKeyword(at(nextSignificant(n + 1)), "percent"))
            return false;

        m_levels.back().limit = m_tokens[n].text;
        // TOP and its number are consumed; the loop's increment moves past n.
        m_pos = n;
        const Token *after = at(m_pos + 1);
        // One of the two spaces around TOP is dropped, so select top 5 * gives select *, not
        // select with two spaces.
        if (after && after->kind == Kind::Space && outEndsInSpace())
            ++m_pos;
        // The select keyword stays the previous token, so the tokens that
        // follow see the statement as if TOP had never been there.
        return true;
    }

    // delete * from  ->  delete from
    bool rewriteDeleteStar(const Token &t)
    {
        const size_t star = nextSignificant(m_pos + 1);
        // Only delete * from is rewritten, with any blanks between the three tokens.
        if (!isPunct(at(star), '*') || !isKeyword(at(nextSignificant(star + 1)), "from"))
            return false;
        m_out += t.text;
        noteSignificant();
        // Blanks and comments between delete and '*' are kept.
        for (size_t i = m_pos + 1; i < star; ++i)
            m_out += m_tokens[i].text;
        m_pos = star;
        const Token *after = at(m_pos + 1);
        // A space after '*' is dropped when one is already written. When there is none at all, one
        // is added, so delete*from gives delete from.
        if (after && after->kind == Kind::Space && outEndsInSpace())
            ++m_pos;
        else if (!outEndsInSpace() && !(after && isBlank(*after)))
            m_out += ' ';
        return true;
    }

    bool rewriteForPostgres(const Token &t)
    {
        // citext compares without regard to case already.
        if (isKeyword(&t, "collate") && isKeyword(at(nextSignificant(m_pos + 1)), "nocase")) {
            // Skips collate and nocase together; the blanks between them are dropped.
            m_pos = nextSignificant(m_pos + 1);
            return true;
        }
        // Only identifiers are rewritten here; single-quoted literals are not names.
        if (t.kind == Kind::Quoted && (t.text[0] == '[' || t.text[0] == '`' || t.text[0] == '"')) {
            std::string name(t.text.substr(1, t.text.size() >= 2 ? t.text.size() - 2 : 0));
            std::string quoted = "\"";
            // Lowers ASCII letters and doubles embedded quotes. [Order Date] gives "order date",
            // and `A"b` gives "a""b".
            for (char c : lowerAscii(name)) {
                quoted += c;
                if (c == '"')
                    quoted += '"';
            }
            quoted += '"';
            m_out += quoted;
            noteSignificant();
            return true;
        }
        // The name must follow ':' directly and match exactly, case included. A ':' before it
        // means a cast such as x::text, which is left alone.
        if (isPunct(&t, ':') && !m_parameter.empty() && !isPunct(m_prev1, ':')) {
            const Token *name = at(m_pos + 1);
            if (name && name->kind == Kind::Word && name->text == m_parameter) {
                m_out += "$1";
                noteSignificant();
                // Skips the name token, which was consumed together with the colon.
                ++m_pos;
                return true;
            }
        }
        return false;
    }

    std::vector<Token> m_tokens;
    std::vector<Level> m_levels;
    std::string m_out;
    bool m_postgres = false;
    std::string_view m_parameter;
    size_t m_pos = 0;
    const Token *m_prev1 = nullptr;
    const Token *m_prev2 = nullptr;
};

// ---------------------------------------------------------------------------
// Dates

struct DateTime {
    // year and month serve the month, quarter and year intervals; days and seconds serve the rest.
    int year = 0;
    int month = 0;
    long long days = 0;   // days since 1970-01-01
    long long seconds = 0; // seconds into the day
};

bool isLeap(int y)
{
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

int daysInMonth(int y, int m)
{
    static constexpr int lengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // m must be 1 to 12; parseDateTime checks this before it calls.
    return m == 2 && isLeap(y) ? 29 : lengths[m - 1];
}

// Proleptic Gregorian day number, 1970-01-01 = 0.
long long daysFromCivil(long long y, int m, int d)
{
    // Counts years from March, so the leap day ends a year. 2000-03-01 gives 11017, and 1970-01-01
    // gives 0.
    y -= m <= 2;
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const long long yoe = y - era * 400;
    const long long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

// Reads between minDigits and maxDigits decimal digits.
bool readNumber(std::string_view s, size_t &pos, size_t minDigits, size_t maxDigits, int &value)
{
    size_t n = 0;
    value = 0;
    // Stops at maxDigits. 20240-1-1 reads 2024, then finds 0 where a separator must be, and fails.
    while (pos < s.size() && n < maxDigits && s[pos] >= '0' && s[pos] <= '9') {
        value = value * 10 + (s[pos] - '0');
        ++pos;
        ++n;
    }
    return n >= minDigits;
}

bool readChar(std::string_view s, size_t &pos, char c)
{
    if (pos < s.size() && s[pos] == c) {
        ++pos;
        return true;
    }
    return false;
}

std::optional<DateTime> parseDateTime(std::string_view s)
{
    // Only spaces are trimmed, not tabs.
    while (!s.empty() && s.front() == ' ')
        s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ')
        s.remove_suffix(1);

    size_t pos = 0;
    int y = 0, m = 0, d = 0;
    // Requires exactly four year digits, with more text after them.
    if (!readNumber(s, pos, 4, 4, y) || pos >= s.size())
        return std::nullopt;
    const char sep = s[pos];
    if (sep != '-' && sep != '/')
        return std::nullopt;
    ++pos;
    // Both separators must match, so 2024-1/2 fails.
    if (!readNumber(s, pos, 1, 2, m) || !readChar(s, pos, sep) || !readNumber(s, pos, 1, 2, d))
        return std::nullopt;
    // The day is checked against the month's real length: 2023-02-29 fails and 2024-02-29 passes.
    if (m < 1 || m > 12 || d < 1 || d > daysInMonth(y, m))
        return std::nullopt;

    int hh = 0, mm = 0, ss = 0;
    // The time part is optional and starts with a space or T.
    if (pos < s.size()) {
        if (!readChar(s, pos, ' ') && !readChar(s, pos, 'T'))
            return std::nullopt;
        // Hours take one or two digits and minutes exactly two, so 7:05 passes and 7:5 fails.
        if (!readNumber(s, pos, 1, 2, hh) || !readChar(s, pos, ':') || !readNumber(s, pos, 2, 2, mm))
            return std::nullopt;
        if (readChar(s, pos, ':')) {
            if (!readNumber(s, pos, 2, 2, ss))
                return std::nullopt;
            // Fractions of a second never move a boundary that datediff counts.
            if (readChar(s, pos, '.')) {
                int ignored = 0;
                if (!readNumber(s, pos, 1, 9, ignored))
                    return std::nullopt;
            }
        }
        // Anything left over, such as a zone suffix Z, makes the date invalid.
        if (pos != s.size() || hh > 23 || mm > 59 || ss > 59)
            return std::nullopt;
    }

    DateTime dt;
    dt.year = y;
    dt.month = m;
    dt.days = daysFromCivil(y, m, d);
    dt.seconds = hh * 3600LL + mm * 60LL + ss;
    return dt;
}

} // namespace

std::string translate(std::string_view sql)
{
    return Translator(sql).run();
}

std::string translateForPostgres(std::string_view sql, std::string_view parameter)
{
    Translator translator(sql);
    translator.forPostgres(parameter);
    return translator.run();
}

std::optional<long long> dayDiff(std::string_view from, std::string_view to)
{
    return dateDiff("d", from, to);
}

std::optional<long long> dateDiff(std::string_view interval, std::string_view from,
                                  std::string_view to)
{
    const auto a = parseDateTime(from);
    const auto b = parseDateTime(to);
    if (!a || !b)
        return std::nullopt;

    // Days come from the day numbers alone, so 2024-01-01 23:59 to 2024-01-02 00:00 gives 1.
    const long long days = b->days - a->days;
    // y counts days, the same as d.
    if (iequals(interval, "d") || iequals(interval, "y"))
        return days;
    if (iequals(interval, "m"))
        return (b->year * 12LL + b->month) - (a->year * 12LL + a->month);
    if (iequals(interval, "q"))
        return (b->year * 4LL + (b->month - 1) / 3) - (a->year * 4LL + (a->month - 1) / 3);
    if (iequals(interval, "yyyy"))
        return static_cast<long long>(b->year) - a->year;
    if (iequals(interval, "h"))
        return days * 24 + b->seconds / 3600 - a->seconds / 3600;
    if (iequals(interval, "n"))
        return days * 1440 + b->seconds / 60 - a->seconds / 60;
    if (iequals(interval, "s"))
        return days * 86400 + b->seconds - a->seconds;
    return std::nullopt;
}

} // namespace jet
