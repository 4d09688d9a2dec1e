/*
 * Turns the CBOR payload of one request frame into one reply frame for a session. The first
 * message must be a hello, which creates the session's TFWQ. After that, every request needs a
 * non-negative integer id and is served as open (a SQL query streamed into the reply row by row),
 * exec (a statement's affected-row count) or call (a remote method through callMethod). Replies
 * are CBOR maps framed with a 4-byte big-endian payload length, and every failure becomes an
 * ok=false reply that carries the id when it is known. Reply size is held to a per-reply limit and
 * to the server's shared reply memory, which the handler's share draws on as results are written.
 */
#include "requesthandler.h"

#include <QBuffer>
#include <QCborStreamWriter>
#include <QCborValue>
#include <QtEndian>

#include <limits>

#include "cborframe.h"
#include "database.h"
#include "methoderror.h"
#include "methodtable.h"
#include "rowsink.h"
#include "servercontext.h"
#include "tfwq.h"
#include "wire.h"

namespace {

QString key(const char *name) { return QString::fromLatin1(name); }

// A frame whose 4-byte length is filled in once the payload is written, so
// a large result is not copied once more.
class FrameBuilder
{
public:
    // m_frame starts with four zero bytes reserved for the length. The buffer and the writer point
    // into it, so declaration order matters: the frame must exist before the buffer that wraps it,
    // and the buffer before the writer.
    FrameBuilder() : m_frame(4, '\0'), m_buffer(&m_frame), m_writer(&m_buffer)
    {
        // Append mode keeps the length placeholder; plain write mode would truncate.
        m_buffer.open(QIODevice::WriteOnly | QIODevice::Append);
    }
    QCborStreamWriter &writer() { return m_writer; }
    qint64 size() const { return m_frame.size(); }
    QByteArray take()
    {
        m_buffer.close();
        // Callers bound a reply far below 4 GiB; a length is never cut.
        Q_ASSERT(m_frame.size() - 4 <= qint64(std::numeric_limits<quint32>::max()));
        // The length excludes its own 4 bytes: a 10-byte payload gives a 14-byte frame headed by
        // 00 00 00 0A.
        qToBigEndian<quint32>(quint32(m_frame.size() - 4), m_frame.data());
        // Moving out leaves the builder's frame empty, so take is called once per builder.
        return std::move(m_frame);
    }

private:
    QByteArray m_frame;
    QBuffer m_buffer;
    QCborStreamWriter m_writer;
};

QString replyTooLargeText()
{
    return QStringLiteral("查询结果过大");
}

QByteArray frame(const QCborMap &message)
{
    FrameBuilder builder;
    message.toCborValue().toCbor(builder.writer());
    return builder.take();
}

// An undefined id leaves the id key out, so error replies to unparsable or id-less requests carry
// no id.
QByteArray failure(const QCborValue &id, const QString &message)
{
    QCborMap reply;
    if (!id.isUndefined())
        reply.insert(key(wire::key::Id), id);
    reply.insert(key(wire::key::Ok), false);
    reply.insert(key(wire::key::Error), message);
    return frame(reply);
}

// What an anonymous session may be answered: the account-set list.
constexpr qint64 AnonymousReplyBytes = 1024 * 1024;
// Reply memory is taken from the server's budget in steps of this.
constexpr qint64 ReplyMemoryStep = 1024 * 1024;

// Writes rows straight from the engine into the reply, and stops the
// statement once the reply passes its limit or the server's reply memory.
class CborRowWriter : public storage::RowSink
{
public:
    // unsent is the count of bytes already queued for the client but not yet sent; it is added to
    // the reply's size whenever the memory share is checked.
    CborRowWriter(CborFrame &frame, qint64 maxBytes, ReplyBudget::Share &memory, qint64 unsent)
        : m_frame(frame), m_maxBytes(maxBytes), m_memory(memory), m_unsent(unsent)
    {
    }

    void beginRow(int columnCount) override { m_frame.startArray(quint64(columnCount)); }
    void null() override { m_frame.null(); }
    void integer(qint64 value) override { m_frame.integer(value); }
    void real(double value) override { m_frame.real(value); }
    void boolean(bool value) override { m_frame.boolean(value); }
    void text(const char *utf8, qsizetype size) override { m_frame.text(utf8, size); }
    void bytes(const char *data, qsizetype size) override { m_frame.bytes(data, size); }
    void endRow() override
    {
        // The check runs after a whole row, so the last row written can carry the frame past
        // maxBytes before the error.
        if (m_frame.size() > m_maxBytes)
            throw MethodError(replyTooLargeText());
        bool own = false;
        // Example: with 2 MiB unsent, a 5 MiB frame and a 6 MiB share, the total of 7 MiB exceeds
        // the share, so it is asked to grow to 8 MiB. Asking for one step beyond the need spares a
        // request to the budget on every row. When the request is refused, own picks which of the
        // two messages the client gets.
        if (m_unsent + m_frame.size() > m_memory.bytes()
            && !m_memory.resize(m_unsent + m_frame.size() + ReplyMemoryStep, &own))
            throw MethodError(own ? ReplyBudget::ownShareMessage() : ReplyBudget::exhaustedMessage());
    }
    // Called after the last row: closes the indefinite rows array, then writes the columns as
    // [{name, type}, ...], the fourth entry of the map that open began.
    void columns(const QList<Column> &columns) override
    {
        m_frame.endIndefinite(); // rows
        m_frame.latin1(wire::key::Columns);
        m_frame.startArray(quint64(columns.size()));
        for (const Column &column : columns) {
            m_frame.startMap(2);
            m_frame.latin1(wire::key::Name);
            m_frame.text(column.name);
            m_frame.latin1(wire::key::Type);
            m_frame.text(column.type);
        }
    }

private:
    CborFrame &m_frame;
    qint64 m_maxBytes;
    ReplyBudget::Share &m_memory;
    qint64 m_unsent;
};

} // namespace

RequestHandler::RequestHandler(ServerContext &context, SessionInfo session)
    : m_context(context), m_session(std::move(session)), m_replyMemory(context.replies)
{
}

void RequestHandler::setUnsent(qint64 bytes)
{
    // The stored m_unsent is later added to each reply's size whenever the share is checked.
    m_unsent = bytes;
    m_replyMemory.force(bytes);
}

bool RequestHandler::abandonIdleTransactions(const QString &why)
{
    // Returns false before hello, when no TFWQ exists yet.
    return m_fwq && m_fwq->abandonTransactions(why);
}

QByteArray RequestHandler::bounded(QByteArray frame, const QCborValue &id)
{
    // maxReplyBytes bounds the payload, which is the frame minus its 4-byte length.
    if (frame.size() - 4 > m_context.limits.maxReplyBytes)
        return failure(id, replyTooLargeText());
    // Large replies of methods (a backup copy) count like query results.
    bool own = false;
    // Frames up to one step are not charged. A larger frame grows the share to cover unsent plus
    // the frame and never shrinks it: with 3 MiB unsent and a 2 MiB frame, the share becomes at
    // least 5 MiB.
    if (frame.size() > ReplyMemoryStep && !m_replyMemory.resize(qMax(m_replyMemory.bytes(), m_unsent + frame.size()), &own))
        return failure(id, own ? ReplyBudget::ownShareMessage() : ReplyBudget::exhaustedMessage());
    return frame;
}

RequestHandler::~RequestHandler() = default;

QByteArray RequestHandler::frameError(const QString &message)
{
    return failure(QCborValue(), message);
}

QByteArray RequestHandler::handle(const QByteArray &payload, bool *close)
{
    *close = false;
    QCborParserError parseError;
    const QCborValue message = QCborValue::fromCbor(payload, &parseError);
    if (parseError.error != QCborError::NoError)
        return failure(QCborValue(), QStringLiteral("请求不是有效的 CBOR: ") + parseError.errorString());
    if (!message.isMap())
        return failure(QCborValue(), QStringLiteral("请求必须是 CBOR 映射"));
    const QCborMap request = message.toMap();
    // Until a hello succeeds, every message is treated as the hello.
    if (!m_fwq)
        return greet(request, close);

    const QCborValue id = request.value(key(wire::key::Id));
    if (!id.isInteger() || id.toInteger() < 0)
        return failure(QCborValue(), QStringLiteral("请求缺少 id（无符号整数）"));
    // The connections of one user share that user's part of reply memory.
    m_replyMemory.setOwner(m_fwq->userKey());
    // MethodError derives from std::runtime_error, so it has to be caught before std::exception to
    // keep its QString message. All of these errors become ok=false replies carrying this id.
    try {
        return bounded(serve(request, id.toInteger()), id);
    } catch (const storage::DatabaseError &error) {
        return failure(id, error.message());
    } catch (const MethodError &error) {
        return failure(id, error.message());
    } catch (const std::exception &error) {
        return failure(id, QString::fromUtf8(error.what()));
    }
}

bool RequestHandler::isSelect(const QByteArray &payload) const
{
    // Not decoded twice: a large request (a file's chunk) is no select.
    constexpr qsizetype LargestLooked = 64 * 1024;
    // Before hello nothing counts as a select.
    if (!m_fwq || payload.size() > LargestLooked)
        return false;
    // A payload that is not a CBOR map yields an empty map, so the test below is false.
    const QCborMap request = QCborValue::fromCbor(payload).toMap();
    // Leading whitespace and letter case are ignored: "  SELECT *" counts, "with x as (...)
    // select" does not.
    return request.value(key(wire::key::Op)).toString() == key(wire::op::Open)
           && request.value(key(wire::key::Sql)).toString().trimmed().startsWith(u"select", Qt::CaseInsensitive);
}

QByteArray RequestHandler::greet(const QCborMap &request, bool *close)
{
    // The hello must carry op hello, the expected object name, and exactly wire::Version as an
    // integer; anything else closes the connection.
    const bool valid = request.value(key(wire::key::Op)).toString() == key(wire::op::Hello)
                       && request.value(key(wire::key::Object)).toString() == key(wire::ObjectName)
                       && request.value(key(wire::key::Version)).isInteger()
                       && request.value(key(wire::key::Version)).toInteger() == wire::Version;
    if (!valid) {
        *close = true;
        return failure(QCborValue(), QStringLiteral("第一条消息必须是 hello（object \"%1\"，version %2）")
                                         .arg(key(wire::ObjectName)).arg(wire::Version));
    }
    // Creating the TFWQ here switches handle from greeting to serving.
    m_fwq = std::make_unique<TFWQ>(m_context, m_session);
    QCborMap reply;
    reply.insert(key(wire::key::Ok), true);
    reply.insert(key(wire::key::Version), wire::Version);
    reply.insert(key(wire::key::Server), QStringLiteral("assetserver"));
    return frame(reply);
}

QByteArray RequestHandler::serve(const QCborMap &request, qint64 id)
{
    const QCborValue op = request.value(key(wire::key::Op));
    // Throws when the field is missing or is not a string.
    const auto text = [&request](const char *name) {
        const QCborValue value = request.value(key(name));
        if (!value.isString())
            throw MethodError(QStringLiteral("请求缺少文本字段 \"%1\"").arg(key(name)));
        return value.toString();
    };

    // open builds its own streamed frame, so it returns before the reply map here is started.
    if (op == key(wire::op::Open))
        return open(request, id);
    QCborMap reply;
    reply.insert(key(wire::key::Id), id);
    if (op == key(wire::op::Exec)) {
        const qint64 affected = m_fwq->provider(text(wire::key::Provider)).execute(text(wire::key::Sql));
        reply.insert(key(wire::key::Ok), true);
        reply.insert(key(wire::key::RowsAffected), affected);
    } else if (op == key(wire::op::Call)) {
        const QCborValue args = request.value(key(wire::key::Args));
        if (!args.isArray() && !args.isUndefined())
            throw MethodError(QStringLiteral("\"args\" 必须是数组"));
        // A missing args field becomes an empty array, which suits methods that take no arguments.
        const QCborValue result = callMethod(*m_fwq, text(wire::key::Method), args.toArray());
        reply.insert(key(wire::key::Ok), true);
        reply.insert(key(wire::key::Result), result);
    } else if (op.isUndefined()) {
        throw MethodError(QStringLiteral("请求缺少 op"));
    } else {
        // A non-string op is shown in CBOR diagnostic notation, cut to 200 characters.
        throw MethodError(QStringLiteral("未知的 op: %1").arg(quoted(op.isString() ? op.toString() : op.toDiagnosticNotation())));
    }
    return frame(reply);
}

QByteArray RequestHandler::open(const QCborMap &request, qint64 id)
{
    const QCborValue provider = request.value(key(wire::key::Provider));
    const QCborValue sql = request.value(key(wire::key::Sql));
    if (!provider.isString() || !sql.isString())
        throw MethodError(QStringLiteral("open 需要文本字段 \"provider\" 和 \"sql\""));
    // The provider's connection is fetched before anything is written, so an unknown provider
    // fails before any reply bytes exist.
    storage::Connection &connection = m_fwq->provider(provider.toString());

    CborFrame reply;
    // Four entries: id, ok, rows, and the columns that CborRowWriter adds after the last row.
    reply.startMap(4);
    reply.latin1(wire::key::Id);
    reply.integer(id);
    reply.latin1(wire::key::Ok);
    reply.boolean(true);
    reply.latin1(wire::key::Rows);
    // An indefinite-length array, because the row count is unknown until the query ends.
    reply.startArray();
    // Before sign-in a reply is capped at 1 MiB, or at the configured limit if that is lower. The
    // writer gets the same 4-byte allowance that bounded subtracts from a frame.
    const qint64 limit = m_fwq->signedIn() ? m_context.limits.maxReplyBytes : qMin(AnonymousReplyBytes, m_context.limits.maxReplyBytes);
    CborRowWriter rows(reply, limit + 4, m_replyMemory, m_unsent);
    connection.query(sql.toString(), rows); // a failure drops the half-written reply
    // handle still passes this frame through bounded, which checks it once more against the size
    // limit and reply memory.
    return reply.take();
}
