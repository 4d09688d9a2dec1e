#pragma once

#include <QString>
#include <QVariant>

#include <optional>

// Amounts as users type or paste them: digits with at most one ".".
// Decorations (thousands separators "," "，" "、", "¥", "元", blanks) are
// cleaned away, full-width digits and the points "．" "。" read as their
// ASCII forms; anything else is not an amount. Typing and pasting follow
// this one rule.
// And amounts as every grid, footer, card and print shows them.
namespace amount {

// The grid format of amount columns.
inline const QString GridFormat = QStringLiteral("#,##0.00");

// The cleaned digits ("¥1,234.50元" -> "1234.50"), or nothing when the
// text is not an amount. Empty text stays empty.
std::optional<QString> clean(const QString &text);
// Whether a field may hold `text` after a key: it still cleans to an
// amount (a separator or a second point does not).
bool acceptsTyped(const QString &text);
// The value; empty text is 0.
std::optional<double> parse(const QString &text);
// The value as a SQL number literal, e.g. "1234.5".
QString sqlNumber(double value);
// The value as typed into a field, never in exponent form ("1000000").
QString fieldText(double value);
// A value as it goes into a statement for `column`: amount columns (F_...)
// get a number, every other column quoted, escaped text. Throws
// std::invalid_argument when an amount column would be given text.
QString sqlLiteral(const QString &column, const QString &value);

// An amount as shown: thousands separators, two decimals ("12,345.67").
QString display(double value);
// A stored amount (number or text) as shown; nothing is "0.00", text that
// is no amount stays as it is.
QString displayText(const QVariant &stored);
// The value of a stored amount, when it is one; nothing counts as 0.
std::optional<double> storedValue(const QVariant &stored);
// Columns holding amounts, by name and the type the server gives: the
// floating F_ columns but quantities (F_YK_NUM), and the fees and the
// valuation kept as text.
bool isAmountColumn(const QString &column, const QString &wireType);

} // namespace amount
