// The phone stock-take page in a real browser (Debian's headless Chromium)
// against a real server: its fake camera films labels as the project prints
// them, a typed code waits out a cut network, and the stock-take ends up
// with each scan once.
#include <QtTest>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>

#include "assetlabel.h"
#include "testserver.h"

namespace {

const QString Account = QStringLiteral("DataSetProvider1");
const QString StockTake = QStringLiteral("ZCPD20261201001");

// A frame the label fills, as a phone held over it sees it.
QImage labelFrame(const AssetLabel &label, BarcodeSymbol::Kind kind)
{
    QImage frame(640, 480, QImage::Format_RGB32);
    frame.fill(Qt::white);
    QPainter painter(&frame);
    label.paint(painter, QRectF(20, 90, 600, 300), kind, 8.0);
    return frame;
}

// A .y4m video (what Chromium's fake camera plays in a loop): each image
// for `frames` frames at 10 a second, grey (4:2:0, chroma neutral).
bool writeVideo(const QString &path, const QList<QImage> &images, int frames)
{
    QFile file(path);
    if (images.isEmpty() || !file.open(QIODevice::WriteOnly))
        return false;
    const int width = images.first().width();
    const int height = images.first().height();
    file.write(QStringLiteral("YUV4MPEG2 W%1 H%2 F10:1 Ip A1:1 C420jpeg\n").arg(width).arg(height).toLatin1());
    const QByteArray chroma(width * height / 2, char(128));
    for (const QImage &image : images) {
        const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
        QByteArray luma;
        for (int y = 0; y < height; ++y)
            luma.append(reinterpret_cast<const char *>(grey.constScanLine(y)), width);
        for (int i = 0; i < frames; ++i) {
            file.write("FRAME\n");
            file.write(luma);
            file.write(chroma);
        }
    }
    return file.error() == QFileDevice::NoError;
}

} // namespace

class TestPhonePage : public QObject
{
    Q_OBJECT

private slots:
    void countsByCameraAndOffline();
};

void TestPhonePage::countsByCameraAndOffline()
{
    QVERIFY2(QFileInfo(QStringLiteral(CHROMIUM_PROGRAM)).isExecutable(), "Debian's chromium is not installed");
    TestServer server;
    QVERIFY(server.start({QStringLiteral("--web-port"), QStringLiteral("0")}));
    QVERIFY(server.waitForOutput(QStringLiteral("stock-take page on https://")));
    const int webPort = QRegularExpression(QStringLiteral("stock-take page on https://[^ ]*:(\\d+)/"))
                            .match(server.output()).captured(1).toInt();
    auto admin = server.connectToAccountSet();
    admin->exec(Account, QStringLiteral(
        "insert into T_ENTERPRISE (N_ID, N_M_ID, N_TX_NUM, N_LB_ID, N_ZL_ID, N_XL_ID, N_BUMEN, N_STATE, N_JIECHU) values "
        "('ZC1', 'ZCXX001', 'TX001', '电子设备', '电脑', '', '一车间', '使用中', '未借出'), "
        "('ZC2', 'ZCXX002', 'TX002', '电子设备', '电脑', '', '一车间', '使用中', '未借出'), "
        "('ZC3', 'ZCXX003', 'TX003', '电子设备', '电脑', '', '一车间', '使用中', '未借出')"));
    admin->exec(Account, QStringLiteral("insert into T_ZC_PD (N_PD_ID, N_PD_M_ID, N_TYPE_ID, N_TYPE_ID2, N_TYPE_ID3, N_BUMEN, "
                                        "N_BD_REN, N_REG_REMARK, N_REG_NAME, D_REG_DATE) values ('%1', '%1', '', '', '', "
                                        "'一车间', '张三', '', 'admin', '2026-12-01')").arg(StockTake));
    admin->exec(Account, QStringLiteral("insert into T_ZC_PD_DATA (N_PD_DATA_ID, N_PD_ID_FK, N_TYPE_ID, N_TYPE_ID2, N_TYPE_ID3, "
                                        "N_BUMEN, I_ZM_NUM, I_SJ_NUM, N_PD_REMARK, F_YK_NUM, D_PD_DATE) values "
                                        "('1', '%1', '电子设备', '电脑', '', '一车间', 3, 3, '', 0, '2026-12-01')").arg(StockTake));

    // The first asset's QR label (it holds the asset number), then the
    // second's Code 128 label (the barcode).
    QTemporaryDir folder;
    const QString video = folder.filePath(QStringLiteral("labels.y4m"));
    const AssetLabel qr{QStringLiteral("ZCXX001"), QStringLiteral("TX001"), QStringLiteral("电子设备/电脑"),
                        QStringLiteral("一车间"), QStringLiteral("张三")};
    const AssetLabel bars{QStringLiteral("ZCXX002"), QStringLiteral("TX002"), QStringLiteral("电子设备/电脑"),
                          QStringLiteral("一车间"), QStringLiteral("张三")};
    QVERIFY(writeVideo(video, {labelFrame(qr, BarcodeSymbol::Kind::QrCode), labelFrame(bars, BarcodeSymbol::Kind::Code128)},
                       15));

    const QString settingsFile = folder.filePath(QStringLiteral("settings.json"));
    QFile settings(settingsFile);
    QVERIFY(settings.open(QIODevice::WriteOnly));
    settings.write(QJsonDocument(QJsonObject{
                                     {QStringLiteral("chromium"), QStringLiteral(CHROMIUM_PROGRAM)},
                                     {QStringLiteral("video"), video},
                                     {QStringLiteral("profile"), folder.filePath(QStringLiteral("profile"))},
                                     {QStringLiteral("url"), QStringLiteral("https://127.0.0.1:%1/").arg(webPort)},
                                     {QStringLiteral("stockTake"), StockTake},
                                     {QStringLiteral("user"), QStringLiteral("admin")},
                                     {QStringLiteral("password"), QStringLiteral("407259")},
                                     {QStringLiteral("cameraCounts"), QStringLiteral("2")},
                                     {QStringLiteral("cameraNumbers"), QJsonArray{QStringLiteral("ZCXX001"), QStringLiteral("ZCXX002")}},
                                     {QStringLiteral("typed"), QStringLiteral("ZCXX003")},
                                     {QStringLiteral("finalCounts"), QStringLiteral("3")},
                                 })
                       .toJson());
    settings.close();

    QProcess driver;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("NODE_PATH"), QStringLiteral(WEB_NODE_MODULES));
    driver.setProcessEnvironment(environment);
    driver.setProcessChannelMode(QProcess::MergedChannels);
    driver.start(QStringLiteral(NODE_PROGRAM), {QStringLiteral(PHONE_PAGE_SCRIPT), settingsFile});
    QVERIFY(driver.waitForStarted());
    QVERIFY(driver.waitForFinished(280000));
    const QByteArray said = driver.readAll();
    QVERIFY2(driver.exitStatus() == QProcess::NormalExit && driver.exitCode() == 0, said.constData());

    // Each asset counted once, the typed one too, each scan with its own id.
    const ResultSet scans = admin->open(Account, QStringLiteral("select N_SCAN_CODE, N_SCAN_RESULT, N_SCAN_UID from T_ZC_PD_SCAN "
                                                                "order by I_SCAN_NO"));
    QStringList codes;
    QSet<QString> ids;
    for (const QVariantList &row : scans.rows) {
        codes.append(row.value(0).toString());
        QCOMPARE(row.value(1).toString(), QStringLiteral("已计数"));
        ids.insert(row.value(2).toString());
    }
    QCOMPARE(codes, (QStringList{QStringLiteral("ZCXX001"), QStringLiteral("TX002"), QStringLiteral("ZCXX003")}));
    QCOMPARE(ids.size(), 3);
    QCOMPARE(admin->open(Account, QStringLiteral("select I_SJ_NUM from T_ZC_PD_DATA")).rows.value(0).value(0).toInt(), 3);
    QCOMPARE(admin->open(QStringLiteral("DataSetProviderLogFile"),
                         QStringLiteral("select count(*) from LogFile where Computer = '手机 127.0.0.1'"))
                 .rows.value(0).value(0).toInt(),
             3);
}

QTEST_MAIN(TestPhonePage)
#include "tst_phonepage.moc"
