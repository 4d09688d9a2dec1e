// Asset labels: symbols that decode with an independent reader, sheet
// layout, and the barcode offered to assets without one.
#include <QtTest>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QMenu>
#include <QImage>
#include <QLabel>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTableView>
#include <QToolButton>

#include "assetlabel.h"
#include "clientfixture.h"
#include "datagrid.h"
#include "reportprinter.h"
#include "sqlroutines.h"
#include "tfrmassetlabels.h"
#include "tfrmdatamodule.h"
#include "tfrmgdzcdengji.h"
#include "tfrmgdzcdengji_qry.h"

class TestAssetLabels : public QObject
{
    Q_OBJECT

private slots:
    void labelDecodesToItsSymbolData_data();
    void labelDecodesToItsSymbolData();
    void a4SheetHoldsTwentyFourLabels();
    void assetWithoutBarcodeIsOfferedItsNumber_data();
    void assetWithoutBarcodeIsOfferedItsNumber();
    void registerQueryPrintsTheSelectedAssets();
    void cardPrintsItsAsset();
    void rollPdfHasOneLabelPerPage();

private:
    void startServer();
    std::unique_ptr<ClientFixture> m_fixture;
};

namespace {

const AssetLabel Sample{QStringLiteral("ZCXX20261212001"), QStringLiteral("6901234567892"),
                        QStringLiteral("电子设备 / 电脑 / 笔记本"), QStringLiteral("财务部"), QStringLiteral("张三")};

// What zbarimg reads from the image, one symbol per line.
QStringList decode(const QImage &image, QString *why)
{
    const QString zbarimg = QStandardPaths::findExecutable(QStringLiteral("zbarimg"));
    if (zbarimg.isEmpty()) {
        *why = QStringLiteral("zbarimg not installed");
        return {};
    }
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("label.png"));
    image.save(file);
    QProcess reader;
    reader.start(zbarimg, {QStringLiteral("--raw"), QStringLiteral("-q"), file});
    reader.waitForFinished(30000);
    return QString::fromUtf8(reader.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
}

int pdfPages(const QByteArray &pdf)
{
    static const QRegularExpression page(QStringLiteral("/Type\\s*/Page[^s]"));
    return int(QString::fromLatin1(pdf).count(page));
}

} // namespace

void TestAssetLabels::startServer()
{
    m_fixture = std::make_unique<ClientFixture>();
    QVERIFY(m_fixture->start());
    m_fixture->logInAsAdmin();
}

void TestAssetLabels::labelDecodesToItsSymbolData_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("expected");
    QTest::newRow("Code 128 holds the barcode") << int(BarcodeSymbol::Kind::Code128) << Sample.barcode;
    QTest::newRow("QR holds the asset number") << int(BarcodeSymbol::Kind::QrCode) << Sample.number;
}

void TestAssetLabels::labelDecodesToItsSymbolData()
{
    QFETCH(int, kind);
    QFETCH(QString, expected);
    // A 50 x 30 mm thermal label at 300 dpi.
    const qreal dotsPerMm = 300 / 25.4;
    QImage image(QSize(qRound(50 * dotsPerMm), qRound(30 * dotsPerMm)), QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        Sample.paint(painter, QRectF(QPointF(0, 0), image.size()), BarcodeSymbol::Kind(kind), dotsPerMm);
    }
    QString why;
    const QStringList decoded = decode(image, &why);
    if (!why.isEmpty())
        QSKIP(qPrintable(why + QStringLiteral(": cannot check the labels with an independent reader")));
    QCOMPARE(decoded, QStringList{expected});
}

void TestAssetLabels::a4SheetHoldsTwentyFourLabels()
{
    const LabelStock sheet = LabelStock::presets().at(1);
    QCOMPARE(sheet.labelsPerPage(), 24);
    QCOMPARE(sheet.pageCount(24), 1);
    QCOMPARE(sheet.pageCount(25), 2);
    const QRectF page(QPointF(0, 0), sheet.page);
    for (int i = 0; i < 24; ++i) {
        QVERIFY(page.contains(sheet.labelRect(i)));
        for (int j = 0; j < i; ++j)
            QVERIFY(!sheet.labelRect(i).intersected(sheet.labelRect(j)).isValid()
                    || sheet.labelRect(i).intersected(sheet.labelRect(j)).isEmpty());
    }
    QCOMPARE(sheet.labelRect(2).topLeft(), QPointF(140, 0.5));
    QCOMPARE(sheet.labelRect(23).bottomRight(), QPointF(210, 296.5));

    // 30 labels: a full sheet and a second one, as a PDF.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("labels.pdf"));
    const QList<AssetLabel> labels(30, Sample);
    const QPageLayout layout(QPageSize(sheet.page, QPageSize::Millimeter), QPageLayout::Portrait, QMarginsF());
    QVERIFY(ReportPrinter::writePdfPages([&](QPagedPaintDevice &device, QPainter &painter) {
        paintLabelSheets(device, painter, labels, sheet, BarcodeSymbol::Kind::Code128);
    }, layout, path));
    QFile pdf(path);
    QVERIFY(pdf.open(QIODevice::ReadOnly));
    QCOMPARE(pdfPages(pdf.readAll()), 2);
}

void TestAssetLabels::assetWithoutBarcodeIsOfferedItsNumber_data()
{
    QTest::addColumn<bool>("qr");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QStringList>("said");
    QTest::addColumn<QString>("storedBarcode");
    QTest::addColumn<int>("labels");
    const QString question = QStringLiteral("有 1 项资产没有条形码，是否以各自的资产编号作为条形码并保存？");
    QTest::newRow("yes") << false << int(QMessageBox::Yes) << QStringList{question} << "ZC-1" << 2;
    QTest::newRow("no") << false << int(QMessageBox::No)
                        << QStringList{question, QStringLiteral("以下资产没有可用的条形码，未打印标签：ZC-1")} << "" << 1;
    QTest::newRow("QR needs none") << true << int(QMessageBox::Yes) << QStringList() << "" << 2;
}

void TestAssetLabels::assetWithoutBarcodeIsOfferedItsNumber()
{
    QFETCH(bool, qr);
    QFETCH(int, answer);
    QFETCH(QStringList, said);
    QFETCH(QString, storedBarcode);
    QFETCH(int, labels);
    startServer();
    ExecSql(dataModule().ADOQryComm, QStringLiteral("insert into T_ENTERPRISE (N_ID, N_M_ID, N_TX_NUM, N_BUMEN) values "
                                                    "('K1', 'ZC-1', '', '财务部'), ('K2', 'ZC-2', 'B2', '行政部')"));
    TfrmAssetLabels dialog({QStringLiteral("K1"), QStringLiteral("K2")});
    QCOMPARE(dialog.LabelCount->text(), QStringLiteral("共 2 项资产"));
    dialog.RadioQr->setChecked(qr);
    m_fixture->prompt.answers = {QMessageBox::StandardButton(answer)};
    const QList<AssetLabel> prepared = dialog.prepareLabels();
    QCOMPARE(m_fixture->prompt.texts(), said);
    QCOMPARE(prepared.size(), labels);
    QCOMPARE(dialog.barcodesSaved(), !storedBarcode.isEmpty());
    auto other = m_fixture->server.connectToAccountSet();
    QCOMPARE(other->open(QStringLiteral("DataSetProvider1"), QStringLiteral("select N_TX_NUM from T_ENTERPRISE where N_ID = 'K1'"))
                 .rows.value(0).value(0).toString(),
             storedBarcode);
    if (labels == 2 && !qr)
        QCOMPARE(prepared.first().barcode, QStringLiteral("ZC-1"));
    m_fixture.reset();
}

void TestAssetLabels::registerQueryPrintsTheSelectedAssets()
{
    startServer();
    ExecSql(dataModule().ADOQryComm, QStringLiteral("insert into T_ENTERPRISE (N_ID, N_M_ID, N_TX_NUM) values "
                                                    "('K1', 'ZC-1', 'B1'), ('K2', 'ZC-2', 'B2'), ('K3', 'ZC-3', 'B3')"));
    TfrmGDZCDengJi_Qry query;
    query.start();
    query.ToolBtnClear->click();
    query.ToolBtnQry->click();
    QCOMPARE(query.ADOQryTotal->recordCount(), 3);
    QTableView *view = query.DBGridTotal->view();
    view->selectionModel()->select(view->model()->index(0, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    view->selectionModel()->select(view->model()->index(2, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    auto *button = query.findChild<QToolButton *>(QStringLiteral("ToolBtnLabel"));
    QVERIFY(button);
    QString shown;
    QTimer::singleShot(0, this, [&] {
        if (auto *dialog = qobject_cast<TfrmAssetLabels *>(QApplication::activeModalWidget())) {
            shown = dialog->LabelCount->text();
            dialog->close();
        }
    });
    button->click();
    QCOMPARE(shown, QStringLiteral("共 2 项资产"));
    m_fixture.reset();
}

void TestAssetLabels::cardPrintsItsAsset()
{
    startServer();
    ExecSql(dataModule().ADOQryComm, QStringLiteral("insert into T_ENTERPRISE (N_ID, N_M_ID, N_TX_NUM, N_BAOGUANYUN, N_STATE, N_JIECHU) "
                                                    "values ('K1', 'ZC-1', '', '张三', '使用中', '未借出')"));
    TfrmGDZCDengJi card;
    QVERIFY(card.start(Tfrmpattern_GDZC_Add::Opening::Browse, QStringLiteral("N_ID"), QStringLiteral("K1")));
    QAction *entry = nullptr;
    for (QAction *action : card.ToolBtnPrint->menu()->actions()) {
        if (action->text() == u"打印资产标签")
            entry = action;
    }
    QVERIFY(entry);
    QString shown;
    QTimer::singleShot(0, this, [&] {
        if (auto *dialog = qobject_cast<TfrmAssetLabels *>(QApplication::activeModalWidget())) {
            shown = dialog->LabelCount->text();
            dialog->prepareLabels(); // the number becomes the barcode (answered yes)
            dialog->close();
        }
    });
    entry->trigger();
    QCOMPARE(shown, QStringLiteral("共 1 项资产"));
    QCOMPARE(card.EditTiaoXingMa->text(), QStringLiteral("ZC-1")); // the card shows what was saved
    m_fixture.reset();
}

void TestAssetLabels::rollPdfHasOneLabelPerPage()
{
    startServer();
    ExecSql(dataModule().ADOQryComm, QStringLiteral("insert into T_ENTERPRISE (N_ID, N_M_ID, N_TX_NUM) values "
                                                    "('K1', 'ZC-1', 'B1'), ('K2', 'ZC-2', 'B2'), ('K3', 'ZC-3', 'B3')"));
    TfrmAssetLabels dialog({QStringLiteral("K1"), QStringLiteral("K2"), QStringLiteral("K3")});
    QCOMPARE(dialog.ComboBoxStock->currentIndex(), 0); // the 50 x 30 mm roll
    QTemporaryDir dir;
    m_fixture->prompt.fileAnswers = {dir.filePath(QStringLiteral("labels"))};
    dialog.BtnPdf->click();
    QFile pdf(dir.filePath(QStringLiteral("labels.pdf")));
    QVERIFY(pdf.open(QIODevice::ReadOnly));
    const QByteArray bytes = pdf.readAll();
    QCOMPARE(pdfPages(bytes), 3);
    // 50 x 30 mm, wider than high: 141.7 x 85.0 points.
    static const QRegularExpression mediaBox(QStringLiteral("/MediaBox \\[0 0 ([0-9.]+) ([0-9.]+)\\]"));
    const QRegularExpressionMatch box = mediaBox.match(QString::fromLatin1(bytes));
    QVERIFY(box.hasMatch());
    QCOMPARE(qRound(box.captured(1).toDouble()), 142);
    QCOMPARE(qRound(box.captured(2).toDouble()), 85);
    m_fixture.reset();
}

QTEST_MAIN(TestAssetLabels)
#include "tst_assetlabels.moc"
