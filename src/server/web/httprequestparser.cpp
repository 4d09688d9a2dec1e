/*
 * Turns one connection's bytes into HttpRequest values and holds each request to HttpLimits. feed
 * cuts the input into pieces for execute, which runs the library and turns its errors into
 * statuses. The static callbacks reach this object through the parser's data pointer and build
 * m_target and m_request. The callbacks pause the library where a head ends and where a request
 * ends, and fail records a status that stops parsing. take hands the finished request over and
 * resets the per-request state for the next one.
 */
#include "httprequestparser.h"

#include <QUrl>

#include <algorithm>

// Each callback finds this object through m_parser.data; copying is deleted, so that pointer keeps
// naming this object.
HttpRequestParser::HttpRequestParser(const HttpLimits &limits) : m_limits(limits)
{
    http_parser_settings_init(&m_settings);
    m_settings.on_message_begin = &HttpRequestParser::onMessageBegin;
    m_settings.on_url = &HttpRequestParser::onUrl;
    m_settings.on_header_field = &HttpRequestParser::onHeaderField;
    m_settings.on_header_value = &HttpRequestParser::onHeaderValue;
    m_settings.on_headers_complete = &HttpRequestParser::onHeadersComplete;
    m_settings.on_body = &HttpRequestParser::onBody;
    m_settings.on_message_complete = &HttpRequestParser::onMessageComplete;
    http_parser_init(&m_parser, HTTP_REQUEST);
    m_parser.data = this;
}

HttpRequestParser &HttpRequestParser::of(http_parser *parser)
{
    return *static_cast<HttpRequestParser *>(parser->data);
}

qsizetype HttpRequestParser::feed(const char *data, qsizetype size)
{
    qsizetype taken = 0;
    // The loop goes on past the pause at the head's end and stops at a request's end or a failure,
    // so bytes after a complete request are left untaken.
    while (taken < size && m_state == State::NeedMore) {
        // The head is parsed at most one byte past its limit: the library
        // gets no chance to hold more.
        qsizetype piece = size - taken;
        if (!m_headComplete)
            piece = std::min(piece, m_limits.maxHeadBytes + 1 - m_headBytes);
        const qsizetype parsed = execute(data + taken, piece);
        taken += parsed;
        if (m_state != State::NeedMore)
            break;
        if (!m_headComplete) {
            m_headBytes += parsed;
            if (m_headBytes > m_limits.maxHeadBytes) {
                fail(431);
                break;
            }
        }
    }
    return taken;
}

qsizetype HttpRequestParser::execute(const char *data, qsizetype size)
{
    const bool headBefore = m_headComplete;
    const qsizetype parsed = qsizetype(http_parser_execute(&m_parser, &m_settings, data, size_t(size)));
    const http_errno error = HTTP_PARSER_ERRNO(&m_parser);
    if (error == HPE_PAUSED) {
        http_parser_pause(&m_parser, 0);
        // Paused where the head ended: its bytes are counted up to there.
        if (!headBefore && m_headComplete)
            m_headBytes += parsed;
        return parsed;
    }
    // A callback that failed has already set the state, so only the library's own errors become
    // 400.
    if (m_state == State::NeedMore && error != HPE_OK)
        fail(400);
    else if (m_state == State::NeedMore && m_parser.upgrade)
        fail(501); // Upgrade and CONNECT: nothing here speaks another protocol
    return parsed;
}

int HttpRequestParser::fail(int status)
{
    // Only the first status is kept; a later failure in the same request leaves it unchanged.
    if (m_state == State::NeedMore) {
        m_state = State::Failed;
        m_failure = status;
    }
    return -1;
}

int HttpRequestParser::onMessageBegin(http_parser *parser)
{
    of(parser).m_started = true;
    return 0;
}

int HttpRequestParser::onUrl(http_parser *parser, const char *at, size_t length)
{
    HttpRequestParser &self = of(parser);
    if (self.m_target.size() + qsizetype(length) > self.m_limits.maxTargetBytes)
        return self.fail(414);
    self.m_target.append(at, qsizetype(length));
    return 0;
}

int HttpRequestParser::onHeaderField(http_parser *parser, const char *at, size_t length)
{
    HttpRequestParser &self = of(parser);
    // A field that follows a value, or the first field, opens a new header; further pieces of the
    // same field, split across reads, are appended to it.
    if (self.m_inValue || self.m_request.headers.isEmpty()) {
        if (++self.m_headerLines > self.m_limits.maxHeaderLines)
            return self.fail(431);
        self.m_request.headers.append(std::pair<QByteArray, QByteArray>());
        self.m_inValue = false;
    }
    self.m_request.headers.last().first.append(at, qsizetype(length));
    return 0;
}

int HttpRequestParser::onHeaderValue(http_parser *parser, const char *at, size_t length)
{
    HttpRequestParser &self = of(parser);
    self.m_inValue = true;
    self.m_request.headers.last().second.append(at, qsizetype(length));
    return 0;
}

int HttpRequestParser::onHeadersComplete(http_parser *parser)
{
    HttpRequestParser &self = of(parser);
    // A length beyond the limit is refused before its body is read.
    if ((parser->flags & F_CONTENTLENGTH) && parser->content_length > quint64(self.m_limits.maxBodyBytes))
        return self.fail(413);
    // The path is taken from the target without its query, so /scan%20a?x=1 becomes /scan a; a
    // target with no path gets 400.
    http_parser_url url;
    http_parser_url_init(&url);
    if (http_parser_parse_url(self.m_target.constData(), size_t(self.m_target.size()), 0, &url) != 0
        || !(url.field_set & (1 << UF_PATH)))
        return self.fail(400);
    const QByteArray path = self.m_target.mid(url.field_data[UF_PATH].off, url.field_data[UF_PATH].len);
    self.m_request.path = QUrl::fromPercentEncoding(path);
    self.m_request.method = http_method_str(http_method(parser->method));
    self.m_headComplete = true;
    // Pausing here lets execute count the head's bytes exactly up to its end.
    http_parser_pause(parser, 1);
    return 0;
}

int HttpRequestParser::onBody(http_parser *parser, const char *at, size_t length)
{
    HttpRequestParser &self = of(parser);
    if (self.m_request.body.size() + qsizetype(length) > self.m_limits.maxBodyBytes)
        return self.fail(413); // chunked: the length was not told
    self.m_request.body.append(at, qsizetype(length));
    return 0;
}

int HttpRequestParser::onMessageComplete(http_parser *parser)
{
    HttpRequestParser &self = of(parser);
    self.m_keepAlive = http_should_keep_alive(parser) != 0;
    self.m_state = State::Complete;
    // Pausing makes feed return with the next request's bytes still untaken.
    http_parser_pause(parser, 1);
    return 0;
}

HttpRequest HttpRequestParser::take()
{
    HttpRequest request = std::move(m_request);
    reset();
    return request;
}

void HttpRequestParser::reset()
{
    // m_keepAlive is left as it is, because the connection reads it after take; the library's
    // parser is not re-initialised here.
    m_request = {};
    m_target.clear();
    m_state = State::NeedMore;
    m_failure = 0;
    m_started = false;
    m_headComplete = false;
    m_inValue = false;
    m_headerLines = 0;
    m_headBytes = 0;
}
