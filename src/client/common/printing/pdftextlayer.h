#pragma once

#include <QByteArray>
#include <QHash>

class QFont;

// The text layer of the PDFs Qt writes. Its writer maps every glyph back to
// the first code point the font draws with it, so 用 comes out as the
// Kangxi radical ⽤ (U+2F64), 门 as the radical ⻔ (U+2EE8), a blank as a
// tab, and a saved PDF cannot be searched for "使用中" or "部门".
namespace pdftextlayer {

using Ideographs = QHash<char16_t, char16_t>;

// For each radical (U+2E80 to U+2FDF) the font draws with the glyph of an
// ideograph, that ideograph.
Ideographs radicalIdeographs(const QFont &font);

// Rewrites those code points in the PDF's ToUnicode maps to the characters
// the glyphs stand for. Replacements keep their length, so every offset in
// the file stays right.
void repair(QByteArray &pdf, const Ideographs &ideographs);

} // namespace pdftextlayer
