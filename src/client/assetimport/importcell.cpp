/*
 * Reads one spreadsheet cell as the kind of its column and returns either the text to store or a
 * message saying why it cannot be read. Every reader first applies compatibility normalisation, so
 * full-width digits and signs become ASCII. Empty amount and whole-number cells read as 0, an
 * empty date stays empty, and an empty method becomes the name of the no-depreciation method.
 */
#include "importcell.h"

#include <QRegularExpression>

#include <cmath>

#include "amount.h"
#include "datetext.h"
#include "depreciation.h"

namespace importcell {

namespace {

// Full-width digits, signs and ￥ as their ASCII forms.
QString narrow(const QString &text)
{
    // NFKC maps full-width characters to ASCII. Trimming comes after it, so a full-width blank
    // that became a space is trimmed as well.
    return text.normalized(QString::NormalizationForm_KC).trimmed();
}

CellResult good(const QString &value)
{
    return {value, {}};
}

CellResult bad(const QString &why)
{
    return {{}, why};
}

// Excel's day 1 is 1900-01-01 but it counts a 29 February 1900 that never
// was, so from day 61 on the serial is days since 1899-12-30.
QDate fromSerial(double serial)
{
    // The fraction is the time of day and is dropped. Serial 1 takes the first branch and gives
    // 1900-01-01; serial 61 gives 1899-12-30 plus 61 days, which is 1900-03-01.
    const qint64 day = qint64(std::floor(serial));
    if (day < 1 || day > 2958465)
        return {};
    if (day < 61)
        return QDate(1899, 12, 31).addDays(day);
    return QDate(1899, 12, 30).addDays(day);
}

CellResult amountCell(const QString &text)
{
    QString cleaned = narrow(text);
    // Spaces are removed before parsing, while commas are left in for amount::parse to judge.
    cleaned.remove(u' ');
    if (cleaned.isEmpty())
        return good(QStringLiteral("0"));
    const std::optional<double> value = amount::parse(cleaned);
    if (!value)
        return bad(QStringLiteral("“%1”不是金额").arg(text.trimmed()));
    return good(amount::sqlNumber(*value));
}

CellResult wholeCell(const QString &text)
{
    QString cleaned = narrow(text);
    cleaned.remove(u',');
    cleaned.remove(u' ');
    if (cleaned.isEmpty())
        return good(QStringLiteral("0"));
    // Accepts digits with an optional all-zero decimal part. "12" and "12.00" pass; "12.5" is
    // refused rather than rounded.
    static const QRegularExpression whole(QStringLiteral("^\\d+(\\.0*)?$"));
    if (!whole.match(cleaned).hasMatch())
        return bad(QStringLiteral("“%1”不是整数").arg(text.trimmed()));
    bool ok = false;
    const qint64 value = cleaned.section(u'.', 0, 0).toLongLong(&ok);
    // Values above the 32-bit signed maximum are refused, and so are digit strings too long for
    // toLongLong.
    if (!ok || value > 2147483647)
        return bad(QStringLiteral("“%1”太大").arg(text.trimmed()));
    return good(QString::number(value));
}

CellResult dateCell(const QString &text)
{
    if (text.trimmed().isEmpty())
        return good({});
    // A written date such as 2024-02-30 matches the pattern but gives an invalid QDate, which is
    // reported here.
    const QDate day = date(text);
    if (!day.isValid())
        return bad(QStringLiteral("%1 不是日期").arg(text.trimmed()));
    return good(datetext::date(day));
}

CellResult methodCell(const QString &text)
{
    const QString name = text.trimmed();
    if (name.isEmpty())
        return good(QString::fromStdString(depreciationMethodName(DepreciationMethod::None)));
    // Only an exact name from the method list is accepted; there is no trimming of inner text and
    // no match on part of a name.
    for (const std::string &known : depreciationMethodNames()) {
        if (name == QString::fromStdString(known))
            return good(name);
    }
    return bad(QStringLiteral("没有“%1”这种折旧方式").arg(name));
}

} // namespace

QDate date(const QString &text)
{
    const QString cleaned = narrow(text);
    // The year comes first, then month and day, separated by -, /, . or 年 and 月. A time after a
    // blank or a T is matched and then ignored.
    static const QRegularExpression written(
        QStringLiteral("^(\\d{4})\\s*[-/.年]\\s*(\\d{1,2})\\s*[-/.月]\\s*(\\d{1,2})\\s*日?(?:[ T]\\d{1,2}:\\d{2}(?::\\d{2}(?:\\.\\d+)?)?)?$"));
    const QRegularExpressionMatch match = written.match(cleaned);
    if (match.hasMatch())
        return QDate(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt());
    // A plain number is read as a serial only when the written form fails. So "20240305" is taken
    // as serial day 20240305, which lies outside the accepted range and gives an invalid date.
    static const QRegularExpression serial(QStringLiteral("^\\d+(\\.\\d+)?$"));
    if (serial.match(cleaned).hasMatch())
        return fromSerial(cleaned.toDouble());
    return {};
}

CellResult parse(FieldKind kind, const QString &text)
{
    switch (kind) {
    case FieldKind::Amount:
        return amountCell(text);
    case FieldKind::Whole:
        return wholeCell(text);
    case FieldKind::Date:
        return dateCell(text);
    case FieldKind::Method:
        return methodCell(text);
    // Code, Text, State and the named kinds are only trimmed here.
    default:
        return good(text.trimmed());
    }
}

} // namespace importcell
