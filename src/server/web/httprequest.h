#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <utility>

// One request as the phone sent it, its head and body within HttpLimits.
struct HttpRequest
{
    QByteArray method; // "GET", "POST", ...
    QString path;      // percent-decoded, without the query
    QList<std::pair<QByteArray, QByteArray>> headers;
    QByteArray body;
    QString remoteAddress;

    // The first header of that name (any case), empty when there is none.
    QByteArray header(const QByteArray &name) const;
};
