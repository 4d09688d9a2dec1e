/*
 * Sorts columns into kinds and turns dataset values into shown text, plain text and sort keys.
 * kindOf is decided once per column from format, wire type and field name; display and sortKey
 * then switch on that kind. Both hand amounts to the amount helpers before any null check, so an
 * amount answers even for a null value. Unreadable numbers and dates fall back to raw text for
 * display and to an invalid key for sorting.
 */
#include "gridformat.h"

#include <QLocale>

#include "amount.h"
#include "datetext.h"

using namespace Qt::StringLiterals;

namespace gridformat {

namespace {

bool isDateFormat(const QString &format)
{
    return format.contains(u"YYYY", Qt::CaseInsensitive);
}

bool isNumberFormat(const QString &format)
{
    // Only the characters 0 # , . are allowed, so "#,##0" passes while "" and "0.00%" do not.
    if (format.isEmpty())
        return false;
    for (QChar c : format) {
        if (c != u'0' && c != u'#' && c != u',' && c != u'.')
            return false;
    }
    return true;
}

bool isAmountFormat(const QString &format)
{
    return format == u"0.00" || format == amount::GridFormat;
}

QString numberText(double number, const QString &format)
{
    // Decimals are the characters after the dot: "#,##0.000" gives 3, "0" gives 0. With a comma,
    // the C locale is given default options, which turn grouping on, so 1234.5 under "#,##0.0"
    // shows "1,234.5"; under "0.0" it shows "1234.5".
    const qsizetype dot = format.indexOf(u'.');
    const int decimals = dot < 0 ? 0 : int(format.size() - dot - 1);
    if (!format.contains(u',')) {
        return QString::number(number, 'f', decimals);
    }
    QLocale grouped = QLocale::c();
    grouped.setNumberOptions(QLocale::DefaultNumberOptions);
    return grouped.toString(number, 'f', decimals);
}

QString dateText(const QVariant &value, const QString &format)
{
    const QString text = value.toString();
    if (format.isEmpty())
        return text;
    const QDateTime moment = datetext::parse(text);
    if (!moment.isValid())
        return text;
    QString pattern = format;
    // Uppercase tokens are rewritten to QDateTime patterns, so "YYYY-MM-DD HH:NN:SS" becomes
    // "yyyy-MM-dd hh:mm:ss"; MM already means month there and is left alone.
    pattern.replace(u"YYYY"_s, u"yyyy"_s)
        .replace(u"DD"_s, u"dd"_s)
        .replace(u"HH"_s, u"hh"_s)
        .replace(u"NN"_s, u"mm"_s)
        .replace(u"SS"_s, u"ss"_s);
    return moment.toString(pattern);
}

bool toNumber(const QVariant &value, double *number)
{
    bool ok = false;
    if (value.typeId() == QMetaType::QString)
        *number = value.toString().trimmed().toDouble(&ok);
    else
        *number = value.toDouble(&ok);
    return ok;
}

} // namespace

Kind kindOf(const QString &wireType, const QString &format)
{
    // Format checks come before the wire type, and amount before number, so "0.00" on an integer
    // column is Amount, "#,##0" is Number and a "YYYY" format is Date.
    if (isDateFormat(format))
        return Kind::Date;
    if (isAmountFormat(format))
        return Kind::Amount;
    if (isNumberFormat(format))
        return Kind::Number;
    if (wireType == u"integer" || wireType == u"real")
        return Kind::Number;
    if (wireType == u"date")
        return Kind::Date;
    if (wireType == u"boolean")
        return Kind::Boolean;
    if (wireType == u"blob")
        return Kind::Blob;
    return Kind::Text;
}

Kind kindOf(const QString &field, const QString &wireType, const QString &format)
{
    if (format.isEmpty() && amount::isAmountColumn(field, wireType))
        return Kind::Amount;
    return kindOf(wireType, format);
}

bool toBoolean(const QVariant &value)
{
    if (value.typeId() == QMetaType::QString) {
        const QString text = value.toString();
        // Only "true" in any case and "1" count for strings; "yes" or "0" are false.
        return text.compare(u"true", Qt::CaseInsensitive) == 0 || text == u"1";
    }
    return value.toBool();
}

QString display(const QVariant &value, Kind kind, const QString &format)
{
    if (kind == Kind::Amount)
        return amount::displayText(value);
    if (value.isNull())
        return {};
    switch (kind) {
    case Kind::Amount:
        break;
    case Kind::Number: {
        double number = 0;
        if (!toNumber(value, &number))
            return raw(value);
        if (isNumberFormat(format))
            return numberText(number, format);
        return raw(value);
    }
    case Kind::Date:
        return dateText(value, format);
    case Kind::Boolean:
        return toBoolean(value) ? QStringLiteral("√") : QString();
    case Kind::Blob:
        return {};
    case Kind::Text:
        break;
    }
    return raw(value);
}

QString raw(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Double:
        // Fifteen significant digits, so a sum like 0.1 + 0.2 prints as 0.3; byte arrays give
        // nothing, so blob bytes never show as text.
        return QString::number(value.toDouble(), 'g', 15);
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::QByteArray:
        return {};
    default:
        return value.toString();
    }
}

QVariant sortKey(const QVariant &value, Kind kind)
{
    if (kind == Kind::Amount) {
        const std::optional<double> number = amount::storedValue(value);
        return number ? QVariant(*number) : QVariant();
    }
    if (value.isNull())
        return {};
    switch (kind) {
    case Kind::Amount:
        break;
    case Kind::Number: {
        double number = 0;
        return toNumber(value, &number) ? QVariant(number) : QVariant();
    }
    case Kind::Date: {
        const QDateTime moment = datetext::parse(value.toString());
        return moment.isValid() ? QVariant(moment) : QVariant();
    }
    case Kind::Boolean:
        return int(toBoolean(value));
    case Kind::Blob:
        return {};
    case Kind::Text:
        break;
    }
    return raw(value);
}

} // namespace gridformat
