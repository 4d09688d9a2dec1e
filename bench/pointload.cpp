/*
 * Runs a closed-loop point-query load against a server on the loopback address and reports its
 * throughput and latency percentiles. runPointLoad builds one framed CBOR query per key and deals
 * the connections round-robin over the thread groups. It prepares each connection with the hello
 * and then the sign-in call, waiting for each reply before sending the next message. Each thread
 * then runs drive, which keeps one query outstanding per connection and sends that connection's
 * next query as soon as a reply frame is whole. The threads' latency lists are merged and sorted
 * after all threads join. A failure on any connection makes the whole result the default one,
 * whose rate is -1.
 */
#include "pointload.h"

#include <QCborArray>
#include <QCborMap>
#include <QCborValue>
#include <QElapsedTimer>
#include <QList>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

#include "frame.h"
#include "wire.h"

namespace {

QString key(const char *name) { return QString::fromLatin1(name); }

// Every message sent here goes out this way: the map is serialised to CBOR and then wrapped in the
// wire's frame.
QByteArray frame(const QCborMap &message)
{
    return encodeFrame(message.toCborValue().toCbor());
}

QByteArray hello()
{
    // The opening handshake names the object and the protocol version; setUp waits for its reply
    // before it signs in.
    QCborMap message;
    message.insert(key(wire::key::Op), key(wire::op::Hello));
    message.insert(key(wire::key::Object), key(wire::ObjectName));
    message.insert(key(wire::key::Version), wire::Version);
    return frame(message);
}

QByteArray selectAccountSet(const QString &number)
{
    QCborMap message;
    message.insert(key(wire::key::Op), key(wire::op::Call));
    // Sign-in uses id 1 and queries use id 2, but no reply is matched by its id: each connection
    // has at most one message outstanding, so the next whole frame is its answer.
    message.insert(key(wire::key::Id), 1);
    // Signed in as the first user of a new site: only then is DH readable.
    message.insert(key(wire::key::Method), QStringLiteral("SignIn"));
    message.insert(key(wire::key::Args), QCborArray{number, QStringLiteral("admin"), QStringLiteral("407259")});
    return frame(message);
}

QByteArray pointQuery(int k, const PointLoad &load)
{
    QCborMap message;
    // load.writes picks the kind for the whole run: writes go as Exec and reads as Open, both to
    // the same provider.
    message.insert(key(wire::key::Op), key(load.writes ? wire::op::Exec : wire::op::Open));
    message.insert(key(wire::key::Id), 2);
    message.insert(key(wire::key::Provider), QStringLiteral("DataSetProvider1"));
    // An update that sets the value a row has already changes nothing and
    // leaves the trail nothing to record: each one flips it.
    message.insert(key(wire::key::Sql),
                   load.writes ? QStringLiteral("update DH set dh = case when dh = 'a' then 'b' else 'a' end where tableName = 'K%1'").arg(k)
                               : QStringLiteral("select dh from DH where tableName = 'K%1'").arg(k));
    return frame(message);
}

// Per-connection state that only its own drive thread touches. The reader holds partial replies,
// next is the index of the query in flight, and sentNs is the moment that query was sent, on the
// thread's timer.
struct Connection
{
    int fd = -1;
    FrameReader reader{wire::MaxReplySize};
    int next = 0;
    qint64 sentNs = 0;
};

bool sendAll(int fd, const QByteArray &bytes)
{
    qsizetype sent = 0;
    while (sent < bytes.size()) {
        // send may write only part of the buffer, so the loop goes on until every byte is out.
        // MSG_NOSIGNAL turns a closed peer into a -1 return instead of a SIGPIPE that would end
        // the process.
        const ssize_t n = ::send(fd, bytes.constData() + sent, size_t(bytes.size() - sent), MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        sent += n;
    }
    return true;
}

bool saysOk(const QByteArray &reply)
{
    // A reply that is not a CBOR map, or that has no Ok key, reads as false.
    return QCborValue::fromCbor(reply).toMap().value(key(wire::key::Ok)).toBool();
}

// Reads until one whole reply is there; true when it says ok.
bool awaitReply(Connection &connection)
{
    QByteArray payload;
    char buffer[65536];
    for (;;) {
        // A frame may already be buffered from an earlier read, so the reader is checked before
        // blocking in recv.
        if (connection.reader.next(&payload) == FrameReader::Status::Frame)
            return saysOk(payload);
        const ssize_t n = ::recv(connection.fd, buffer, sizeof buffer, 0);
        // A return of zero means the server closed the connection.
        if (n <= 0)
            return false;
        connection.reader.append(QByteArray(buffer, n));
    }
}

bool setUp(Connection &connection, const PointLoad &load)
{
    connection.fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(load.port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(connection.fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0)
        return false;
    const int one = 1;
    ::setsockopt(connection.fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    // Order matters: the sign-in is sent only after the hello's reply says ok, and && stops at the
    // first step that fails.
    return sendAll(connection.fd, hello()) && awaitReply(connection) && sendAll(connection.fd, selectAccountSet(load.accountSet))
           && awaitReply(connection);
}

// One client thread: keeps one query in flight on each of its connections;
// each answer's time in microseconds goes to `latenciesUs`.
qint64 drive(std::vector<Connection> &connections, const QList<QByteArray> &queries, double seconds, bool *failed,
             std::vector<qint64> *latenciesUs)
{
    QElapsedTimer timer;
    timer.start();
    std::vector<pollfd> polled;
    // Each connection's first query is sent here and timed from now; after that, every reply sends
    // the next query.
    for (Connection &connection : connections) {
        polled.push_back({connection.fd, POLLIN, 0});
        connection.sentNs = timer.nsecsElapsed();
        if (!sendAll(connection.fd, queries[connection.next]))
            *failed = true;
    }
    qint64 answered = 0;
    char buffer[65536];
    QByteArray payload;
    // The loop runs for `seconds` of this thread's timer or until a failure. The 100 ms poll
    // timeout lets it notice the deadline even when no reply comes.
    while (!*failed && timer.elapsed() < seconds * 1000) {
        if (::poll(polled.data(), nfds_t(polled.size()), 100) <= 0)
            continue;
        for (size_t i = 0; i < polled.size(); ++i) {
            if (!(polled[i].revents & POLLIN))
                continue;
            Connection &connection = connections[i];
            const ssize_t n = ::recv(connection.fd, buffer, sizeof buffer, 0);
            if (n <= 0) {
                *failed = true;
                break;
            }
            connection.reader.append(QByteArray(buffer, n));
            // One read may complete a frame or hold only part of one, so every whole frame in the
            // buffer is drained.
            while (connection.reader.next(&payload) == FrameReader::Status::Frame) {
                ++answered;
                const qint64 now = timer.nsecsElapsed();
                // Latency is measured from sentNs to the moment the whole reply is decoded: a
                // query sent at 2 000 000 ns and answered at 2 350 000 ns counts as 350 µs.
                latenciesUs->push_back((now - connection.sentNs) / 1000);
                // sentNs is set before the next send, so the next latency includes the send
                // itself.
                connection.sentNs = now;
                // Keys are walked cyclically: with 1000 keys, index 999 wraps round to 0.
                connection.next = (connection.next + 1) % int(queries.size());
                if (!sendAll(connection.fd, queries[connection.next]))
                    *failed = true;
                // A refused statement is no answer: a figure of them would be the error's speed.
                if (!saysOk(payload))
                    *failed = true;
            }
        }
    }
    return answered;
}

double percentileMs(std::vector<qint64> &sortedUs, double fraction)
{
    // With no samples, every percentile reads as 0 ms.
    if (sortedUs.empty())
        return 0;
    // The rank is the fraction times the count, truncated and then clamped to the last element.
    // With 200 samples, 0.99 gives index 198 and 0.5 gives index 100; with one sample, both give
    // index 0.
    const auto at = std::min(sortedUs.size() - 1, size_t(double(sortedUs.size()) * fraction));
    return double(sortedUs[at]) / 1000.0;
}

} // namespace

PointLoadResult runPointLoad(const PointLoad &load)
{
    QList<QByteArray> queries;
    // load.keys must be positive, because it is the modulus both below and in drive.
    for (int k = 0; k < load.keys; ++k)
        queries << pointQuery(k, load);
    // There is always at least one thread group, even when threads is zero or negative.
    std::vector<std::vector<Connection>> perThread(size_t(qMax(1, load.threads)));
    for (int c = 0; c < load.connections; ++c) {
        // Connections are dealt round-robin: 10 connections over 3 threads give groups of 4, 3 and
        // 3.
        Connection &connection = perThread[size_t(c) % perThread.size()].emplace_back();
        // Starting keys are spread out by steps of 37 so that connections begin on different rows;
        // with 1000 keys, connection 2 starts on K74.
        connection.next = (c * 37) % load.keys;
        // A connection that cannot be set up returns the default result at once, whose rate is -1.
        if (!setUp(connection, load))
            return {};
    }
    // Each thread adds its count once and may set failed. latencies holds one vector per thread,
    // so the threads never write to the same vector.
    std::atomic<qint64> answered = 0;
    std::atomic<bool> failed = false;
    std::vector<std::vector<qint64>> latencies(perThread.size());
    QElapsedTimer timer;
    timer.start();
    std::vector<std::thread> threads;
    for (size_t t = 0; t < perThread.size(); ++t) {
        // t is captured by value and everything else by reference. Those references stay valid
        // because every thread is joined before this function returns.
        threads.emplace_back([&, t] {
            bool threadFailed = false;
            answered += drive(perThread[t], queries, load.seconds, &threadFailed, &latencies[t]);
            if (threadFailed)
                failed = true;
        });
    }
    for (std::thread &thread : threads)
        thread.join();
    // elapsed runs from before the first thread starts until the last join, so the rate is over
    // the wall time of the whole run.
    const qint64 elapsed = timer.elapsed();
    for (auto &connections : perThread) {
        for (Connection &connection : connections)
            ::close(connection.fd);
    }
    if (failed.load())
        return {};
    std::vector<qint64> all;
    for (const auto &some : latencies)
        all.insert(all.end(), some.begin(), some.end());
    std::sort(all.begin(), all.end());
    // 30 000 answers in 3000 ms give 10 000 per second; qMax keeps an elapsed time of zero from
    // dividing by zero.
    return {answered.load() * 1000.0 / qMax<qint64>(1, elapsed), percentileMs(all, 0.5), percentileMs(all, 0.99)};
}
