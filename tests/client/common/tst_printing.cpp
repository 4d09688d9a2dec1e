// Print layouts: data from real datasets, rendering, PDF, the print menu
// and the layout editor.
#include <QtTest>

#include <QAction>
#include <QMenu>
#include <QApplication>
#include <QInputMethodEvent>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QTabWidget>
#include <QLineEdit>
#include <QLabel>
#include <QComboBox>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QTreeWidget>
#include <QPushButton>
#include <QTextBrowser>
#include <QTextDocument>
#include <QToolButton>

#include "clientfixture.h"
#include "pdftext.h"
#include "printform.h"
#include "printmenu.h"
#include "printtemplates.h"
#include "reportdata.h"
#include "reportprinter.h"
#include "reportrenderer.h"
#include "sqlroutines.h"
#include "templateeditor.h"

using namespace Qt::StringLiterals;

namespace {

// File name of the asset card layout, looked up under REPORT_DIR for the factory copy and under
// printLayoutDir() or reportLayoutDir() where tests place copies.
const QString CardLayout = QStringLiteral("GDZCDengJi.html");

// Creates missing parent folders first, so a layout can be written into a layout folder that the
// fresh root does not have yet.
void writeFile(const QString &path, const QString &text)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text.toUtf8());
}

// A missing file reads as a null string, which never equals an expected layout text such as
// "factory" or "edited".
QString readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Turns HTML into the text a reader sees: tags dropped and entities decoded, so "&amp;" is
// searched for as "&".
QString plainText(const QString &html)
{
    QTextDocument document;
    document.setHtml(html);
    return document.toPlainText();
}

// Runs `action` on the first visible top-level widget of type T once the
// event loop of a modal dialog runs, then closes that widget.
template <typename T>
void whenShown(std::function<void(T *)> action, bool *seen)
{
    // A zero timer fires on the next event-loop pass, which for a modal dialog is inside its own
    // exec loop, once it is visible.
    QTimer::singleShot(0, qApp, [action, seen] {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (auto *found = qobject_cast<T *>(widget); found && found->isVisible()) {
                *seen = true;
                action(found);
                // Closing ends the dialog's exec even when a check in action failed and returned
                // early, so the test never waits on a modal window.
                found->close();
                // Only the first match is handled; if none is visible on this pass nothing runs
                // and *seen stays false.
                return;
            }
        }
    });
}

} // namespace

class TestPrinting : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void recordFieldsAreEscapedText();
    void listSectionRendersAllRows();
    void faultyAndMissingLayouts_data();
    void faultyAndMissingLayouts();
    void factoryLayoutsAreValid_data();
    void factoryLayoutsAreValid();
    void writePdfEmbedsChineseFont();
    void pdfTextLayerKeepsEveryCharacter_data();
    void pdfTextLayerKeepsEveryCharacter();
    void restoreDefault_data();
    void restoreDefault();
    void previewWithoutLayoutShowsNothing();
    void previewCopiesFactoryLayoutAndSavesPdf();
    void editorPreviewsAndSaves();
    void editorAsksBeforeClosing_data();
    void editorAsksBeforeClosing();
    void formRoundTripsThroughItsLayout();
    void formLayoutPrintsWhatTheFormSays();
    void factoryLayoutsReadAsForms_data();
    void factoryLayoutsReadAsForms();
    void editorFormRewritesTheLayout();

private:
    void insertAsset(const QString &id, const QString &keeper, const QString &config);
    void insertItem(const QString &id, const QString &asset, const QString &name);
    ClientDataSet &openAssets();
    ReportData changeRequests();

    // Started and logged in as admin for each test; its prompt records every message and file
    // dialog and answers them from scripted lists.
    std::unique_ptr<ClientFixture> m_fixture;
    // Temporary folder given to setLayoutRoot in init, so layout lookups in each test go through a
    // folder of its own.
    std::unique_ptr<QTemporaryDir> m_root;
};

void TestPrinting::init()
{
    m_fixture = std::make_unique<ClientFixture>();
    QVERIFY(m_fixture->start());
    m_fixture->logInAsAdmin();
    m_root = std::make_unique<QTemporaryDir>();
    setLayoutRoot(m_root->path());
}

void TestPrinting::cleanup()
{
    // The layout root is cleared before its folder is deleted; the fixture goes last.
    setLayoutRoot(QString());
    m_root.reset();
    m_fixture.reset();
}

void TestPrinting::insertAsset(const QString &id, const QString &keeper, const QString &config)
{
    // The id is stored as both N_ID and N_M_ID; keeper and config go through sqlEscape because
    // tests pass quotes and markup in them; the price 12.5 prints as 12.50.
    ExecSql(dataModule().ADOQryComm,
            QStringLiteral("insert into T_ENTERPRISE(N_ID, N_M_ID, N_BAOGUANYUN, N_PEIZHIE, N_STATE, N_JIECHU, F_PRICE, "
                           "D_S_QIYONG) values('%1', '%1', '%2', '%3', '使用中', '未借出', 12.5, '2026-03-01')")
                .arg(id, sqlEscape(keeper), sqlEscape(config)));
}

void TestPrinting::insertItem(const QString &id, const QString &asset, const QString &name)
{
    // N_GUIGE is built from the id ("G-00000001") and N_NUM is always '2', so every item's
    // quantity cell shows 2.
    ExecSql(dataModule().ADOQryComm,
            QStringLiteral("insert into T_ZC_FS(N_ID, N_F_ID, N_NAME, N_GUIGE, N_DANWEI, N_NUM, N_REG_REMARK, "
                           "D_REG_DATE) values('%1', '%2', '%3', 'G-%1', '个', '2', '', '2026-03-02')")
                .arg(id, asset, sqlEscape(name)));
}

ClientDataSet &TestPrinting::openAssets()
{
    // Reopens the shared ADOQryScan and returns it by reference; changeRequests reopens the same
    // dataset, so a reference kept from here then sees the requests.
    OpenSql(dataModule().ADOQryScan, QStringLiteral("select * from T_ENTERPRISE order by N_ID"));
    return dataModule().ADOQryScan;
}

// Two change requests of asset ZCXX1, as the change screen hands them to its layout.
ReportData TestPrinting::changeRequests()
{
    insertAsset(QStringLiteral("ZCXX1"), QStringLiteral("张三"), QStringLiteral("台式机"));
    // Two requests for the same asset with different departments, so a layout repeated per request
    // shows two pages.
    ExecSql(dataModule().ADOQryComm,
            QStringLiteral("insert into T_ZC_ZYSQ (N_ZYSQ_ID, N_ZC_ID, N_BUMEN, N_BUMEN_Old, N_STATE, N_CZ_REN) values "
                           "('ZCBG00000001', 'ZCXX1', '技术部', '财务部', '审核中', '王五'), "
                           "('ZCBG00000002', 'ZCXX1', '行政部', '技术部', '审核中', '赵六')"));
    ClientDataSet &requests = dataModule().ADOQryScan;
    // The left join adds the asset's own fields such as N_M_ID and N_PEIZHIE to each request row,
    // so layouts can print them beside the request fields.
    OpenSql(requests, QStringLiteral("select T_ZC_ZYSQ.*, N_M_ID, N_LB_ID, N_ZL_ID, N_XL_ID, N_TX_NUM, N_PEIZHIE from T_ZC_ZYSQ "
                                     "left join T_ENTERPRISE on T_ENTERPRISE.N_ID = T_ZC_ZYSQ.N_ZC_ID order by N_ZYSQ_ID"));
    ReportData data;
    data.setValue(QStringLiteral("printDate"), QStringLiteral("2026-12-13"));
    data.setValue(QStringLiteral("userName"), QStringLiteral("admin"));
    // The same dataset feeds both the single-record header section and the rows section with one
    // entry per request.
    data.addRecord(QStringLiteral("header"), requests);
    data.addRows(QStringLiteral("rows"), requests);
    return data;
}

void TestPrinting::recordFieldsAreEscapedText()
{
    // Holds <, ", > and &, each of which must come out escaped, e.g. <27"> as &lt;27&quot;&gt;.
    const QString config = QStringLiteral("显示器 <27\"> & 支架");
    insertAsset(QStringLiteral("ZCXX1"), QStringLiteral("张三"), config);
    ClientDataSet &assets = openAssets();

    ReportData data;
    data.addRecord(QStringLiteral("header"), assets);
    data.setValue(QStringLiteral("title"), QStringLiteral("卡片 <1>"));
    QString error;
    // The header section runs once for the one asset; N_M_ID and F_PRICE resolve outside it too,
    // 12.5 prints as 12.50, and {{^missing}} prints "!" because that key is absent.
    QCOMPARE(ReportRenderer::renderText(QStringLiteral("{{#header}}[{{N_BAOGUANYUN}}|{{N_PEIZHIE}}]{{/header}}"
                                                       "{{N_M_ID}}/{{F_PRICE}}/{{title}}{{^missing}}!{{/missing}}"),
                                        data, &error),
             QStringLiteral("[张三|显示器 &lt;27&quot;&gt; &amp; 支架]ZCXX1/12.50/卡片 &lt;1&gt;!"));
    QVERIFY(error.isEmpty());
    QVERIFY(!data.context().contains(QStringLiteral("I_IMG"))); // pictures are no text

    // A plain value wins over a record field of the same name, whatever the order.
    data.setValue(QStringLiteral("N_M_ID"), QStringLiteral("set"));
    data.addRecord(QStringLiteral("again"), assets);
    QCOMPARE(data.value(QStringLiteral("N_M_ID")), QStringLiteral("set"));

    // The factory card shows the values as the user typed them.
    const QString card = ReportRenderer::render(QStringLiteral(REPORT_DIR "/") + CardLayout, data, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    // No placeholder is left unresolved in the rendered card.
    QVERIFY(!card.contains(QStringLiteral("{{")));
    const QString shown = plainText(card);
    QVERIFY(shown.contains(QStringLiteral("固定资产卡片")));
    QVERIFY(shown.contains(QStringLiteral("张三")));
    QVERIFY(shown.contains(config));
    QVERIFY(shown.contains(QStringLiteral("2026-03-01")));

    // An empty dataset gives no section: the layout can say so.
    OpenSql(dataModule().ADOQryComm, QStringLiteral("select * from T_ENTERPRISE where N_ID = 'none'"));
    ReportData empty;
    empty.addRecord(QStringLiteral("header"), dataModule().ADOQryComm);
    // Zero rows count as an absent section, so only the inverted part prints.
    QCOMPARE(ReportRenderer::renderText(QStringLiteral("{{#header}}x{{/header}}{{^header}}无{{/header}}"), empty),
             QStringLiteral("无"));
}

void TestPrinting::listSectionRendersAllRows()
{
    insertAsset(QStringLiteral("ZCXX1"), QStringLiteral("张三"), QString());
    insertItem(QStringLiteral("00000001"), QStringLiteral("ZCXX1"), QStringLiteral("键盘"));
    insertItem(QStringLiteral("00000002"), QStringLiteral("ZCXX1"), QStringLiteral("鼠标 & 垫"));
    insertItem(QStringLiteral("00000003"), QStringLiteral("ZCXX1"), QStringLiteral("电源<1>"));
    ClientDataSet &assets = openAssets();
    ClientDataSet &items = dataModule().ADOQryComm2;
    OpenSql(items, QStringLiteral("select * from T_ZC_FS where N_F_ID = 'ZCXX1' order by N_ID"));
    // Row 1, the second item, is made current so any move made while building the report would
    // show below.
    items.setCurrentRow(1);
    QSignalSpy moved(&items, &ClientDataSet::currentChanged);

    ReportData data;
    data.addRecord(QStringLiteral("header"), assets);
    // The column list gives fields and their captions in order; only these two appear in
    // rows_COLUMNS and CELLS.
    data.addRows(QStringLiteral("rows"), items,
                 {{QStringLiteral("N_NAME"), QStringLiteral("名称")}, {QStringLiteral("N_NUM"), QStringLiteral("数量")}});
    QCOMPARE(moved.count(), 0); // building a report never moves the screen's dataset
    QCOMPARE(items.currentRow(), 1);

    // Rows see the enclosing record's fields (N_M_ID) as well as their own.
    QCOMPARE(ReportRenderer::renderText(
                 QStringLiteral("{{rows_COUNT}}:{{#rows}}{{ROW_NO}}.{{N_NAME}}({{N_M_ID}});{{/rows}}"), data),
             QStringLiteral("3:1.键盘(ZCXX1);2.鼠标 &amp; 垫(ZCXX1);3.电源&lt;1&gt;(ZCXX1);"));
    // rows_COLUMNS gives CAPTION and NAME per listed column; CELLS gives a row's values in that
    // order, {{.}} being the current value: name, then quantity 2.
    QCOMPARE(ReportRenderer::renderText(QStringLiteral("{{#rows_COLUMNS}}{{CAPTION}}={{NAME}},{{/rows_COLUMNS}}"
                                                       "{{#rows}}{{#CELLS}}{{.}}|{{/CELLS}}{{/rows}}"),
                                        data),
             QStringLiteral("名称=N_NAME,数量=N_NUM,键盘|2|鼠标 &amp; 垫|2|电源&lt;1&gt;|2|"));

    // The factory layouts list every row.
    QString error;
    // Both factory list layouts must show all three names, the & and < ones after plainText
    // decodes them, and the total "共 3 ".
    for (const QString &layout : {QStringLiteral("GDZCDengJiFuShu.html"), QStringLiteral("GenericList.html")}) {
        const QString shown = plainText(ReportRenderer::render(QStringLiteral(REPORT_DIR "/") + layout, data, &error));
        QVERIFY2(error.isEmpty(), qPrintable(error));
        for (const QString &name : {QStringLiteral("键盘"), QStringLiteral("鼠标 & 垫"), QStringLiteral("电源<1>")})
            QVERIFY2(shown.contains(name), qPrintable(layout + u' ' + name));
        QVERIFY2(shown.contains(QStringLiteral("共 3 ")), qPrintable(layout));
    }
    // GenericList heads its table with the captions given to addRows.
    const QString list = plainText(ReportRenderer::render(QStringLiteral(REPORT_DIR "/GenericList.html"), data));
    QVERIFY(list.contains(QStringLiteral("名称")));
    QVERIFY(list.contains(QStringLiteral("数量")));

    // An asset without items says so.
    OpenSql(items, QStringLiteral("select * from T_ZC_FS where N_F_ID = 'none'"));
    ReportData none;
    none.addRecord(QStringLiteral("header"), assets);
    none.addRows(QStringLiteral("rows"), items);
    const QString empty = plainText(ReportRenderer::render(QStringLiteral(REPORT_DIR "/GDZCDengJiFuShu.html"), none));
    QVERIFY(empty.contains(QStringLiteral("无附属设备")));
    QVERIFY(empty.contains(QStringLiteral("共 0 项")));

    // Amounts print as grids show them, in cells and in row fields.
    insertAsset(QStringLiteral("ZCXX2"), QStringLiteral("李四"), QString());
    // ZCXX1 gets 5600 and ZCXX2 a null price; openAssets orders by N_ID, so ZCXX1 renders first.
    ExecSql(dataModule().ADOQryComm, QStringLiteral("update T_ENTERPRISE set F_PRICE = 5600 where N_ID = 'ZCXX1'"));
    ExecSql(dataModule().ADOQryComm, QStringLiteral("update T_ENTERPRISE set F_PRICE = null where N_ID = 'ZCXX2'"));
    ReportData priced;
    priced.addRows(QStringLiteral("rows"), openAssets(), {{QStringLiteral("F_PRICE"), QStringLiteral("购买价格")}});
    // A price prints with thousands grouping and two decimals, 5600 as 5,600.00 and null as 0.00,
    // alike in the CELLS loop and in the plain F_PRICE field.
    QCOMPARE(ReportRenderer::renderText(QStringLiteral("{{#rows}}{{#CELLS}}{{.}}|{{/CELLS}}{{F_PRICE}};{{/rows}}"), priced),
             QStringLiteral("5,600.00|5,600.00;0.00|0.00;"));
}

void TestPrinting::faultyAndMissingLayouts_data()
{
    QTest::addColumn<QString>("layout"); // written unless it is null
    QTest::addColumn<QString>("expected");
    QTest::addColumn<bool>("faulty");
    // A null layout writes no file and an empty string writes an empty one; both render to an
    // empty result without an error.
    QTest::newRow("missing file") << QString() << QString() << false;
    QTest::newRow("empty file") << "" << QString() << false;
    // The three faulty rows render nothing and must set an error.
    QTest::newRow("unclosed section") << "{{#rows}}x" << QString() << true;
    QTest::newRow("unclosed tag") << "a {{N_ID" << QString() << true;
    QTest::newRow("wrong section end") << "{{#a}}x{{/b}}" << QString() << true;
    // A partial tag prints as nothing: "a{{>N_ID}}b" gives "ab" with no error.
    QTest::newRow("partials are not offered") << "a{{>N_ID}}b" << "ab" << false;
}

void TestPrinting::faultyAndMissingLayouts()
{
    QFETCH(QString, layout);
    QFETCH(QString, expected);
    QFETCH(bool, faulty);
    const QString path = m_root->filePath(QStringLiteral("layout.html"));
    if (!layout.isNull())
        writeFile(path, layout);
    ReportData data;
    // N_ID holds a partial tag of its own name; if partials were filled from values, the partial
    // row would print this text instead of "ab".
    data.setValue(QStringLiteral("N_ID"), QStringLiteral("{{>N_ID}}"));
    // Preset to a stale message so the rows expecting no fault show that render clears error.
    QString error = QStringLiteral("stale");
    QCOMPARE(ReportRenderer::render(path, data, &error), expected);
    QCOMPARE(!error.isEmpty(), faulty);
}

void TestPrinting::factoryLayoutsAreValid_data()
{
    QTest::addColumn<QString>("path");
    // Every .html file in REPORT_DIR becomes a row; requiring at least three keeps a wrong or
    // empty folder from passing with no rows.
    const QFileInfoList layouts = QDir(QStringLiteral(REPORT_DIR)).entryInfoList({QStringLiteral("*.html")}, QDir::Files);
    QVERIFY(layouts.size() >= 3);
    for (const QFileInfo &layout : layouts)
        QTest::newRow(qPrintable(layout.fileName())) << layout.filePath();
}

void TestPrinting::factoryLayoutsAreValid()
{
    QFETCH(QString, path);
    QString error;
    // With empty data every section is absent and every field blank, yet each layout must still
    // parse and show some visible text.
    const QString html = ReportRenderer::render(path, ReportData(), &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QVERIFY(!html.isEmpty());
    QVERIFY(!plainText(html).trimmed().isEmpty());
}

void TestPrinting::writePdfEmbedsChineseFont()
{
    const QString path = m_root->filePath(QStringLiteral("card.pdf"));
    QVERIFY(ReportPrinter::writePdf(QStringLiteral("<h1>固定资产卡片</h1><p>保管员：张三</p>"), path));
    QFile pdf(path);
    QVERIFY(pdf.open(QIODevice::ReadOnly));
    const QByteArray bytes = pdf.readAll();
    // A complete file: the header first and the end marker last once trailing whitespace is
    // trimmed.
    QVERIFY(bytes.startsWith("%PDF-"));
    QVERIFY(bytes.trimmed().endsWith("%%EOF"));
    QVERIFY(bytes.contains("/FontFile")); // glyphs embedded, not left to the reader
    QVERIFY(bytes.contains("CJK"));       // and taken from a font with Chinese glyphs

    // A folder that does not exist: refused, nothing written.
    const QString nowhere = m_root->filePath(QStringLiteral("no/such/folder/card.pdf"));
    QVERIFY(!ReportPrinter::writePdf(QStringLiteral("<p>x</p>"), nowhere));
    QVERIFY(!QFileInfo::exists(nowhere));
}

void TestPrinting::pdfTextLayerKeepsEveryCharacter_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<QStringList>("searched");
    // Digits right after Latin letters, after Chinese, and alone; in the
    // card's factory layout (a table) and in plain, bold and large text.
    // 用, 日, 片, 人, 大 share their glyphs with Kangxi radicals.
    QTest::newRow("asset card layout") << QString() << QStringList{u"ZCXX20261213001"_s, u"固定资产卡片"_s, u"打印日期"_s};
    QTest::newRow("purchase request in a paragraph")
        << u"<p>申购单号：ZCSG20260101002</p>"_s << QStringList{u"ZCSG20260101002"_s, u"申购单号：ZCSG"_s};
    QTest::newRow("lending in bold") << u"<p><b>借出单号</b> <b>ZCJC00000012</b></p>"_s
                                     << QStringList{u"ZCJC00000012"_s, u"借出单号 ZCJC"_s};
    QTest::newRow("title size") << u"<p style=\"font-size: 20pt\">变更ZCBG00000345单</p>"_s
                                << QStringList{u"变更ZCBG00000345单"_s};
    QTest::newRow("words with radical glyphs") << u"<table><tr><td>使用中</td><td>人员 大小 月日 部门</td></tr></table>"_s
                                               << QStringList{u"使用中"_s, u"人员 大小 月日 部门"_s};
}

void TestPrinting::pdfTextLayerKeepsEveryCharacter()
{
    QFETCH(QString, html);
    QFETCH(QStringList, searched);
    // Only the card row has null html; it renders the factory card for an asset whose id puts
    // digits right after letters.
    if (html.isEmpty()) {
        insertAsset(QStringLiteral("ZCXX20261213001"), QStringLiteral("张三"), QStringLiteral("台式机 X1"));
        ReportData data;
        data.addRecord(QStringLiteral("header"), openAssets());
        data.setValue(QStringLiteral("printDate"), QStringLiteral("2026-12-13"));
        QString error;
        html = ReportRenderer::render(QStringLiteral(REPORT_DIR "/") + CardLayout, data, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
    }
    const QString path = m_root->filePath(QStringLiteral("document.pdf"));
    QVERIFY(ReportPrinter::writePdf(html, path));
    QString why;
    // pdfText puts into why the reason it could not read the text layer; such a row is skipped,
    // not failed.
    const QString text = pdfText(path, &why);
    if (!why.isEmpty())
        QSKIP(qPrintable(why));
    for (const QString &words : searched)
        QVERIFY2(text.contains(words), qPrintable(words + QStringLiteral(" not in: ") + text));
}

void TestPrinting::restoreDefault_data()
{
    // Whether reportLayoutDir holds a factory copy of the card.
    QTest::addColumn<bool>("factory");
    // Scripted reply to the confirmation question.
    QTest::addColumn<int>("answer");
    // Whether the menu gets its own texts through setTexts.
    QTest::addColumn<bool>("ownTexts");
    // Whether the user's copy ends up holding the factory text.
    QTest::addColumn<bool>("restored");
    // texts and captions list, in order, every message the menu is expected to show.
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QStringList>("captions");
    const QString question = QStringLiteral("确定要恢复默认打印格式吗?");
    QTest::newRow("yes") << true << int(QMessageBox::Yes) << false << true
                         << QStringList{question, QStringLiteral("成功恢复了默认打印格式!")}
                         << QStringList{QStringLiteral("提示"), QStringLiteral("提示")};
    QTest::newRow("yes, no factory copy") << false << int(QMessageBox::Yes) << false << false
                                          << QStringList{question, QStringLiteral("恢复失败，找不到打印格式备份文件!")}
                                          << QStringList{QStringLiteral("提示"), QStringLiteral("提示")};
    // Answering No shows only the question and leaves the user's copy as it was.
    QTest::newRow("no") << true << int(QMessageBox::No) << false << false << QStringList{question}
                        << QStringList{QStringLiteral("提示")};
    // Own texts use full-width exclamation marks and, on failure, the caption "示", so each custom
    // text can be told from its default.
    QTest::newRow("screen's own texts") << true << int(QMessageBox::Yes) << true << true
                                        << QStringList{question, QStringLiteral("成功恢复了默认打印格式！")}
                                        << QStringList{QStringLiteral("提示"), QStringLiteral("提示")};
    QTest::newRow("screen's own texts, failure") << false << int(QMessageBox::Yes) << true << false
                                                 << QStringList{question, QStringLiteral("恢复失败，找不到打印格式备份文件！")}
                                                 << QStringList{QStringLiteral("提示"), QStringLiteral("示")};
}

void TestPrinting::restoreDefault()
{
    QFETCH(bool, factory);
    QFETCH(int, answer);
    QFETCH(bool, ownTexts);
    QFETCH(bool, restored);
    QFETCH(QStringList, texts);
    QFETCH(QStringList, captions);

    // The user's edited copy always exists; the factory copy only when factory is set, and a
    // restore copies factory over edited.
    const QString userCopy = printLayoutDir() + u'/' + CardLayout;
    writeFile(userCopy, QStringLiteral("edited"));
    if (factory)
        writeFile(reportLayoutDir() + u'/' + CardLayout, QStringLiteral("factory"));
    QWidget screen;
    PrintMenu menu(CardLayout, {}, &screen);
    if (ownTexts) {
        PrintMenu::Texts own;
        own.restored = QStringLiteral("成功恢复了默认打印格式！");
        own.notRestored = QStringLiteral("恢复失败，找不到打印格式备份文件！");
        own.notRestoredCaption = QStringLiteral("示");
        menu.setTexts(own);
    }
    // The one scripted answer goes to the Yes/No question.
    m_fixture->prompt.answers = {QMessageBox::StandardButton(answer)};
    menu.restoreAction()->trigger();

    const QList<ScriptedPrompt::Message> &asked = m_fixture->prompt.messages;
    // Comparing the texts first fixes the message count, so the index loop below stays within
    // captions.
    QCOMPARE(m_fixture->prompt.texts(), texts);
    for (int i = 0; i < asked.size(); ++i)
        QCOMPARE(asked[i].caption, captions[i]);
    // The first message is always the Yes/No question; a second one, when shown, has only Ok.
    QCOMPARE(asked[0].buttons, QMessageBox::Yes | QMessageBox::No);
    if (asked.size() > 1)
        QCOMPARE(asked[1].buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QCOMPARE(readFile(userCopy), restored ? QStringLiteral("factory") : QStringLiteral("edited"));
}

void TestPrinting::previewWithoutLayoutShowsNothing()
{
    int filled = 0;
    QWidget screen;
    PrintMenu menu(CardLayout, [&filled](ReportData &) { ++filled; }, &screen);
    bool shown = false;
    // The action does nothing in the dialog; shown only records whether a preview dialog appeared.
    whenShown<QPrintPreviewDialog>([](QPrintPreviewDialog *) {}, &shown);
    menu.previewAction()->trigger();
    // Runs the zero timer, which finds no preview dialog because none was opened.
    QCoreApplication::processEvents();
    // With no user copy and nothing written to reportLayoutDir, preview shows nothing, asks
    // nothing and creates no copy.
    QVERIFY(!shown);
    QVERIFY(m_fixture->prompt.messages.isEmpty());
    QVERIFY(!QFileInfo::exists(printLayoutDir() + u'/' + CardLayout));

    // A faulty layout is reported instead of previewed.
    writeFile(printLayoutDir() + u'/' + CardLayout, QStringLiteral("{{#header}}"));
    // A second watcher is needed, as the first timer has already fired.
    whenShown<QPrintPreviewDialog>([](QPrintPreviewDialog *) {}, &shown);
    menu.previewAction()->trigger();
    QCoreApplication::processEvents();
    QVERIFY(!shown);
    // Exactly one message, reporting the unclosed section instead of opening a preview.
    QCOMPARE(m_fixture->prompt.messages.size(), 1);
    QVERIFY(m_fixture->prompt.lastText().startsWith(QStringLiteral("打印格式有错误")));
}

void TestPrinting::previewCopiesFactoryLayoutAndSavesPdf()
{
    insertAsset(QStringLiteral("ZCXX1"), QStringLiteral("张三"), QStringLiteral("台式机"));
    ClientDataSet &assets = openAssets();
    const QString factory = readFile(QStringLiteral(REPORT_DIR "/") + CardLayout);
    // Puts the factory card into reportLayoutDir, where preview takes its copy from when print/
    // lacks one.
    writeFile(reportLayoutDir() + u'/' + CardLayout, factory);

    QWidget screen;
    // The window title becomes the first part of the suggested PDF name.
    screen.setWindowTitle(QStringLiteral("资产登记"));
    PrintMenu menu(CardLayout, [&assets](ReportData &data) { data.addRecord(QStringLiteral("header"), assets); },
                   &screen);
    // The document number becomes the second part, giving "资产登记_ZC00000001.pdf".
    menu.setDocumentNumber([] { return QStringLiteral("ZC00000001"); });
    QToolButton button(&screen);
    // attach gives the button the menu's QMenu and makes a plain click on it preview.
    menu.attach(&button);
    QCOMPARE(button.menu(), menu.menu());
    QCOMPARE(menu.menu()->actions().size(), 3);
    QCOMPARE(menu.previewAction()->text(), QStringLiteral("打印预览"));
    QCOMPARE(menu.editAction()->text(), QStringLiteral("修改打印格式"));
    QCOMPARE(menu.restoreAction()->text(), QStringLiteral("恢复默认格式"));
    // userName comes from the logged-in admin, though the filler only adds the header record.
    QCOMPARE(menu.reportData().value(QStringLiteral("userName")), QStringLiteral("admin"));

    const QString pdfPath = m_root->filePath(QStringLiteral("card.pdf"));
    // The scripted save dialog returns this path.
    m_fixture->prompt.fileAnswers = {pdfPath};
    bool shown = false;
    whenShown<QPrintPreviewDialog>(
        [](QPrintPreviewDialog *dialog) {
            // Opens readable: the page as wide as the window.
            QCOMPARE(dialog->findChild<QPrintPreviewWidget *>()->zoomMode(), QPrintPreviewWidget::FitToWidth);
            // The save action is found by object name and triggered; whenShown then closes the
            // dialog, which lets click return.
            auto *savePdf = dialog->findChild<QAction *>(QStringLiteral("actionSavePdf"));
            QVERIFY(savePdf);
            QCOMPARE(savePdf->text(), QStringLiteral("保存为PDF"));
            savePdf->trigger();
        },
        &shown);
    // Opens the modal preview; whenShown's timer runs inside its loop.
    button.click(); // the button itself previews
    QVERIFY(shown);
    QCOMPARE(readFile(printLayoutDir() + u'/' + CardLayout), factory); // print/ got its copy
    // One file dialog, captioned with the save action's text.
    QCOMPARE(m_fixture->prompt.fileDialogs, QStringList{QStringLiteral("保存为PDF")});
    // The proposed name says what and which, in the user's documents.
    QCOMPARE(m_fixture->prompt.fileSuggestions,
             QStringList{QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation))
                             .filePath(QStringLiteral("资产登记_ZC00000001.pdf"))});
    QFile pdf(pdfPath);
    QVERIFY(pdf.open(QIODevice::ReadOnly));
    QVERIFY(pdf.readAll().startsWith("%PDF-"));
    QVERIFY(m_fixture->prompt.messages.isEmpty());
    // render fills the same data and returns the HTML without any dialog.
    QVERIFY(plainText(menu.render()).contains(QStringLiteral("台式机")));

    // "修改打印格式" opens the editor on the user's copy.
    writeFile(printLayoutDir() + u'/' + CardLayout, QStringLiteral("<p>{{N_M_ID}}</p>"));
    shown = false;
    // The editor must load the user's copy and render its preview with the asset already filled
    // in.
    whenShown<TemplateEditor>(
        [](TemplateEditor *editor) {
            QCOMPARE(editor->layoutText(), QStringLiteral("<p>{{N_M_ID}}</p>"));
            QVERIFY(editor->findChild<QTextBrowser *>()->toPlainText().contains(QStringLiteral("ZCXX1")));
        },
        &shown);
    menu.editAction()->trigger();
    QVERIFY(shown);
    QVERIFY(m_fixture->prompt.messages.isEmpty()); // nothing changed, nothing asked
}

void TestPrinting::editorPreviewsAndSaves()
{
    insertAsset(QStringLiteral("ZCXX1"), QStringLiteral("张三"), QString());
    ReportData data;
    data.addRecord(QStringLiteral("header"), openAssets());
    // The caption is what the field list shows for N_BAOGUANYUN.
    data.setCaption(QStringLiteral("N_BAOGUANYUN"), QStringLiteral("保管员"));
    const QString path = printLayoutDir() + u'/' + CardLayout;
    writeFile(path, QStringLiteral("<p>{{N_M_ID}}</p>"));

    TemplateEditor editor(CardLayout, data);
    editor.show();
    // The "[*]" placeholder lets the window mark unsaved changes.
    QCOMPARE(editor.windowTitle(), QStringLiteral("修改打印格式[*]"));
    auto *text = editor.findChild<QPlainTextEdit *>(QStringLiteral("TemplateText"));
    auto *preview = editor.findChild<QTextBrowser *>(QStringLiteral("PreviewBrowser"));
    QVERIFY(text && preview);
    QVERIFY(!editor.isModified()); // loading is no edit
    // The preview renders on load: "<p>{{N_M_ID}}</p>" shows ZCXX1.
    QCOMPARE(preview->toPlainText().trimmed(), QStringLiteral("ZCXX1"));

    text->moveCursor(QTextCursor::End);
    // Typing after the existing paragraph adds the keeper, which the preview fills in at once.
    QTest::keyClicks(text, "<p>{{N_BAOGUANYUN}}</p>");
    QVERIFY(editor.isModified());
    QVERIFY(preview->toPlainText().contains(QStringLiteral("张三")));
    // keyClicks types one character at a time, so the layout passes through an unclosed section
    // and the preview reports it.
    QTest::keyClicks(text, "{{#x}}");
    QVERIFY(preview->toPlainText().startsWith(QStringLiteral("打印格式有错误")));
    // The two backspaces remove "}}", then "{{#x" + "}}{{/x}}" leaves "{{#x}}{{/x}}", the ending
    // the save check expects.
    QTest::keyClick(text, Qt::Key_Backspace);
    QTest::keyClick(text, Qt::Key_Backspace);
    QTest::keyClicks(text, "}}{{/x}}");

    // Fields are listed by their captions; inserting one puts its placeholder at the cursor.
    auto *fields = editor.findChild<QTreeWidget *>(QStringLiteral("FieldList"));
    const QList<QTreeWidgetItem *> keepers = fields->findItems(QStringLiteral("保管员"), Qt::MatchExactly);
    QCOMPARE(keepers.size(), 1);
    QTextCursor cursor = text->textCursor();
    // Position 3 is right after "<p>".
    cursor.setPosition(3); // inside "<p>|{{N_M_ID}}"
    text->setTextCursor(cursor);
    fields->setCurrentItem(keepers.first());
    // The chosen field's placeholder is inserted at the cursor.
    QTest::mouseClick(editor.findChild<QPushButton *>(QStringLiteral("ButtonInsertField")), Qt::LeftButton);
    QVERIFY(text->toPlainText().startsWith(QStringLiteral("<p>{{N_BAOGUANYUN}}{{N_M_ID}}</p>")));
    QVERIFY(preview->toPlainText().startsWith(QStringLiteral("张三ZCXX1"))); // the preview follows
    // Undo takes the insertion back out, so the saved text below lacks it.
    text->undo();

    QTest::mouseClick(editor.findChild<QPushButton *>(QStringLiteral("ButtonSave")), Qt::LeftButton);
    QCOMPARE(readFile(path), QStringLiteral("<p>{{N_M_ID}}</p><p>{{N_BAOGUANYUN}}</p>{{#x}}{{/x}}"));
    // Saving clears the modified state.
    QVERIFY(!editor.isModified());
    QVERIFY(m_fixture->prompt.messages.isEmpty());

    // Saved: closing asks nothing.
    QTest::mouseClick(editor.findChild<QPushButton *>(QStringLiteral("ButtonClose")), Qt::LeftButton);
    QVERIFY(!editor.isVisible());
    QVERIFY(m_fixture->prompt.messages.isEmpty());

    // A layout that print/ lacks starts empty and is created by saving.
    TemplateEditor fresh(QStringLiteral("new.html"), data);
    QCOMPARE(fresh.layoutText(), QString());
    // save writes the empty text and so creates the file.
    QVERIFY(fresh.save());
    QVERIFY(QFileInfo(printLayoutDir() + QStringLiteral("/new.html")).isFile());
}

void TestPrinting::editorAsksBeforeClosing_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("closed");
    QTest::addColumn<bool>("written");
    // Cancel leaves the editor open and the file unchanged.
    QTest::newRow("cancel keeps the editor") << int(QMessageBox::Cancel) << false << false;
    // No closes and drops the typed " new".
    QTest::newRow("no drops the changes") << int(QMessageBox::No) << true << false;
    // Yes writes "old new" and closes.
    QTest::newRow("yes saves them") << int(QMessageBox::Yes) << true << true;
}

void TestPrinting::editorAsksBeforeClosing()
{
    QFETCH(int, answer);
    QFETCH(bool, closed);
    QFETCH(bool, written);
    const QString path = printLayoutDir() + u'/' + CardLayout;
    writeFile(path, QStringLiteral("old"));

    TemplateEditor editor(CardLayout, ReportData());
    editor.show();
    auto *text = editor.findChild<QPlainTextEdit *>(QStringLiteral("TemplateText"));
    text->moveCursor(QTextCursor::End);
    // The edit makes the editor modified, which is what makes Close ask.
    QTest::keyClicks(text, " new");
    m_fixture->prompt.answers = {QMessageBox::StandardButton(answer)};
    QTest::mouseClick(editor.findChild<QPushButton *>(QStringLiteral("ButtonClose")), Qt::LeftButton);

    QCOMPARE(m_fixture->prompt.messages.size(), 1);
    QCOMPARE(m_fixture->prompt.messages[0].caption, QStringLiteral("提示"));
    QCOMPARE(m_fixture->prompt.messages[0].text, QStringLiteral("打印格式已修改，是否保存?"));
    // The question offers all three buttons.
    QCOMPARE(m_fixture->prompt.messages[0].buttons, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    QCOMPARE(editor.isVisible(), !closed);
    // Only the Yes row changes the file.
    QCOMPARE(readFile(path), written ? QStringLiteral("old new") : QStringLiteral("old"));
}

namespace {

// Chinese as an input method commits it: keyClicks knows only ASCII.
void typeText(QWidget *field, const QString &text)
{
    // The commit string inserts text as if typed and replaces a selection, the way the tests below
    // replace a field's text.
    QInputMethodEvent event;
    event.setCommitString(text);
    QApplication::sendEvent(field, &event);
}

// A form with every part set: markup in the title, landscape pages, a repeat over rows, three
// label-value pairs per row, one list, and header, footer and signature lines.
PrintForm sampleForm()
{
    PrintForm form;
    form.title = QStringLiteral("资产变更单 <内部>");
    form.landscape = true;
    form.repeatSection = QStringLiteral("rows");
    form.pairsPerRow = 3;
    // Each field gives name, caption and width in that order, the width being 0 for these document
    // fields, then a flag.
    form.fields = {{QStringLiteral("N_ZYSQ_ID"), QStringLiteral("单号"), 0, false},
                   {QStringLiteral("N_M_ID"), QStringLiteral("资产编号"), 0, false},
                   {QStringLiteral("N_BUMEN"), QStringLiteral("新部门"), 0, false},
                   {QStringLiteral("N_REMARK"), QStringLiteral("备注"), 0, true}};
    // The list "items" has one column of width 30, which the generated layout writes as a 30%
    // header cell.
    form.lists = {{QStringLiteral("items"), QStringLiteral("附属设备"),
                   {{QStringLiteral("N_NAME"), QStringLiteral("名称"), 30, false},
                    {QStringLiteral("N_NUM"), QStringLiteral("数量"), 0, false}}}};
    // Header and footer lines may hold placeholders, filled when the layout renders.
    form.headerLines = {QStringLiteral("打印日期：{{printDate}}"), QStringLiteral("第一联 存根")};
    form.footerLines = {QStringLiteral("打印人：{{userName}}")};
    form.signatures = {QStringLiteral("申请人签字"), QStringLiteral("审核人签字")};
    return form;
}

} // namespace

// The form a clerk fills in is kept inside the layout it generates.
void TestPrinting::formRoundTripsThroughItsLayout()
{
    const PrintForm form = sampleForm();
    const QString layout = form.toHtml();
    // toHtml followed by fromHtml yields an equal form: the form is stored in the layout and
    // parsed back whole.
    QCOMPARE(PrintForm::fromHtml(layout), std::optional<PrintForm>(form));
    QVERIFY(PrintForm::isGenerated(layout));
    // read returns the stored form for a generated layout even with empty data.
    QCOMPARE(PrintForm::read(layout, ReportData()), form);
    QString error;
    ReportRenderer::renderText(layout, ReportData(), &error);
    QVERIFY2(error.isEmpty(), qPrintable(error)); // a valid layout, placeholders in lines included

    // Changed by hand, the layout is no longer the form's own text.
    QVERIFY(!PrintForm::isGenerated(layout + QStringLiteral("<p>x</p>")));
    // A layout with no stored form gives an empty optional.
    QVERIFY(!PrintForm::fromHtml(QStringLiteral("<p>{{N_M_ID}}</p>")));
}

void TestPrinting::formLayoutPrintsWhatTheFormSays()
{
    // Two change requests on the same asset.
    ReportData data = changeRequests();
    PrintForm form = sampleForm();
    form.lists.clear();
    form.fields.removeAt(2);  // no new department
    form.fields.swapItemsAt(0, 1); // the asset before the request number
    QString error;
    // After the removal and swap each page prints N_M_ID, N_ZYSQ_ID and N_REMARK in that order.
    const QString html = ReportRenderer::renderText(form.toHtml(), data, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    const QString text = plainText(html);
    // Every request a page, each with the title, the lines and the chosen fields in order.
    QCOMPARE(text.count(QStringLiteral("资产变更单 <内部>")), 2);
    // One page break, between the two request pages, none before the first.
    QCOMPARE(html.count(QStringLiteral("page-break-before")), 1);
    QVERIFY(text.contains(QStringLiteral("打印日期：2026-12-13")));
    QVERIFY(text.contains(QStringLiteral("打印人：admin")));
    // The swap puts the asset id before the first request number.
    QVERIFY(text.indexOf(QStringLiteral("ZCXX1")) < text.indexOf(QStringLiteral("ZCBG00000001")));
    QVERIFY(text.indexOf(QStringLiteral("ZCBG00000001")) < text.indexOf(QStringLiteral("ZCBG00000002")));
    // 技术部 is only the first request's new department and the second's old one; neither field is in
    // the form, so neither value nor caption prints.
    QVERIFY(!text.contains(QStringLiteral("技术部")) && !text.contains(QStringLiteral("新部门")));
    // Each signature caption is followed by a colon.
    QVERIFY(text.contains(QStringLiteral("申请人签字：")) && text.contains(QStringLiteral("审核人签字：")));

    // Landscape pages; a list's column keeps its width.
    const QString path = m_root->filePath(QStringLiteral("form.pdf"));
    QVERIFY(ReportPrinter::writePdf(html, path));
    QFile pdf(path);
    QVERIFY(pdf.open(QIODevice::ReadOnly));
    static const QRegularExpression mediaBox(QStringLiteral("/MediaBox \\[0 0 ([0-9.]+) ([0-9.]+)\\]"));
    // The PDF bytes are read as Latin-1 to find the first page box's width and height.
    const QRegularExpressionMatch box = mediaBox.match(QString::fromLatin1(pdf.readAll()));
    QVERIFY(box.hasMatch());
    // Width greater than height means a landscape page.
    QVERIFY(box.captured(1).toDouble() > box.captured(2).toDouble());
    // Checked on the unrendered layout of the full sample form, which still has its list.
    QVERIFY(sampleForm().toHtml().contains(QStringLiteral("<th width=\"30%\">名称</th>")));
}

void TestPrinting::factoryLayoutsReadAsForms_data()
{
    QTest::addColumn<QString>("layout");
    QTest::addColumn<QString>("title");
    // Captions the first fields must have, in this order.
    QTest::addColumn<QStringList>("firstCaptions");
    // Signatures that must be among the form's, in any order.
    QTest::addColumn<QStringList>("signatures");
    // Expected repeat section; empty for a layout that repeats nothing.
    QTest::addColumn<QString>("repeat");
    QTest::addColumn<QString>("listColumn"); // the first column of its list, with its width
    // Only the change request repeats per row and has signatures; only the accessories layout has
    // a list.
    QTest::newRow("change request") << "personnel_BianGeng.html" << "资产变更申请单"
                                    << QStringList{"申请单号", "资产编号", "条形码", "资产类别"}
                                    << QStringList{"申请人签字", "原保管员签字", "审核人签字"} << "rows" << "";
    QTest::newRow("lending") << "personnel_JieChu.html" << "资产借出单" << QStringList{"借出单号", "资产编码", "条形码"}
                             << QStringList{} << "" << "";
    QTest::newRow("asset card") << "GDZCDengJi.html" << "固定资产卡片" << QStringList{} << QStringList{} << "" << "";
    QTest::newRow("accessories") << "GDZCDengJiFuShu.html" << "固定资产附属设备清单"
                                 << QStringList{"资产编码", "资产类别"} << QStringList{} << "" << "资产名称 22%";
}

// A layout written by hand opens as a form: its title, its fields in order
// under the captions printed beside them, its signatures; generated again
// from that form it still prints every field.
void TestPrinting::factoryLayoutsReadAsForms()
{
    QFETCH(QString, layout);
    QFETCH(QString, title);
    QFETCH(QStringList, firstCaptions);
    QFETCH(QStringList, signatures);
    QFETCH(QString, repeat);
    QFETCH(QString, listColumn);
    const ReportData data = changeRequests();
    const QString factory = readFile(QStringLiteral(REPORT_DIR "/") + layout);
    // read parses the hand-written factory layout, given the request data, into a form.
    const PrintForm form = PrintForm::read(factory, data);
    QCOMPARE(form.title, title);
    QCOMPARE(form.repeatSection, repeat);
    // Every factory layout must yield at least five fields.
    QVERIFY(form.fields.size() >= 5);
    QStringList captions;
    for (const PrintForm::Field &field : form.fields) {
        // The caption must be the printed label, not the field name or text starting with it.
        QVERIFY2(!field.caption.isEmpty() && !field.caption.startsWith(field.name), qPrintable(field.name));
        captions.append(field.caption);
    }
    // Only the first captions are pinned; any number may follow.
    QCOMPARE(captions.mid(0, firstCaptions.size()), firstCaptions);
    for (const QString &signature : signatures)
        QVERIFY2(form.signatures.contains(signature), qPrintable(form.signatures.join(u',')));
    // Exactly one print-date line is found across header and footer, still with its placeholder.
    QVERIFY((form.headerLines + form.footerLines).filter(QStringLiteral("打印日期：{{printDate}}")).size() == 1);
    if (listColumn.isEmpty()) {
        QVERIFY(form.lists.isEmpty());
    } else {
        QCOMPARE(form.lists.size(), 1);
        // value(0) gives a default column when the list has none, so the comparison fails instead
        // of reading past the end.
        const PrintForm::Field first = form.lists.first().columns.value(0);
        // E.g. caption 资产名称 with width 22 reads "资产名称 22%".
        QCOMPARE(first.caption + u' ' + QString::number(first.width) + u'%', listColumn);
    }

    QString error;
    // The form is generated back to HTML and rendered with the same data.
    const QString again = plainText(ReportRenderer::renderText(form.toHtml(), data, &error));
    QVERIFY2(error.isEmpty(), qPrintable(error));
    // Every field caption still shows, so reading lost no printed field.
    for (const PrintForm::Field &field : form.fields)
        QVERIFY2(again.contains(field.caption), qPrintable(field.caption));
    QVERIFY(again.contains(QStringLiteral("打印日期：2026-12-13")));
    for (const PrintForm::List &list : form.lists) {
        for (const PrintForm::Field &column : list.columns)
            QVERIFY2(again.contains(column.caption), qPrintable(column.caption));
    }
}

// A clerk edits the layout through the form; the HTML follows and is what
// is saved; an expert's edit of the HTML stays.
void TestPrinting::editorFormRewritesTheLayout()
{
    const ReportData data = changeRequests();
    const QString name = QStringLiteral("personnel_BianGeng.html");
    const QString path = printLayoutDir() + u'/' + name;
    // The user's copy starts as the hand-written factory layout.
    writeFile(path, readFile(QStringLiteral(REPORT_DIR "/") + name));

    TemplateEditor editor(name, data);
    editor.show();
    auto *tabs = editor.findChild<QTabWidget *>(QStringLiteral("EditorTabs"));
    QVERIFY(tabs);
    // The form tab is current on opening.
    QCOMPARE(tabs->tabText(tabs->currentIndex()), QStringLiteral("格式")); // a clerk starts on the form
    // The hand-written label shows, since the layout was not generated from a form.
    QVERIFY(editor.findChild<QLabel *>(QStringLiteral("FormHandWritten"))->isVisible());
    auto *title = editor.findChild<QLineEdit *>(QStringLiteral("FormTitle"));
    QCOMPARE(title->text(), QStringLiteral("资产变更申请单"));
    title->selectAll();
    // The commit replaces the selected title.
    typeText(title, QStringLiteral("资产调拨单"));
    auto *table = editor.findChild<QTableWidget *>(QStringLiteral("FormFields"));
    // Finds a field's row by the name in column 2; -1 when the field is not listed.
    const auto rowOf = [table](const QString &field) {
        for (int row = 0; row < table->rowCount(); ++row) {
            if (table->item(row, 2)->text() == field)
                return row;
        }
        return -1;
    };
    QVERIFY(rowOf(QStringLiteral("N_TX_NUM")) >= 0);
    // What the system keeps for itself is not offered.
    for (const char *internal : {"I_VERSION", "N_REG_ID_FK", "N_ZC_STATE_Old"})
        QVERIFY2(rowOf(QString::fromLatin1(internal)) < 0, internal);
    // A document's field has a width too: that of its value cell.
    QVERIFY(!table->isColumnHidden(3));
    // Column 3 is the width; 40 here is saved as a 40% value cell.
    table->item(rowOf(QStringLiteral("N_CZ_REN")), 3)->setData(Qt::EditRole, 40);
    // Column 0's check state decides whether the field prints.
    table->item(rowOf(QStringLiteral("N_TX_NUM")), 0)->setCheckState(Qt::Unchecked); // 条形码 not printed
    // Column 1 holds the caption.
    table->item(rowOf(QStringLiteral("N_M_ID")), 1)->setText(QStringLiteral("资产号"));  // another caption
    table->setCurrentCell(rowOf(QStringLiteral("N_M_ID")), 1);
    // N_M_ID sits second, after the request number, so moving it up makes it first.
    QTest::mouseClick(editor.findChild<QPushButton *>(QStringLiteral("ButtonFieldUp")), Qt::LeftButton);
    auto *orientation = editor.findChild<QComboBox *>(QStringLiteral("FormOrientation"));
    orientation->setCurrentIndex(1);
    // setCurrentIndex does not emit activated, so the signal a user's choice sends is emitted by
    // hand.
    emit orientation->activated(1);
    editor.findChild<QPlainTextEdit *>(QStringLiteral("FormFooter"))->setPlainText(QStringLiteral("第二联 交财务"));
    auto *signatures = editor.findChild<QLineEdit *>(QStringLiteral("FormSignatures"));
    signatures->selectAll();
    // Signatures typed in one line separated by "、" are saved as two entries.
    typeText(signatures, QStringLiteral("调出部门签字、调入部门签字"));
    QVERIFY(editor.isModified());
    // Once edited through the form, the layout is the form's own again and the label hides.
    QVERIFY(!editor.findChild<QLabel *>(QStringLiteral("FormHandWritten"))->isVisible());

    // The preview and the HTML follow the form.
    auto *text = editor.findChild<QPlainTextEdit *>(QStringLiteral("TemplateText"));
    // The HTML tab shows exactly the layout the form generated.
    QCOMPARE(text->toPlainText(), editor.layoutText());
    const QString preview = editor.findChild<QTextBrowser *>(QStringLiteral("PreviewBrowser"))->toPlainText();
    QVERIFY(preview.contains(QStringLiteral("资产调拨单")));
    QVERIFY(preview.contains(QStringLiteral("第二联 交财务")));
    // The renamed asset caption now comes before the request number.
    QVERIFY(preview.indexOf(QStringLiteral("资产号")) < preview.indexOf(QStringLiteral("申请单号")));
    QVERIFY(!preview.contains(QStringLiteral("条形码")));

    QVERIFY(editor.save());
    const std::optional<PrintForm> saved = PrintForm::fromHtml(readFile(path));
    QVERIFY(saved);
    QCOMPARE(saved->title, QStringLiteral("资产调拨单"));
    QVERIFY(saved->landscape);
    QCOMPARE(saved->fields.first().name, QStringLiteral("N_M_ID"));
    QCOMPARE(saved->fields.first().caption, QStringLiteral("资产号"));
    QCOMPARE(saved->signatures, (QStringList{QStringLiteral("调出部门签字"), QStringLiteral("调入部门签字")}));
    QCOMPARE(saved->footerLines, QStringList{QStringLiteral("第二联 交财务")});
    // Editing the form kept the repeat over rows.
    QCOMPARE(saved->repeatSection, QStringLiteral("rows")); // still every request a page
    const auto person = std::find_if(saved->fields.cbegin(), saved->fields.cend(),
                                     [](const PrintForm::Field &field) { return field.name == u"N_CZ_REN"; });
    QVERIFY(person != saved->fields.cend());
    QCOMPARE(person->width, 40);
    // The width 40 set in the table is written as the value cell's width.
    QVERIFY(readFile(path).contains(QStringLiteral("<td width=\"40%\">{{N_CZ_REN}}")));

    // An expert adds to the HTML; that is saved as typed, and the form
    // then says the HTML is hand-written.
    tabs->setCurrentIndex(1);
    text->moveCursor(QTextCursor::End);
    typeText(text, QStringLiteral("<p>专用</p>"));
    QVERIFY(editor.save());
    // The extra paragraph is saved at the end exactly as typed.
    QVERIFY(readFile(path).endsWith(QStringLiteral("<p>专用</p>")));
    tabs->setCurrentIndex(0);
    // Back on the form tab, the label shows again, as the HTML no longer matches its form.
    QVERIFY(editor.findChild<QLabel *>(QStringLiteral("FormHandWritten"))->isVisible());
    // The form still shows the title it carries.
    QCOMPARE(title->text(), QStringLiteral("资产调拨单")); // the form it carries
    // None of the edits or saves asked anything.
    QVERIFY(m_fixture->prompt.messages.isEmpty());
}

// QTEST_MAIN creates a QApplication, which the menus, dialogs and editor need.
QTEST_MAIN(TestPrinting)
#include "tst_printing.moc"
