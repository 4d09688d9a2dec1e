/*
 * Turns dates and moments into the stored text forms, and turns texts back into moments by trying
 * a fixed list of patterns one after another.
 */
#include "datetext.h"

#include <QStringList>

namespace datetext {

QString date(const QDate &date)
{
    return date.toString(QLatin1String(DateFormat));
}

QString dateTime(const QDateTime &moment)
{
    // Exactly midnight prints as the bare date, so a real time of 00:00:00 reads back the same as
    // a plain date.
    if (moment.time() == QTime(0, 0))
        return date(moment.date());
    return moment.toString(QLatin1String(DateTimeFormat));
}

QDateTime parse(const QString &text)
{
    // Tried in order and the first valid result wins; the M, d and H forms also take unpadded
    // numbers, so "2-5" style parts parse.
    static const QStringList formats = {
        QStringLiteral("yyyy-MM-dd hh:mm:ss"), QStringLiteral("yyyy-MM-dd"),
        QStringLiteral("yyyy/M/d H:mm:ss"),    QStringLiteral("yyyy/M/d"),
        QStringLiteral("yyyy-M-d H:mm:ss"),    QStringLiteral("yyyy-M-d"),
    };
    const QString trimmed = text.trimmed();
    for (const QString &format : formats) {
        const QDateTime moment = QDateTime::fromString(trimmed, format);
        if (moment.isValid())
            return moment;
    }
    return {};
}

} // namespace datetext
