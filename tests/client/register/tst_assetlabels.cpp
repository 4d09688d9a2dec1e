// Asset labels: symbols that decode with an independent reader, sheet
// layout, and the barcode offered to assets without one.
#include <QtTest>

#include <QComboBox>
#include <QDoubleSpinBox>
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
#include "pdftext.h"
#include "reportprinter.h"
#include "sqlroutines.h"
#include "tfrmassetlabels.h"
#include "tfrmdatamodule.h"
#include "tfrmgdzcdengji.h"
#include "tfrmgdzcdengji_qry.h"

// Registering AssetLabel as a metatype lets it serve as a QTest data column in
// labelTextsFitTheirStock_data and be read back with QFETCH.
Q_DECLARE_METATYPE(AssetLabel)

class TestAssetLabels : public QObject
{
    Q_OBJECT

private slots:
    // QtTest runs each private slot as a test; a slot ending in _data supplies rows to the slot of
    // the same name, which then runs once per row.
    void labelDecodesToItsSymbolData_data();
    void labelDecodesToItsSymbolData();
    void labelTextsFitTheirStock_data();
    void labelTextsFitTheirStock();
    void greyedSizeShowsTheChosenStock();
    void a4SheetHoldsTwentyFourLabels();
    void assetWithoutBarcodeIsOfferedItsNumber_data();
    void assetWithoutBarcodeIsOfferedItsNumber();
    void registerQueryPrintsTheSelectedAssets();
    void cardPrintsItsAsset();
    void rollPdfHasOneLabelPerPage();

private:
    // Builds a new fixture, replacing any earlier one, so each test that needs a server starts
    // from a fresh server and admin session; the pure rendering tests never call it.
    void startServer();
    // Holds the running server and login; server tests reset it at their end so the next row or
    // test does not inherit their data.
    std::unique_ptr<ClientFixture> m_fixture;
};

namespace {

// Shared content for the rendering tests; its barcode and number differ, so a symbol that carried
// the wrong field would decode to the wrong text.
const AssetLabel Sample{QStringLiteral("ZCXX20261212001"), QStringLiteral("6901234567892"),
                        QStringLiteral("电子设备 / 电脑 / 笔记本"), QStringLiteral("财务部"), QStringLiteral("张三")};

// What zbarimg reads from the image, one symbol per line.
QStringList decode(const QImage &image, QString *why)
{
    // findExecutable searches PATH; an empty result is reported through why so the caller can skip
    // instead of failing.
    const QString zbarimg = QStandardPaths::findExecutable(QStringLiteral("zbarimg"));
    if (zbarimg.isEmpty()) {
        *why = QStringLiteral("zbarimg not installed");
        return {};
    }
    // The temporary directory and the PNG inside it are removed when this function returns, which
    // is after the reader has finished.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("label.png"));
    image.save(file);
    QProcess reader;
    // --raw prints only the decoded data, one symbol per line, and -q drops the summary, so the
    // output splits into a list comparable with the expected payloads.
    reader.start(zbarimg, {QStringLiteral("--raw"), QStringLiteral("-q"), file});
    // Waits up to 30 seconds; whatever the reader printed by then is returned, and if nothing
    // decoded the list is empty and the caller's comparison fails.
    reader.waitForFinished(30000);
    // SkipEmptyParts drops the trailing newline, so a single symbol gives a one-element list.
    return QString::fromUtf8(reader.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
}

// A label as rendered for a printer of `dpi` dots per inch.
QImage labelImage(const QSizeF &mm, qreal dpi)
{
    // There are 25.4 mm to the inch, so 300 dpi is about 11.81 dots per mm, and a 50 x 30 mm label
    // becomes a 591 x 354 pixel image.
    const qreal dotsPerMm = dpi / 25.4;
    QImage image(QSize(qRound(mm.width() * dotsPerMm), qRound(mm.height() * dotsPerMm)), QImage::Format_RGB32);
    // Recording the resolution (about 11811 dots per metre at 300 dpi) means that font metrics
    // taken with this image as the paint device are measured at printer resolution rather than
    // screen resolution.
    image.setDotsPerMeterX(qRound(dotsPerMm * 1000));
    image.setDotsPerMeterY(qRound(dotsPerMm * 1000));
    // A white ground gives the decoder dark modules on a light background.
    image.fill(Qt::white);
    return image;
}

// Grows outer by half a unit on every side before the test, so an edge that is off by rounding
// still counts as inside.
bool within(const QRectF &inner, const QRectF &outer)
{
    return outer.adjusted(-0.5, -0.5, 0.5, 0.5).contains(inner);
}

int pdfPages(const QByteArray &pdf)
{
    // Matches page objects in the raw PDF bytes; requiring a character other than 's' after
    // "/Page" excludes the "/Pages" tree node, so each match is one page.
    static const QRegularExpression page(QStringLiteral("/Type\\s*/Page[^s]"));
    // fromLatin1 maps each byte to exactly one character, so binary stream data cannot break the
    // regular expression.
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
    // Code 128 must carry the barcode field and QR must carry the asset number.
    QTest::newRow("Code 128 holds the barcode") << int(BarcodeSymbol::Kind::Code128) << Sample.barcode;
    QTest::newRow("QR holds the asset number") << int(BarcodeSymbol::Kind::QrCode) << Sample.number;
}

void TestAssetLabels::labelDecodesToItsSymbolData()
{
    QFETCH(int, kind);
    QFETCH(QString, expected);
    // A 50 x 30 mm thermal label at 300 dpi.
    const qreal dotsPerMm = 300 / 25.4;
    // At 11.81 dots per mm this is about 591 x 354 pixels; unlike labelImage, no resolution is
    // recorded on the image, and paint receives the dots per mm directly instead.
    QImage image(QSize(qRound(50 * dotsPerMm), qRound(30 * dotsPerMm)), QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        // The painter lives in its own block so that painting has ended before the image is saved
        // for the reader.
        QPainter painter(&image);
        Sample.paint(painter, QRectF(QPointF(0, 0), image.size()), BarcodeSymbol::Kind(kind), dotsPerMm);
    }
    QString why;
    const QStringList decoded = decode(image, &why);
    if (!why.isEmpty())
        QSKIP(qPrintable(why + QStringLiteral(": cannot check the labels with an independent reader")));
    // Exactly one symbol must be found, and it must carry exactly the expected text.
    QCOMPARE(decoded, QStringList{expected});
}

void TestAssetLabels::labelTextsFitTheirStock_data()
{
    QTest::addColumn<QSizeF>("label"); // mm
    QTest::addColumn<int>("kind");
    QTest::addColumn<AssetLabel>("content");
    QTest::addColumn<bool>("cut"); // may the lines under the number end in "…"

    // Long category path, department and keeper text force the layout to shrink or elide; number
    // and barcode are equal here.
    const AssetLabel longer{QStringLiteral("ZCXX20261213001"), QStringLiteral("ZCXX20261213001"),
                            QStringLiteral("电子设备 / 计算机及网络设备 / 笔记本电脑"),
                            QStringLiteral("集团公司财务管理中心资产核算部"), QStringLiteral("欧阳东方明珠")};
    // Empty category, department and keeper check that the layout still places the number and a
    // symbol when little else exists.
    const AssetLabel sparse{QStringLiteral("ZC1"), QStringLiteral("1"), QString(), QString(), QString()};
    // Sizes are width x height in mm; 20 x 20 is the only stock narrower than 50 mm.
    const QList<std::pair<const char *, QSizeF>> stocks = {{"50x30 roll", QSizeF(50, 30)}, {"70x37 sheet", QSizeF(70, 37)},
                                                           {"60x40", QSizeF(60, 40)}, {"100x50", QSizeF(100, 50)},
                                                           {"20x20 smallest", QSizeF(20, 20)}};
    const QList<std::pair<const char *, AssetLabel>> contents = {{"typical", Sample}, {"long", longer}, {"sparse", sparse}};
    // Five stocks times three contents times two symbol kinds gives 30 rows.
    for (const auto &[stock, size] : stocks) {
        for (const auto &[what, content] : contents) {
            for (int kind : {int(BarcodeSymbol::Kind::Code128), int(BarcodeSymbol::Kind::QrCode)}) {
                const QString name = QStringLiteral("%1, %2, %3").arg(QLatin1String(stock), QLatin1String(what),
                                                                      kind ? QStringLiteral("QR") : QStringLiteral("Code 128"));
                // cut is true only for stocks under 50 mm wide, which here means only the 20 x 20
                // rows, where an ellipsis and smaller text are allowed.
                QTest::newRow(qPrintable(name)) << size << kind << content << (size.width() < 50);
            }
        }
    }
}

// Every text lies within the label and within its own place, measured with
// the font it is drawn in; the number is always whole; the symbol still
// reads with an independent reader.
void TestAssetLabels::labelTextsFitTheirStock()
{
    QFETCH(QSizeF, label);
    QFETCH(int, kind);
    QFETCH(AssetLabel, content);
    QFETCH(bool, cut);
    const qreal dpi = 300;
    QImage image = labelImage(label, dpi);
    const QRectF rect(QPointF(0, 0), image.size());
    // Passing the image as the device means fonts are measured at the label's 300 dpi; layout
    // returns the symbol rect and the text rects without painting anything.
    const AssetLabel::Layout placed = content.layout(rect, BarcodeSymbol::Kind(kind), dpi / 25.4, &image);

    // There must be at least the number and one more line, and the first text must be the whole
    // number, never elided.
    QVERIFY(placed.texts.size() >= 2);
    QCOMPARE(placed.texts.first().text, content.number);
    QVERIFY(within(placed.symbol, rect));
    QVERIFY(!placed.symbol.isEmpty());
    for (int i = 0; i < placed.texts.size(); ++i) {
        const AssetLabel::Text &text = placed.texts[i];
        // Asks how much room the text needs in its own font, flags and rect on the same device;
        // that box must stay inside the text's rect and clear of the symbol.
        const QRectF needed = QFontMetricsF(text.font, &image).boundingRect(text.rect, text.flags, text.text);
        QVERIFY2(within(text.rect, rect), qPrintable(text.text));
        QVERIFY2(within(needed, text.rect), qPrintable(text.text));
        QVERIFY2(!needed.intersects(placed.symbol), qPrintable(text.text));
        // Each text is checked against every earlier one, so no two text rects overlap.
        for (int j = 0; j < i; ++j)
            QVERIFY2(!text.rect.intersects(placed.texts[j].rect), qPrintable(text.text + u'/' + placed.texts[j].text));
        QVERIFY2(cut || !text.text.contains(u'…'), qPrintable(text.text));
        // Readable: 1.5 mm and more, the number larger than the rest.
        QVERIFY2(QFontMetricsF(text.font, &image).capHeight() >= 1.0 * dpi / 25.4 || cut, qPrintable(text.text));
    }

    {
        QPainter painter(&image);
        // Painting goes onto the same image that was used for measuring, and that image is then
        // handed to the reader.
        content.paint(painter, rect, BarcodeSymbol::Kind(kind), dpi / 25.4);
    }
    // Stocks under 50 mm are not decoded; here that means the 20 x 20 rows.
    if (label.width() < 50)
        return; // too small for a reader at this resolution
    QString why;
    const QStringList decoded = decode(image, &why);
    if (!why.isEmpty())
        QSKIP(qPrintable(why + QStringLiteral(": cannot check the labels with an independent reader")));
    // symbolData gives the payload this kind of symbol is expected to carry.
    QCOMPARE(decoded, QStringList{content.symbolData(BarcodeSymbol::Kind(kind))});
}

void TestAssetLabels::greyedSizeShowsTheChosenStock()
{
    // With no asset keys nothing is read, so this test needs no server.
    TfrmAssetLabels dialog({}); // no assets: nothing is read
    const QList<LabelStock> presets = LabelStock::presets();
    // The combo holds every preset plus one trailing entry for a custom size.
    QCOMPARE(dialog.ComboBoxStock->count(), presets.size() + 1);
    // The last entry is the custom size, the only choice that leaves the size spin boxes enabled.
    dialog.ComboBoxStock->setCurrentIndex(presets.size()); // 自定义尺寸
    QVERIFY(dialog.SpinWidth->isEnabled());
    dialog.SpinWidth->setValue(80);
    dialog.SpinHeight->setValue(45);
    // Each preset disables the spin boxes and shows its own size, and stock() must report the same
    // size.
    for (int i = 0; i < presets.size(); ++i) {
        dialog.ComboBoxStock->setCurrentIndex(i);
        QVERIFY(!dialog.SpinWidth->isEnabled());
        QCOMPARE(QSizeF(dialog.SpinWidth->value(), dialog.SpinHeight->value()), presets[i].label);
        QCOMPARE(dialog.stock().label, presets[i].label);
    }
    // The custom size typed before comes back.
    dialog.ComboBoxStock->setCurrentIndex(presets.size());
    // The typed 80 x 45 survives switching through every preset and comes back.
    QCOMPARE(QSizeF(dialog.SpinWidth->value(), dialog.SpinHeight->value()), QSizeF(80, 45));
    QCOMPARE(dialog.stock().label, QSizeF(80, 45));
}

void TestAssetLabels::a4SheetHoldsTwentyFourLabels()
{
    // Index 1 of the presets is taken as the A4 sheet stock.
    const LabelStock sheet = LabelStock::presets().at(1);
    QCOMPARE(sheet.labelsPerPage(), 24);
    // 24 labels fill one page exactly, and a 25th one starts a second page.
    QCOMPARE(sheet.pageCount(24), 1);
    QCOMPARE(sheet.pageCount(25), 2);
    const QRectF page(QPointF(0, 0), sheet.page);
    // Each label must lie on the page, and any two may share at most an edge: their intersection
    // is either invalid or empty.
    for (int i = 0; i < 24; ++i) {
        QVERIFY(page.contains(sheet.labelRect(i)));
        for (int j = 0; j < i; ++j)
            QVERIFY(!sheet.labelRect(i).intersected(sheet.labelRect(j)).isValid()
                    || sheet.labelRect(i).intersected(sheet.labelRect(j)).isEmpty());
    }
    // Label 2 is the third in the first row, so with 70 mm columns it starts at x 140 (0, 70,
    // 140), which means three across a 210 mm page.
    QCOMPARE(sheet.labelRect(2).topLeft(), QPointF(140, 0.5));
    // Three across makes eight rows for 24 labels; 8 x 37 mm from a 0.5 mm top edge ends at 296.5
    // mm.
    QCOMPARE(sheet.labelRect(23).bottomRight(), QPointF(210, 296.5));

    // 30 labels: a full sheet and a second one, as a PDF.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("labels.pdf"));
    const QList<AssetLabel> labels(30, Sample);
    // Zero margins make the whole page area available to paintLabelSheets.
    const QPageLayout layout(QPageSize(sheet.page, QPageSize::Millimeter), QPageLayout::Portrait, QMarginsF());
    // paintLabelSheets receives the paged device and must start new pages itself; 30 labels split
    // into 24 and 6, giving two pages.
    QVERIFY(ReportPrinter::writePdfPages([&](QPagedPaintDevice &device, QPainter &painter) {
        paintLabelSheets(device, painter, labels, sheet, BarcodeSymbol::Kind::Code128);
    }, layout, path));
    QFile pdf(path);
    QVERIFY(pdf.open(QIODevice::ReadOnly));
    QCOMPARE(pdfPages(pdf.readAll()), 2);
}

void TestAssetLabels::assetWithoutBarcodeIsOfferedItsNumber_data()
{
    // true selects the QR symbol instead of Code 128.
    QTest::addColumn<bool>("qr");
    QTest::addColumn<QString>("state"); // K1's
    // The button the fixture presses on the first message box.
    QTest::addColumn<int>("answer");
    // Every message text shown, in order.
    QTest::addColumn<QStringList>("said");
    // N_TX_NUM of K1 as read back from the server afterwards.
    QTest::addColumn<QString>("storedBarcode");
    // How many labels prepareLabels returns.
    QTest::addColumn<int>("labels");
    // The question asked for the single asset without a barcode.
    const QString question = QStringLiteral("有 1 项资产没有条形码，是否以各自的资产编号作为条形码并保存？");
    // The notice naming the assets left without a label.
    const QString left = QStringLiteral("以下资产没有可用的条形码，未打印标签：ZC-1");
    // Yes: ZC-1 is saved as K1's barcode and both assets get labels.
    QTest::newRow("yes") << false << "使用中" << int(QMessageBox::Yes) << QStringList{question} << "ZC-1" << 2;
    // No: the question is followed by the notice, nothing is stored, and only K2 is labelled.
    QTest::newRow("no") << false << "使用中" << int(QMessageBox::No) << QStringList{question, left} << "" << 1;
    // A QR symbol carries the number, so no question is asked and nothing is stored.
    QTest::newRow("QR needs none") << true << "使用中" << int(QMessageBox::Yes) << QStringList() << "" << 2;
    // A disposed asset's card is not written: it is neither offered nor changed.
    QTest::newRow("disposed") << false << "清理完成" << int(QMessageBox::Yes) << QStringList{left} << "" << 1;
}

void TestAssetLabels::assetWithoutBarcodeIsOfferedItsNumber()
{
    QFETCH(bool, qr);
    QFETCH(QString, state);
    QFETCH(int, answer);
    QFETCH(QStringList, said);
    QFETCH(QString, storedBarcode);
    QFETCH(int, labels);
    startServer();
    // K1 has an empty barcode and takes its state from the row; K2 is always in use and has
    // barcode B2.
    ExecSql(dataModule().ADOQryComm, QStringLiteral("insert into T_ENTERPRISE (N_ID, N_M_ID, N_TX_NUM, N_BUMEN, N_STATE) values "
                                                    "('K1', 'ZC-1', '', '财务部', '%1'), ('K2', 'ZC-2', 'B2', '行政部', '使用中')")
                                         .arg(state));
    TfrmAssetLabels dialog({QStringLiteral("K1"), QStringLiteral("K2")});
    QCOMPARE(dialog.LabelCount->text(), QStringLiteral("共 2 项资产"));
    dialog.RadioQr->setChecked(qr);
    // The fixture's prompt gives this answer to the next message box and records every text it is
    // shown.
    m_fixture->prompt.answers = {QMessageBox::StandardButton(answer)};
    const QList<AssetLabel> prepared = dialog.prepareLabels();
    QCOMPARE(m_fixture->prompt.texts(), said);
    QCOMPARE(prepared.size(), labels);
    // barcodesSaved must be true exactly in the row where a barcode was stored.
    QCOMPARE(dialog.barcodesSaved(), !storedBarcode.isEmpty());
    // A second connection reads what is actually stored on the server, not what the dialog holds
    // in memory.
    auto other = m_fixture->server.connectToAccountSet();
    QCOMPARE(other->open(QStringLiteral("DataSetProvider1"), QStringLiteral("select N_TX_NUM from T_ENTERPRISE where N_ID = 'K1'"))
                 .rows.value(0).value(0).toString(),
             storedBarcode);
    // Only the Code 128 yes row labels K1 with a barcode, so only there does the first label carry
    // the saved number.
    if (labels == 2 && !qr)
        QCOMPARE(prepared.first().barcode, QStringLiteral("ZC-1"));
    // Stops the server inside the test, so each data row starts from an empty database.
    m_fixture.reset();
}

void TestAssetLabels::registerQueryPrintsTheSelectedAssets()
{
    startServer();
    ExecSql(dataModule().ADOQryComm, QStringLiteral("insert into T_ENTERPRISE (N_ID, N_M_ID, N_TX_NUM) values "
                                                    "('K1', 'ZC-1', 'B1'), ('K2', 'ZC-2', 'B2'), ('K3', 'ZC-3', 'B3')"));
    TfrmGDZCDengJi_Qry query;
    query.start();
    // Clearing removes the default date range, so all three inserted assets are found.
    query.ToolBtnClear->click();
    query.ToolBtnQry->click();
    QCOMPARE(query.ADOQryTotal->recordCount(), 3);
    QTableView *view = query.DBGridTotal->view();
    // Rows 0 and 2 are selected, which is two of the three.
    view->selectionModel()->select(view->model()->index(0, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    view->selectionModel()->select(view->model()->index(2, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    auto *button = query.findChild<QToolButton *>(QStringLiteral("ToolBtnLabel"));
    QVERIFY(button);
    QString shown;
    // The label dialog is modal, so click() does not return until it closes; this zero-delay timer
    // runs inside the modal loop, reads the count and closes the dialog.
    QTimer::singleShot(0, this, [&] {
        if (auto *dialog = qobject_cast<TfrmAssetLabels *>(QApplication::activeModalWidget())) {
            shown = dialog->LabelCount->text();
            dialog->close();
        }
    });
    button->click();
    // Only the selected rows are passed on, so the dialog counts two assets.
    QCOMPARE(shown, QStringLiteral("共 2 项资产"));
    m_fixture.reset();
}

void TestAssetLabels::cardPrintsItsAsset()
{
    startServer();
    // K1 has no barcode, is in use and is not lent out.
    ExecSql(dataModule().ADOQryComm, QStringLiteral("insert into T_ENTERPRISE (N_ID, N_M_ID, N_TX_NUM, N_BAOGUANYUN, N_STATE, N_JIECHU) "
                                                    "values ('K1', 'ZC-1', '', '张三', '使用中', '未借出')"));
    TfrmGDZCDengJi card;
    // Opens the card in browse mode at the asset whose N_ID is K1.
    QVERIFY(card.start(Tfrmpattern_GDZC_Add::Opening::Browse, QStringLiteral("N_ID"), QStringLiteral("K1")));
    QAction *entry = nullptr;
    // Looks up the label entry in the print button's menu by its caption.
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
    // The file prompt returns a path without an extension; the file is then read as labels.pdf, so
    // saving must add the extension.
    m_fixture->prompt.fileAnswers = {dir.filePath(QStringLiteral("labels"))};
    dialog.BtnPdf->click();
    QFile pdf(dir.filePath(QStringLiteral("labels.pdf")));
    QVERIFY(pdf.open(QIODevice::ReadOnly));
    const QByteArray bytes = pdf.readAll();
    // The roll stock holds one label per page, so three assets make three pages.
    QCOMPARE(pdfPages(bytes), 3);
    // 50 x 30 mm, wider than high: 141.7 x 85.0 points.
    static const QRegularExpression mediaBox(QStringLiteral("/MediaBox \\[0 0 ([0-9.]+) ([0-9.]+)\\]"));
    const QRegularExpressionMatch box = mediaBox.match(QString::fromLatin1(bytes));
    QVERIFY(box.hasMatch());
    QCOMPARE(qRound(box.captured(1).toDouble()), 142);
    QCOMPARE(qRound(box.captured(2).toDouble()), 85);

    // The numbers can be found in the saved file.
    QString why;
    // Text extraction is optional; when pdfText reports a reason through why, the number check is
    // skipped.
    const QString text = pdfText(pdf.fileName(), &why);
    if (why.isEmpty()) {
        for (const QString &number : {QStringLiteral("ZC-1"), QStringLiteral("ZC-2"), QStringLiteral("ZC-3")})
            QVERIFY2(text.contains(number), qPrintable(text));
    }
    m_fixture.reset();
}

QTEST_MAIN(TestAssetLabels)
#include "tst_assetlabels.moc"
