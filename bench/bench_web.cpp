// Measures the phone page: a page request while 300 connections trickle
// their heads, 50 phones scanning every 2 s on kept-alive connections, 20
// phones signing in at once (a real key derivation each), and the server's
// resident memory after 10 requests of 250,000 header lines. One figure
// per line.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <QTextStream>
#include <QTimer>
#include <QUuid>

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "httpsprobe.h"
#include "phoneclient.h"
#include "testserver.h"

namespace {

const QString StockTake = QStringLiteral("ZCPD20260101001");
constexpr int SlowConnections = 300;
constexpr int ScanningPhones = 50;
constexpr int ScanSeconds = 20;
constexpr int SigningInPhones = 20;
constexpr int FloodRequests = 10;
constexpr int FloodLines = 250000;

void print(const QString &line)
{
    QTextStream(stdout) << line << Qt::endl;
}

// Runs `work` on a thread of its own while this thread's event loop goes
// on (the slow connections send from it).
void runBeside(const std::function<void()> &work)
{
    // Work runs on its own thread while this thread pumps events in 10 ms slices, so timers here
    // keep firing. done is atomic because both threads touch it.
    std::atomic<bool> done = false;
    std::thread thread([&] {
        work();
        done = true;
    });
    while (!done)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    thread.join();
}

// Phone `index` connects from an address of its own, as phones do.
QHostAddress phoneAddress(int index)
{
    return QHostAddress(QStringLiteral("127.0.%1.%2").arg(1 + index / 200).arg(2 + index % 200));
}

QByteArray signInRequest(const QString &password)
{
    const QJsonObject body{{QStringLiteral("accountSet"), QStringLiteral("1")},
                           {QStringLiteral("user"), QStringLiteral("admin")},
                           {QStringLiteral("password"), password}};
    return HttpsProbe::request("POST", "/api/signin", {}, QJsonDocument(body).toJson(QJsonDocument::Compact));
}

// Signs the probe in; its cookie, empty when refused.
QByteArray signIn(HttpsProbe &probe, const QString &password)
{
    probe.send(signInRequest(password));
    const HttpsProbe::Response response = probe.response(60000);
    // The cookie is the Set-Cookie value up to the first ';', with its attributes dropped. Any
    // status other than 200 gives an empty array, which callers test for.
    return response.status == 200 ? response.header("Set-Cookie").split(';').value(0) : QByteArray();
}

void slowConnections(quint16 port)
{
    std::vector<std::unique_ptr<HttpsProbe>> slow;
    // Every probe finishes its TLS handshake before any byte of the request head is sent.
    for (int i = 0; i < SlowConnections; ++i) {
        slow.push_back(std::make_unique<HttpsProbe>(port));
        slow.back()->waitForEncrypted();
    }
    const QByteArray head = HttpsProbe::request("GET", "/");
    int sent = 0;
    // Each tick sends the next byte of the head to all 300 probes. sent is captured by reference,
    // so one byte goes out at once and one more every 4 s.
    const auto trickle = [&] {
        for (auto &probe : slow)
            probe->send(head.mid(sent, 1));
        ++sent;
    };
    trickle();
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, trickle);
    timer.start(4000);
    // Past the second byte, within the head's deadline.
    QTest::qWait(4500);
    qint64 ms = -1;
    // The page request runs on a second thread so this thread's event loop keeps the trickle timer
    // going. ms stays -1 unless the page answers 200.
    runBeside([&] {
        QElapsedTimer clock;
        clock.start();
        PhoneClient phone(port);
        if (phone.get(QStringLiteral("/")).status == 200)
            ms = clock.elapsed();
    });
    print(QStringLiteral("phone page, %1 slow connections: page answered in %2 ms").arg(SlowConnections).arg(ms));
}

void headerFloods(TestServer &server, quint16 port)
{
    // Each line is 172 bytes plus the digits of i. Over 250,000 lines that comes to about
    // 44,388,900 bytes, which prints as 44 MB, and 184 bytes per line is a safe reservation.
    QByteArray flood = "GET / HTTP/1.1\r\nHost: phone\r\n";
    const QByteArray value(160, 'a');
    flood.reserve(qsizetype(FloodLines) * 184);
    for (int i = 0; i < FloodLines; ++i)
        flood += "X-Flood-" + QByteArray::number(i) + ": " + value + "\r\n";
    flood += "\r\n";
    // Growth is the resident-set difference across all ten requests. A shrink prints as negative
    // with no plus sign.
    const qint64 before = server.processStatus("VmRSS");
    int refused = 0;
    for (int i = 0; i < FloodRequests; ++i) {
        HttpsProbe probe(port);
        probe.waitForEncrypted();
        probe.sendUntilAnswered(flood);
        // A request counts as refused only when its answer has status 431.
        refused += probe.response().status == 431 ? 1 : 0;
    }
    const double grown = double(server.processStatus("VmRSS") - before) / 1024.0;
    print(QStringLiteral("phone page, %1 requests of %2 header lines (%3 MB each): resident memory %4%5 MiB, %6 answered 431")
              .arg(FloodRequests).arg(FloodLines).arg(flood.size() / 1000000)
              .arg(grown >= 0 ? QStringLiteral("+") : QString()).arg(grown, 0, 'f', 1).arg(refused));
}

void scanningPhones(TestServer &server, quint16 port)
{
    auto admin = server.connectToAccountSet();
    // The stock take and 200 cards with barcodes TX0 to TX199 exist before any phone starts.
    admin->exec(QStringLiteral("DataSetProvider1"),
                QStringLiteral("insert into T_ZC_PD (N_PD_ID, N_PD_M_ID, N_TYPE_ID, N_TYPE_ID2, N_TYPE_ID3, N_BUMEN, N_BD_REN, "
                               "N_REG_REMARK, N_REG_NAME, D_REG_DATE) values ('%1', '%1', '', '', '', '', '张三', '', "
                               "'admin', '2026-01-05')").arg(StockTake));
    for (int i = 0; i < 200; ++i)
        admin->exec(QStringLiteral("DataSetProvider1"),
                    QStringLiteral("insert into T_ENTERPRISE (N_ID, N_M_ID, N_TX_NUM, N_LB_ID, N_ZL_ID, N_XL_ID, N_BUMEN, "
                                   "N_STATE, N_JIECHU) values ('ZC%1', 'ZCXX%1', 'TX%1', '电子设备', '电脑', '', '一车间', "
                                   "'使用中', '未借出')").arg(i));
    std::mutex mutex;
    std::vector<qint64> latencies;
    int failed = 0;
    std::vector<std::thread> phones;
    for (int p = 0; p < ScanningPhones; ++p) {
        phones.emplace_back([&, p] {
            HttpsProbe probe(port, phoneAddress(p));
            probe.waitForEncrypted();
            const QByteArray cookie = signIn(probe, QStringLiteral("407259"));
            const QByteArray path = "/api/stocktakes/" + StockTake.toLatin1() + "/scans";
            QElapsedTimer since;
            since.start();
            for (int n = 0; since.elapsed() < ScanSeconds * 1000; ++n) {
                // Phones scan at their own moments, every 2 s.
                const qint64 due = (p * 2000 / ScanningPhones) + n * 2000;
                if (due > since.elapsed())
                    std::this_thread::sleep_for(std::chrono::milliseconds(due - since.elapsed()));
                const QJsonObject scan{{QStringLiteral("id"), QUuid::createUuid().toString(QUuid::Id128)},
                                       {QStringLiteral("code"), QStringLiteral("TX%1").arg((p * 7 + n) % 220)},
                                       {QStringLiteral("at"), QString()}};
                QElapsedTimer clock;
                clock.start();
                probe.send(HttpsProbe::request("POST", path, "Cookie: " + cookie + "\r\n",
                                               QJsonDocument(scan).toJson(QJsonDocument::Compact)));
                const int status = probe.response().status;
                // The lock guards the shared latency list and the failure count. The response is
                // awaited before the lock is taken.
                const std::lock_guard lock(mutex);
                if (status == 200)
                    latencies.push_back(clock.elapsed());
                else
                    ++failed;
            }
        });
    }
    for (std::thread &phone : phones)
        phone.join();
    std::sort(latencies.begin(), latencies.end());
    // p90 is the sorted entry at index size × 9 / 10, so 500 scans give index 450. Both figures
    // are -1 when no scan succeeded.
    const qint64 p90 = latencies.empty() ? -1 : latencies[latencies.size() * 9 / 10];
    const qint64 worst = latencies.empty() ? -1 : latencies.back();
    print(QStringLiteral("phone page, %1 phones scanning every 2 s: p90 %2 ms, worst %3 ms (%4 scans, %5 failed)")
              .arg(ScanningPhones).arg(p90).arg(worst).arg(latencies.size()).arg(failed));
}

void signingIn(quint16 port)
{
    // What one sign-in costs alone, to read the figure below by.
    qint64 alone = -1;
    {
        // The lone sign-in uses address index 20, which none of the concurrent phones (0 to 19)
        // use.
        HttpsProbe probe(port, phoneAddress(SigningInPhones));
        probe.waitForEncrypted();
        QElapsedTimer clock;
        clock.start();
        if (!signIn(probe, QStringLiteral("407259")).isEmpty())
            alone = clock.elapsed();
    }
    // in counts successful sign-ins. last holds the latest finishing time and is raised by
    // compare-and-swap, so an earlier time never overwrites a later one.
    std::atomic<int> in = 0;
    std::atomic<qint64> last = 0;
    QElapsedTimer clock;
    std::vector<std::thread> phones;
    std::atomic<bool> go = false;
    for (int p = 0; p < SigningInPhones; ++p) {
        phones.emplace_back([&, p] {
            HttpsProbe probe(port, phoneAddress(p));
            probe.waitForEncrypted();
            // Each thread finishes TLS first and then spins until go, so the measured span covers
            // only the sign-in requests.
            while (!go)
                std::this_thread::yield();
            if (!signIn(probe, QStringLiteral("407259")).isEmpty()) {
                ++in;
                qint64 now = clock.elapsed(), seen = last;
                while (now > seen && !last.compare_exchange_weak(seen, now)) {
                }
            }
        });
    }
    // The clock starts before go is set, so every thread reads its elapsed time from the moment of
    // release.
    clock.start();
    go = true;
    for (std::thread &phone : phones)
        phone.join();
    print(QStringLiteral("phone page, %1 phones signing in at once: all in within %2 ms (%3 in; one alone %4 ms)")
              .arg(SigningInPhones).arg(last.load()).arg(in.load()).arg(alone));
}

bool startServer(TestServer &server, const QStringList &extra = {})
{
    // Extra arguments are appended after the web options. All phones sign in as the same user,
    // within the 200 sessions allowed in total and per user.
    return server.start(QStringList{QStringLiteral("--web-port"), QStringLiteral("0"), QStringLiteral("--web-sessions"),
                                    QStringLiteral("200"), QStringLiteral("--web-sessions-per-user"), QStringLiteral("200")}
                        + extra);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    TestServer server;
    if (!startServer(server)) {
        print(QStringLiteral("the server did not start"));
        return 1;
    }
    // The first three measurements use this server. The sign-in figure comes only from the second
    // server started below.
    const quint16 port = quint16(PhoneClient::webPort(server));
    slowConnections(port);
    headerFloods(server, port);
    scanningPhones(server, port);
    // A sign-in as the site has it: the password stored with the server's own rounds.
    TestServer real;
    if (!startServer(real, {QStringLiteral("--password-rounds"), QStringLiteral("600000")})) {
        print(QStringLiteral("the second server did not start"));
        return 1;
    }
    signingIn(quint16(PhoneClient::webPort(real)));
    return 0;
}
