/*
 * Builds the text of an HTTP/1.1 answer. Headers keep their order with one entry per name, and
 * serialized writes the status line, those headers, a length taken from the body and, when asked,
 * Connection: close.
 */
#include "httpresponse.h"

#include <http_parser.h>

void HttpResponse::setHeader(const QByteArray &name, const QByteArray &value)
{
    // Replacing the value in place keeps the header's first position; a name that differs only in
    // case counts as the same header.
    for (auto &[field, old] : headers) {
        if (field.compare(name, Qt::CaseInsensitive) == 0) {
            old = value;
            return;
        }
    }
    headers.append({name, value});
}

void HttpResponse::setContent(const QByteArray &content, const QByteArray &type)
{
    body = content;
    setHeader(QByteArrayLiteral("Content-Type"), type);
}

QByteArray HttpResponse::serialized(bool withBody, bool close) const
{
    QByteArray out;
    out.reserve(512 + (withBody ? body.size() : 0));
    out += "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason(status) + "\r\n";
    for (const auto &[field, value] : headers)
        out += field + ": " + value + "\r\n";
    // The length is the body's size even when withBody is false for HEAD.
    out += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    if (close)
        out += "Connection: close\r\n";
    out += "\r\n";
    if (withBody)
        out += body;
    return out;
}

QByteArray HttpResponse::reason(int status)
{
    // The parser library's table of reason phrases.
    const char *text = http_status_str(http_status(status));
    return QByteArray(text);
}
