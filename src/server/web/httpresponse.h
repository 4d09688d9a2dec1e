#pragma once

#include <QByteArray>
#include <QList>

#include <utility>

// An answer to one request, written as HTTP/1.1 with its length.
struct HttpResponse
{
    int status = 200;
    QList<std::pair<QByteArray, QByteArray>> headers;
    QByteArray body;

    void setHeader(const QByteArray &name, const QByteArray &value);
    void setContent(const QByteArray &content, const QByteArray &type);
    // The status line, headers and (unless `withBody` is false, as for
    // HEAD) the body; `close` tells the client the connection ends.
    QByteArray serialized(bool withBody, bool close) const;
    static QByteArray reason(int status);
};
