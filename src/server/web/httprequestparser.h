#pragma once

#include <QByteArray>

#include <http_parser.h>

#include "httplimits.h"
#include "httprequest.h"

// Cuts one connection's bytes into requests (nodejs' http_parser), within
// the limits: nothing past a limit is kept, the request is refused with
// its status instead. Stops at the end of each request; the caller feeds
// the rest once it has answered.
class HttpRequestParser
{
public:
    enum class State { NeedMore, Complete, Failed };

    explicit HttpRequestParser(const HttpLimits &limits);
    HttpRequestParser(const HttpRequestParser &) = delete;
    HttpRequestParser &operator=(const HttpRequestParser &) = delete;

    // Parses what it can of `data`; returns how many bytes it took (the
    // rest belongs to the next request, or is of no use after a failure).
    qsizetype feed(const char *data, qsizetype size);
    State state() const { return m_state; }
    // The status to refuse with when Failed.
    int failure() const { return m_failure; }
    // A request's first byte has come.
    bool started() const { return m_started; }
    bool headComplete() const { return m_headComplete; }
    // Whether the connection may carry another request after this one.
    bool keepAlive() const { return m_keepAlive; }
    // The complete request; the parser waits for the next one.
    HttpRequest take();

private:
    static int onMessageBegin(http_parser *parser);
    static int onUrl(http_parser *parser, const char *at, size_t length);
    static int onHeaderField(http_parser *parser, const char *at, size_t length);
    static int onHeaderValue(http_parser *parser, const char *at, size_t length);
    static int onHeadersComplete(http_parser *parser);
    static int onBody(http_parser *parser, const char *at, size_t length);
    static int onMessageComplete(http_parser *parser);
    static HttpRequestParser &of(http_parser *parser);
    // Returns the callbacks' error: the parser stops at once.
    int fail(int status);
    qsizetype execute(const char *data, qsizetype size);
    void reset();

    const HttpLimits m_limits;
    http_parser m_parser{};
    http_parser_settings m_settings{};
    State m_state = State::NeedMore;
    int m_failure = 0;
    bool m_started = false;
    bool m_headComplete = false;
    bool m_keepAlive = false;
    bool m_inValue = false;
    int m_headerLines = 0;
    qsizetype m_headBytes = 0;
    QByteArray m_target;
    HttpRequest m_request;
};
