// The phone stock-take page in a real browser (Debian's headless Chromium)
// against a real server: its fake camera films labels as the project prints
// them, the network is cut and returns, and the stock-take ends up with each
// scan once, made or taken over by whom the log says. The page fits a
// phone's screen and speaks Chinese when the camera fails.
#include <QtTest>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>

#include "assetlabel.h"
#include "phoneclient.h"
#include "testserver.h"

namespace {

// Every statement these tests run goes to this account set; Log names the log database that
// loggedScans reads, and StockTake is the stock-take init creates.
const QString Account = QStringLiteral("DataSetProvider1");
const QString Log = QStringLiteral("DataSetProviderLogFile");
const QString StockTake = QStringLiteral("ZCPD20261201001");

// Builds the label of asset n so that it matches the rows init inserts: label(2) gives the numbers
// ZCXX002 and TX002, in 电子设备/电脑, 一车间. The "00" prefix fits only single-digit n, and the tests use
// 1 to 3.
AssetLabel label(int n)
{
    return {QStringLiteral("ZCXX00%1").arg(n), QStringLiteral("TX00%1").arg(n), QStringLiteral("电子设备/电脑"),
            QStringLiteral("一车间"), QStringLiteral("张三")};
}

// A frame the label fills, as a phone held over it sees it; none: nothing in view.
QImage labelFrame(const std::optional<AssetLabel> &label = {}, BarcodeSymbol::Kind kind = BarcodeSymbol::Kind::QrCode)
{
    // The label is drawn into a 600×300 box centred on the 640×480 frame, with 20 px of margin on
    // each side and 90 px above and below (20+600+20=640, 90+300+90=480). With no label the frame
    // stays plain white, so nothing in view can be decoded.
    QImage frame(640, 480, QImage::Format_RGB32);
    frame.fill(Qt::white);
    if (label) {
        QPainter painter(&frame);
        label->paint(painter, QRectF(20, 90, 600, 300), kind, 8.0);
    }
    return frame;
}

// A .y4m video (what Chromium's fake camera plays in a loop): each image
// for its number of frames at 10 a second, grey (4:2:0, chroma neutral).
bool writeVideo(const QString &path, const QList<std::pair<QImage, int>> &shots)
{
    QFile file(path);
    // With no shots there is no size to write in the header, so nothing is written.
    if (shots.isEmpty() || !file.open(QIODevice::WriteOnly))
        return false;
    // The header takes its size from the first shot, so every shot is expected at that size;
    // labelFrame always gives 640×480.
    const int width = shots.first().first.width();
    const int height = shots.first().first.height();
    // F10:1 sets 10 frames a second, so 15 frames show an image for 1.5 s. Ip marks progressive
    // frames, A1:1 square pixels, and C420jpeg 4:2:0 chroma.
    file.write(QStringLiteral("YUV4MPEG2 W%1 H%2 F10:1 Ip A1:1 C420jpeg\n").arg(width).arg(height).toLatin1());
    // In 4:2:0 each of the two chroma planes is (W/2)×(H/2), together W×H/2 bytes: 153600 for
    // 640×480. The value 128 leaves every pixel without colour.
    const QByteArray chroma(width * height / 2, char(128));
    for (const auto &[image, frames] : shots) {
        const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
        QByteArray luma;
        // Copying row by row, width bytes at a time, drops any padding QImage keeps at the end of
        // its scan lines.
        for (int y = 0; y < height; ++y)
            luma.append(reinterpret_cast<const char *>(grey.constScanLine(y)), width);
        for (int i = 0; i < frames; ++i) {
            file.write("FRAME\n");
            file.write(luma);
            file.write(chroma);
        }
    }
    // A failed write leaves an error on the file, so this is false if any frame did not reach the
    // disk.
    return file.error() == QFileDevice::NoError;
}

} // namespace

// QtTest runs init before each test slot and cleanup after it, so each test gets a fresh server,
// admin client and temporary folder.
class TestPhonePage : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void countsByCameraAndOffline();
    void aLabelInViewCountsOnceQuietly();
    void opensAndCountsOffline();
    void signOutOfflineReachesTheServerLater();
    void anotherUsersScansWaitForHim();
    void fitsAPhone_data();
    void fitsAPhone();
    void cameraErrorsInChinese_data();
    void cameraErrorsInChinese();
    void aHeldSignInSaysHowLong();

private:
    // What every run of the page needs: the browser, the page's address,
    // the stock-take and who signs in.
    QJsonObject settings(const QString &scenario);
    // Runs the page's scenario; false with what it said in *said.
    bool runPage(QJsonObject settings, QByteArray *said);
    qint64 number(const QString &sql);
    QStringList loggedScans();

    // m_folder holds the browser profile, settings.json and the videos, and is deleted after each
    // test. m_webPort is the web port the server picked.
    std::unique_ptr<TestServer> m_server;
    std::unique_ptr<RemoteClient> m_admin;
    std::unique_ptr<QTemporaryDir> m_folder;
    int m_webPort = 0;
};

// Checks that the browser is there, then starts a server and signs in as admin. It then seeds
// three assets (ZC1 to ZC3, which label(1) to label(3) depict) and one stock-take of 一车间 with its
// single data row.
void TestPhonePage::init()
{
    QVERIFY2(QFileInfo(QStringLiteral(CHROMIUM_PROGRAM)).isExecutable(), "Debian's chromium is not installed");
    m_folder = std::make_unique<QTemporaryDir>();
    m_server = std::make_unique<TestServer>();
    // With --web-port 0 the server picks a free web port, which PhoneClient::webPort then reads
    // back.
    QVERIFY(m_server->start({QStringLiteral("--web-port"), QStringLiteral("0")}));
    m_webPort = PhoneClient::webPort(*m_server);
    QVERIFY(m_webPort > 0);
    m_admin = m_server->connectToAccountSet();
    m_admin->exec(Account, QStringLiteral(
        "insert into T_ENTERPRISE (N_ID, N_M_ID, N_TX_NUM, N_LB_ID, N_ZL_ID, N_XL_ID, N_BUMEN, N_STATE, N_JIECHU) values "
        "('ZC1', 'ZCXX001', 'TX001', '电子设备', '电脑', '', '一车间', '使用中', '未借出'), "
        "('ZC2', 'ZCXX002', 'TX002', '电子设备', '电脑', '', '一车间', '使用中', '未借出'), "
        "('ZC3', 'ZCXX003', 'TX003', '电子设备', '电脑', '', '一车间', '使用中', '未借出')"));
    // StockTake is used as both N_PD_ID and N_PD_M_ID.
    m_admin->exec(Account, QStringLiteral("insert into T_ZC_PD (N_PD_ID, N_PD_M_ID, N_TYPE_ID, N_TYPE_ID2, N_TYPE_ID3, N_BUMEN, "
                                          "N_BD_REN, N_REG_REMARK, N_REG_NAME, D_REG_DATE) values ('%1', '%1', '', '', '', "
                                          "'一车间', '张三', '', 'admin', '2026-12-01')").arg(StockTake));
    // F_YK_NUM is given as I_SJ_NUM minus I_ZM_NUM, here 3-3=0; fitsAPhone keeps that rule with
    // 0-12=-12.
    m_admin->exec(Account, QStringLiteral("insert into T_ZC_PD_DATA (N_PD_DATA_ID, N_PD_ID_FK, N_TYPE_ID, N_TYPE_ID2, N_TYPE_ID3, "
                                          "N_BUMEN, I_ZM_NUM, I_SJ_NUM, N_PD_REMARK, F_YK_NUM, D_PD_DATE) values "
                                          "('1', '%1', '电子设备', '电脑', '', '一车间', 3, 3, '', 0, '2026-12-01')").arg(StockTake));
}

// The client is released before the server it is connected to, and the folder last.
void TestPhonePage::cleanup()
{
    m_admin.reset();
    m_server.reset();
    m_folder.reset();
}

// These are the admin's credentials and the https address of the server's web port on loopback.
// Tests add their own keys and override user, password or stockTake where they need to.
QJsonObject TestPhonePage::settings(const QString &scenario)
{
    return {{QStringLiteral("scenario"), scenario},
            {QStringLiteral("chromium"), QStringLiteral(CHROMIUM_PROGRAM)},
            {QStringLiteral("profile"), m_folder->filePath(QStringLiteral("profile"))},
            {QStringLiteral("url"), QStringLiteral("https://127.0.0.1:%1/").arg(m_webPort)},
            {QStringLiteral("stockTake"), StockTake},
            {QStringLiteral("user"), QStringLiteral("admin")},
            {QStringLiteral("password"), QStringLiteral("407259")}};
}

// Writes the settings to settings.json, overwriting the file each run, and runs the Node script on
// it with NODE_PATH pointing at the web modules. stdout and stderr are merged into *said. Success
// means the script started, ended within 280 s, and exited normally with code 0.
bool TestPhonePage::runPage(QJsonObject settings, QByteArray *said)
{
    const QString settingsFile = m_folder->filePath(QStringLiteral("settings.json"));
    QFile file(settingsFile);
    // If the settings cannot be written, this returns false without running the script and leaves
    // *said as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(QJsonDocument(settings).toJson()) < 0)
        return false;
    // Closing flushes the JSON before the script reads it.
    file.close();
    QProcess driver;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("NODE_PATH"), QStringLiteral(WEB_NODE_MODULES));
    driver.setProcessEnvironment(environment);
    driver.setProcessChannelMode(QProcess::MergedChannels);
    driver.start(QStringLiteral(NODE_PROGRAM), {QStringLiteral(PHONE_PAGE_SCRIPT), settingsFile});
    // A driver still running at the timeout yields false; said then holds whatever it wrote so
    // far.
    const bool finished = driver.waitForStarted() && driver.waitForFinished(280000);
    *said = driver.readAll();
    return finished && driver.exitStatus() == QProcess::NormalExit && driver.exitCode() == 0;
}

qint64 TestPhonePage::number(const QString &sql)
{
    // Returns the first column of the first row as an integer; a query with no rows comes out as 0
    // through the defaults of value().
    return m_admin->open(Account, sql).rows.value(0).value(0).toLongLong();
}

// Returns one "Person Remark" string for each log entry the phone page made from loopback, oldest
// first.
QStringList TestPhonePage::loggedScans()
{
    QStringList remarks;
    for (const QVariantList &row : m_admin->open(Log, QStringLiteral("select Person, Remark from LogFile where "
                                                                     "Computer = '手机 127.0.0.1' order by Time_CZ"))
                                       .rows)
        remarks.append(row.value(0).toString() + u' ' + row.value(1).toString());
    return remarks;
}

// The video shows asset 1's QR label for 1.5 s, then asset 2's Code 128 label for 1.5 s; asset 3
// is typed.
void TestPhonePage::countsByCameraAndOffline()
{
    // The first asset's QR label (it holds the asset number), then the
    // second's Code 128 label (the barcode).
    const QString video = m_folder->filePath(QStringLiteral("labels.y4m"));
    QVERIFY(writeVideo(video, {{labelFrame(label(1), BarcodeSymbol::Kind::QrCode), 15},
                               {labelFrame(label(2), BarcodeSymbol::Kind::Code128), 15}}));
    QJsonObject run = settings(QStringLiteral("counting"));
    run.insert(QStringLiteral("video"), video);
    run.insert(QStringLiteral("cameraCounts"), QStringLiteral("2"));
    run.insert(QStringLiteral("cameraNumbers"), QJsonArray{QStringLiteral("ZCXX001"), QStringLiteral("ZCXX002")});
    run.insert(QStringLiteral("typed"), QStringLiteral("ZCXX003"));
    run.insert(QStringLiteral("finalCounts"), QStringLiteral("3"));
    QByteArray said;
    QVERIFY2(runPage(run, &said), said.constData());

    // Each asset counted once, the typed one too, each scan with its own id.
    const ResultSet scans = m_admin->open(Account, QStringLiteral("select N_SCAN_CODE, N_SCAN_RESULT, N_SCAN_UID from T_ZC_PD_SCAN "
                                                                  "order by I_SCAN_NO"));
    QStringList codes;
    QSet<QString> ids;
    for (const QVariantList &row : scans.rows) {
        codes.append(row.value(0).toString());
        QCOMPARE(row.value(1).toString(), QStringLiteral("已计数"));
        ids.insert(row.value(2).toString());
    }
    // The QR label yields the asset number (ZCXX001) and the Code 128 label the barcode (TX002),
    // both in the order they were scanned.
    QCOMPARE(codes, (QStringList{QStringLiteral("ZCXX001"), QStringLiteral("TX002"), QStringLiteral("ZCXX003")}));
    // The set drops repeated ids, so any scan sharing its id with another would bring this below
    // 3.
    QCOMPARE(ids.size(), 3);
    QCOMPARE(number(QStringLiteral("select I_SJ_NUM from T_ZC_PD_DATA")), 3);
    // Each of the three scans also wrote exactly one entry to the log.
    QCOMPARE(loggedScans().size(), 3);
}

void TestPhonePage::aLabelInViewCountsOnceQuietly()
{
    // One label held in view for six seconds, another shown briefly, then
    // nothing for five: each is counted once, and scanned again after it
    // left the view it is 已扫描过.
    const QString video = m_folder->filePath(QStringLiteral("held.y4m"));
    // At 10 frames a second: asset 1 for 6 s, asset 2 for 1.5 s, then 5 s of blank white frames,
    // 12.5 s in all, played in a loop.
    QVERIFY(writeVideo(video, {{labelFrame(label(1), BarcodeSymbol::Kind::QrCode), 60},
                               {labelFrame(label(2), BarcodeSymbol::Kind::QrCode), 15},
                               {labelFrame(), 50}}));
    QJsonObject run = settings(QStringLiteral("labelInView"));
    run.insert(QStringLiteral("video"), video);
    run.insert(QStringLiteral("cameraCodes"), QJsonArray{QStringLiteral("ZCXX001"), QStringLiteral("ZCXX002")});
    run.insert(QStringLiteral("cameraNumbers"), QJsonArray{QStringLiteral("ZCXX001"), QStringLiteral("ZCXX002")});
    QByteArray said;
    QVERIFY2(runPage(run, &said), said.constData());
    // Only two rows, although asset 1 stays in view for 60 frames and the video repeats.
    QCOMPARE(number(QStringLiteral("select count(*) from T_ZC_PD_SCAN")), 2);
    QCOMPARE(number(QStringLiteral("select I_SJ_NUM from T_ZC_PD_DATA")), 2);
}

void TestPhonePage::opensAndCountsOffline()
{
    const QString video = m_folder->filePath(QStringLiteral("label.y4m"));
    // Asset 2's Code 128 label for 1 s; asset 1 is typed in. The script is given the text it
    // expects for the stock-take's line ("line").
    QVERIFY(writeVideo(video, {{labelFrame(label(2), BarcodeSymbol::Kind::Code128), 10}}));
    QJsonObject run = settings(QStringLiteral("offline"));
    run.insert(QStringLiteral("video"), video);
    run.insert(QStringLiteral("typed"), QStringLiteral("ZCXX001"));
    run.insert(QStringLiteral("line"), QStringLiteral("电子设备/电脑 · 一车间"));
    run.insert(QStringLiteral("finalCounts"), QStringLiteral("2"));
    QByteArray said;
    QVERIFY2(runPage(run, &said), said.constData());
    // Both scans made offline reach the server once.
    QCOMPARE(number(QStringLiteral("select count(*) from T_ZC_PD_SCAN")), 2);
    QCOMPARE(number(QStringLiteral("select I_SJ_NUM from T_ZC_PD_DATA")), 2);
}

// The script itself checks everything; the test passes when it exits with 0.
void TestPhonePage::signOutOfflineReachesTheServerLater()
{
    QByteArray said;
    QVERIFY2(runPage(settings(QStringLiteral("signOutOffline")), &said), said.constData());
}

void TestPhonePage::anotherUsersScansWaitForHim()
{
    // Adds the second phone user, clerk; the script signs in as this counter with counterPassword,
    // types ZCXX001 and throws away ZCXX002.
    phoneusers::add(*m_admin, 2, QStringLiteral("clerk"), phoneusers::only(19));
    QJsonObject run = settings(QStringLiteral("othersScans"));
    run.insert(QStringLiteral("counter"), QStringLiteral("clerk"));
    run.insert(QStringLiteral("counterPassword"), QStringLiteral("pw"));
    run.insert(QStringLiteral("typed"), QStringLiteral("ZCXX001"));
    run.insert(QStringLiteral("discarded"), QStringLiteral("ZCXX002"));
    QByteArray said;
    QVERIFY2(runPage(run, &said), said.constData());
    // The counter's scan counted once, sent by the administrator and logged
    // as the counter's; the one thrown away never reached the server.
    QCOMPARE(number(QStringLiteral("select count(*) from T_ZC_PD_SCAN")), 1);
    // The single log entry is in admin's name and says in its remark that the scan was clerk's,
    // sent by admin.
    QCOMPARE(loggedScans(), QStringList{QStringLiteral("admin 手机扫描盘点%1 ZCXX001：已计数（clerk 的扫描，由 admin 发送）")
                                            .arg(StockTake)});
}

void TestPhonePage::fitsAPhone_data()
{
    // Each row runs fitsAPhone once, at 320, 390 and 430 px wide.
    QTest::addColumn<int>("width");
    QTest::newRow("320 px") << 320;
    QTest::newRow("390 px") << 390;
    QTest::newRow("430 px") << 430;
}

void TestPhonePage::fitsAPhone()
{
    QFETCH(int, width);
    // Names longer than any phone's screen: the user, the stock-take, its
    // scope, its group and a scanned asset.
    const QString user = QStringLiteral("仓库管理员兼资产盘点负责人欧阳修远");
    const QString longTake = QStringLiteral("ZCPD2026120100100000000000000000000000001");
    const QString department = QStringLiteral("第一生产基地总装车间二工段东区成品仓库");
    // The long user name signs in with password "pw", as set in the run below.
    phoneusers::add(*m_admin, 2, user, phoneusers::only(19));
    m_admin->exec(Account, QStringLiteral("insert into T_ZC_PD (N_PD_ID, N_PD_M_ID, N_TYPE_ID, N_TYPE_ID2, N_TYPE_ID3, N_BUMEN, "
                                          "N_BD_REN, N_REG_REMARK, N_REG_NAME, D_REG_DATE) values ('%1', '%1', '电子设备', "
                                          "'便携式计算机及其外围设备', '', '%2', '%3', '', 'admin', '2026-12-02')")
                               .arg(longTake, department, user));
    m_admin->exec(Account, QStringLiteral("insert into T_ZC_PD_DATA (N_PD_DATA_ID, N_PD_ID_FK, N_TYPE_ID, N_TYPE_ID2, N_TYPE_ID3, "
                                          "N_BUMEN, I_ZM_NUM, I_SJ_NUM, N_PD_REMARK, F_YK_NUM, D_PD_DATE) values "
                                          "('1', '%1', '电子设备', '便携式计算机及其外围设备', '', '%2', 12, 0, '', -12, "
                                          "'2026-12-02')").arg(longTake, department));
    // One scan is stored in advance, with a long asset name and the result 不在盘点范围, so the page has
    // a long list entry to lay out.
    m_admin->exec(Account, QStringLiteral("insert into T_ZC_PD_SCAN (N_PD_ID_FK, I_SCAN_NO, N_SCAN_CODE, N_ZC_ID, N_M_ID, N_ZC_NAME, "
                                          "N_BUMEN, N_SCAN_RESULT, D_SCAN_DATE, N_SCAN_UID) values ('%1', 1, 'TX001', 'ZC1', "
                                          "'ZCXX001', '电子设备 便携式计算机及其外围设备 高性能移动图形工作站十七英寸', '%2', "
                                          "'不在盘点范围', '2026-12-02', 'layout-scan-0001')").arg(longTake, department));
    QJsonObject run = settings(QStringLiteral("layout"));
    run.insert(QStringLiteral("width"), width);
    run.insert(QStringLiteral("stockTake"), longTake);
    run.insert(QStringLiteral("user"), user);
    run.insert(QStringLiteral("password"), QStringLiteral("pw"));
    run.insert(QStringLiteral("counter"), QStringLiteral("另一位同样名字很长的资产盘点人员上官婉儿"));
    QByteArray said;
    QVERIFY2(runPage(run, &said), said.constData());
}

void TestPhonePage::cameraErrorsInChinese_data()
{
    // How the camera fails: a DOMException the browser gives, a permission
    // refused, or a page opened without https.
    QTest::addColumn<QString>("failure");
    QTest::addColumn<QString>("message");
    // Each row pairs how the camera fails, either an error expression or the word "denied" or
    // "insecure", with the Chinese message the page has to show for it.
    QTest::newRow("not found") << "new DOMException('Requested device not found', 'NotFoundError')"
                               << QStringLiteral("无法打开相机：没有找到可用的相机");
    QTest::newRow("refused") << "denied" << QStringLiteral("无法打开相机：请允许本页使用相机");
    QTest::newRow("in use") << "new DOMException('Could not start video source', 'NotReadableError')"
                            << QStringLiteral("无法打开相机：相机正被其他应用使用，请先关闭它");
    QTest::newRow("not secure") << "insecure" << QStringLiteral("无法打开相机：本页须用 https:// 地址打开");
    QTest::newRow("anything else") << "new TypeError('Failed to execute getUserMedia')"
                                   << QStringLiteral("无法打开相机，请重试，或输入资产编号");
}

// Hands the failure and the expected message to the script, which makes the camera fail that way
// and checks the text.
void TestPhonePage::cameraErrorsInChinese()
{
    QFETCH(QString, failure);
    QFETCH(QString, message);
    QJsonObject run = settings(QStringLiteral("cameraError"));
    run.insert(QStringLiteral("cameraFailure"), failure);
    run.insert(QStringLiteral("cameraMessage"), message);
    QByteArray said;
    QVERIFY2(runPage(run, &said), said.constData());
}

// The script checks what the page says while a sign-in is held; the test only needs it to exit
// with 0.
void TestPhonePage::aHeldSignInSaysHowLong()
{
    QByteArray said;
    QVERIFY2(runPage(settings(QStringLiteral("signInHold")), &said), said.constData());
}

// Builds the application and runs every private slot, with init and cleanup around each test.
QTEST_MAIN(TestPhonePage)
#include "tst_phonepage.moc"
