/*
 * Fixes the text layer of a Qt-written PDF in place. radicalIdeographs builds a
 * radical-to-ideograph table from glyph indexes the font shares between them. repair finds each
 * CMap that contains "/Ordering (UCS)". repairMap walks that CMap line by line, tracking bfrange
 * and bfchar blocks. repairLine picks the destination tokens of each line, and rewrite swaps a
 * four-digit code for the wanted character's four-digit code. Since four hex digits always replace
 * four, the byte length of the file never changes.
 */
#include "pdftextlayer.h"

#include <QFont>
#include <QList>
#include <QRawFont>
#include <QString>

namespace pdftextlayer {

namespace {

bool isHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

struct Token
{
    qsizetype at;     // where its hex digits start
    qsizetype length; // how many
};

// The <hex> tokens of one line; `array` says which lie inside [ ].
QList<Token> hexTokens(const QByteArray &pdf, qsizetype from, qsizetype to, QList<bool> *array)
{
    // Returns tokens and `array` flags in step, one flag per token, so index i of one matches
    // index i of the other.
    QList<Token> tokens;
    bool inArray = false;
    for (qsizetype i = from; i < to; ++i) {
        const char c = pdf.at(i);
        // Only the latest bracket counts: '[' sets the flag and ']' clears it.
        if (c == '[' || c == ']') {
            inArray = c == '[';
        } else if (c == '<') {
            qsizetype end = i + 1;
            while (end < to && isHexDigit(pdf.at(end)))
                ++end;
            // A '<' that is not followed by hex digits and a closing '>' yields no token.
            if (end < to && pdf.at(end) == '>') {
                tokens.append({i + 1, end - i - 1});
                array->append(inArray);
            }
            // Jumps to the '>' (or to the character that stopped the scan), and the loop's ++i
            // steps past it, so no digit is scanned twice.
            i = end;
        }
    }
    return tokens;
}

char16_t readable(char16_t codePoint, const Ideographs &ideographs)
{
    // A tab becomes a space. Any code point not in the table comes back unchanged.
    if (codePoint == u'\t')
        return u' ';
    return ideographs.value(codePoint, codePoint);
}

void rewrite(QByteArray &pdf, const Token &token, const Ideographs &ideographs)
{
    if (token.length != 4)
        return; // a pair of surrogates: not among those Qt gets wrong
    bool ok = false;
    // Example: the token "2F64" parses to U+2F64. If the table maps that code to U+7528, the
    // digits "7528" overwrite it.
    const auto code = char16_t(pdf.mid(token.at, 4).toUInt(&ok, 16));
    const char16_t wanted = readable(code, ideographs);
    // Nothing is written when the digits do not parse or when the character would stay the same.
    if (!ok || wanted == code)
        return;
    // Upper-case hex padded to four digits. A tab (0009) becomes 0020, the same width as before.
    const QByteArray hex = QByteArray::number(uint(wanted), 16).toUpper().rightJustified(4, '0');
    pdf.replace(token.at, 4, hex);
}

// One line of a bfrange or bfchar block: sources first, then what they map to.
void repairLine(QByteArray &pdf, qsizetype from, qsizetype to, bool range, const Ideographs &ideographs)
{
    QList<bool> inArray;
    const QList<Token> tokens = hexTokens(pdf, from, to, &inArray);
    // A bfrange line starts with two source codes and a bfchar line with one. A line with nothing
    // after its sources is left alone.
    const int sources = range ? 2 : 1;
    if (tokens.size() <= sources)
        return;
    // "<first> <last> <start>" counts up from start; only a single glyph
    // can be changed without breaking the run.
    if (range && !inArray[2] && pdf.mid(tokens[0].at, tokens[0].length) != pdf.mid(tokens[1].at, tokens[1].length))
        return;
    // Every token after the sources is a destination. In an array form of bfrange, each element
    // stands for one glyph, so each one can be rewritten.
    for (qsizetype i = sources; i < tokens.size(); ++i)
        rewrite(pdf, tokens[i], ideographs);
}

void repairMap(QByteArray &pdf, qsizetype from, qsizetype to, const Ideographs &ideographs)
{
    bool range = false;
    bool inBlock = false;
    qsizetype line = from;
    while (line < to) {
        // A line runs to the next newline or to the end of the map, whichever comes first.
        qsizetype end = pdf.indexOf('\n', line);
        if (end < 0 || end > to)
            end = to;
        const QByteArray text = pdf.mid(line, end - line).trimmed();
        // The keyword follows a count on its line (for example "2 beginbfrange"), hence endsWith.
        // The block kind decides how many source tokens each following line has.
        if (text.endsWith("beginbfrange") || text.endsWith("beginbfchar")) {
            inBlock = true;
            range = text.endsWith("beginbfrange");
        } else if (text.startsWith("endbf")) {
            inBlock = false;
        } else if (inBlock) {
            // Rewrites keep the length, so `to` and all later line offsets stay valid.
            repairLine(pdf, line, end, range, ideographs);
        }
        // Steps past the newline. After the last line this passes `to` and ends the loop.
        line = end + 1;
    }
}

} // namespace

Ideographs radicalIdeographs(const QFont &font)
{
    const QRawFont raw = QRawFont::fromFont(font);
    // A font without raw data gives an empty table, and repair then changes nothing.
    if (!raw.isValid())
        return {};
    // Returns the range's characters and their glyph indexes in step. Glyph 0 means the font has
    // no glyph for that character.
    auto glyphsOf = [&raw](char16_t first, char16_t last) {
        QString text;
        for (char32_t c = first; c <= last; ++c)
            text.append(QChar(char16_t(c)));
        return std::pair{text, raw.glyphIndexesForString(text)};
    };
    // Unified ideographs first, then extension A: the usual form wins.
    QHash<quint32, char16_t> ideographOfGlyph;
    for (auto [first, last] : {std::pair<char16_t, char16_t>{0x4E00, 0x9FFF}, {0x3400, 0x4DBF}}) {
        const auto [text, glyphs] = glyphsOf(first, last);
        for (qsizetype i = 0; i < glyphs.size(); ++i) {
            // The first ideograph seen for a glyph keeps it. Later characters drawn with the same
            // glyph do not replace it.
            if (glyphs[i] != 0 && !ideographOfGlyph.contains(glyphs[i]))
                ideographOfGlyph.insert(glyphs[i], text.at(i).unicode());
        }
    }
    Ideographs result;
    // A radical enters the table only when its glyph is also some ideograph's glyph. For example,
    // if ⽤ and 用 share a glyph, U+2F64 maps to U+7528.
    const auto [radicals, glyphs] = glyphsOf(0x2E80, 0x2FDF);
    for (qsizetype i = 0; i < glyphs.size(); ++i) {
        if (glyphs[i] != 0 && ideographOfGlyph.contains(glyphs[i]))
            result.insert(radicals.at(i).unicode(), ideographOfGlyph.value(glyphs[i]));
    }
    return result;
}

void repair(QByteArray &pdf, const Ideographs &ideographs)
{
    qsizetype from = 0;
    // Each search starts at the previous map's endcmap, so each map is handled once. A begincmap
    // with no endcmap after it ends the whole scan.
    while ((from = pdf.indexOf("begincmap", from)) >= 0) {
        const qsizetype to = pdf.indexOf("endcmap", from);
        if (to < 0)
            return;
        // Only maps to Unicode; other CMaps say something else.
        if (pdf.mid(from, to - from).contains("/Ordering (UCS)"))
            repairMap(pdf, from, to, ideographs);
        from = to;
    }
}

} // namespace pdftextlayer
