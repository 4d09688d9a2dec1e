/*
 * Looks up a request header by name in any case; the first match wins.
 */
#include "httprequest.h"

QByteArray HttpRequest::header(const QByteArray &name) const
{
    for (const auto &[field, value] : headers) {
        if (field.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}
