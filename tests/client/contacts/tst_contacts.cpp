// The contact archive against a real server: numbering, the screen's save,
// query, typing filters, rights, category edits, moves, the workbook import
// (logic and the threaded screen path), the picker, template and export.
#include <QtTest>

#include <QHeaderView>
#include <QTableView>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableView>
#include <QToolButton>

#include "clientfixture.h"
#include "contactcategorylist.h"
#include "contactcode.h"
#include "contactimporter.h"
#include "contactpicker.h"
#include "datagrid.h"
#include "environment.h"
#include "loginvalues.h"
#include "sheetreader.h"
#include "tfrmjxc_dnzy.h"
#include "tfrmjxc_tongxindangan.h"
#include "xlsxexport.h"
#include "zipreader.h"

namespace {

// Provider name passed with every query and statement that the rows and exec helpers send to the
// account set.
const QString Provider = QStringLiteral("DataSetProvider1");
// The single message each blocked change must raise in rightsGuardEveryChange; opening, browsing
// and querying never raise it.
const QString NoRightText = QStringLiteral("您的权限不够，请与管理员联系！");

// Eighteen headings in sheet order, shared by the template, export and import checks; sheetRow
// fills positions 0, 1, 2 and 17, the last heading. importStops drops or shortens this list to
// build the faulty workbooks.
const QStringList Headers = {
    QStringLiteral("档案类别"), QStringLiteral("单位名称"), QStringLiteral("姓名"), QStringLiteral("性别"),
    QStringLiteral("邮编"), QStringLiteral("手机"), QStringLiteral("电话"), QStringLiteral("传真"),
    QStringLiteral("信用"), QStringLiteral("地址"), QStringLiteral("邮箱"), QStringLiteral("网址"),
    QStringLiteral("账号"), QStringLiteral("税号"), QStringLiteral("备注"), QStringLiteral("业务号"),
    QStringLiteral("会员号"), QStringLiteral("销售价")};

template <typename T>
T *widget(QObject *screen, const char *name)
{
    // A missing child stops the whole run with qFatal, so a renamed control fails loudly instead
    // of handing a null pointer to the test.
    T *found = screen->findChild<T *>(QString::fromLatin1(name));
    if (!found)
        qFatal("no control %s", name);
    return found;
}

// A sheet row with only category, company, name and price class filled.
QStringList sheetRow(const QString &category, const QString &company, const QString &name = {},
                     const QString &price = {})
{
    // Sized to the heading count so every other cell stays an empty string, which sheet() turns
    // into null.
    QStringList row(Headers.size());
    row[0] = category;
    row[1] = company;
    row[2] = name;
    row[17] = price;
    return row;
}

// Builds the table a workbook reader would yield: every column typed "text", one value list per
// row, each list exactly as long as the headings.
ResultSet sheet(const QStringList &headers, const QList<QStringList> &rows)
{
    ResultSet result;
    for (const QString &header : headers)
        result.columns.append({header, QStringLiteral("text")});
    for (const QStringList &cells : rows) {
        QVariantList values;
        for (int i = 0; i < headers.size(); ++i)
            values.append(i < cells.size() && !cells[i].isEmpty() ? QVariant(cells[i]) : QVariant());
        result.rows.append(values);
    }
    return result;
}

} // namespace

// Each test works on a fresh server and login built in init and torn down in cleanup, so contacts
// and categories from one test never reach the next.
class TestContacts : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls init before, and cleanup after, every test function and every data row.
    void init();
    void cleanup();

    void contactCodes_data();
    void contactCodes();
    void saveNeedsCompanyOrName_data();
    void saveNeedsCompanyOrName();
    void editCancelAndDelete();
    void raceContactsAddedTogether();
    void raceContactChangedElsewhere_data();
    void raceContactChangedElsewhere();
    void query_data();
    void query();
    void typingFilters_data();
    void typingFilters();
    void categoryGridShowsSeveralRows();
    void rightsGuardEveryChange_data();
    void rightsGuardEveryChange();
    void categoryGridEditsAreWritten();
    void moveToAnotherCategory();

    void importReusesUnnamedCategoryBeforeAdding();
    void importStops_data();
    void importStops();
    void importThroughTheScreen_data();
    void importThroughTheScreen();

    void pickerReturnsTheName_data();
    void pickerReturnsTheName();
    void templateWorkbook();
    void exportHasTheColumns();

private:
    // Runs a query through the account-set connection and returns all of its rows.
    ResultSet rows(const QString &sql) { return m_db->open(Provider, sql); }
    void exec(const QString &sql) { m_db->exec(Provider, sql); }
    // Reads the first cell of the first row, so the table name must give a single count row.
    int count(const QString &table) { return rows(QStringLiteral("select count(*) from ") + table).rows[0][0].toInt(); }
    // Writes one contact straight to the table, bypassing the screen, so tests can set up state.
    void addContact(const QString &code, int category, const QString &company, const QString &name);

    std::unique_ptr<ClientFixture> m_fixture;
    std::unique_ptr<RemoteClient> m_db;
    // Temporary folder for workbooks written or saved during a test; removed in cleanup.
    std::unique_ptr<QTemporaryDir> m_files;
    // Paths handed to the document opener, recorded instead of opened, so tests can check what
    // would have been shown.
    QStringList m_opened;
};

void TestContacts::init()
{
    m_fixture = std::make_unique<ClientFixture>();
    // A server that fails to start ends this test here, before any query runs.
    QVERIFY(m_fixture->start());
    m_fixture->logInAsAdmin();
    m_db = m_fixture->server.connectToAccountSet();
    m_files = std::make_unique<QTemporaryDir>();
    m_opened.clear();
    // The replacement opener records the path and reports success, so screens act as if the
    // document was shown.
    environment::setDocumentOpener([this](const QString &path) {
        m_opened << path;
        return true;
    });
}

void TestContacts::cleanup()
{
    // The opener is cleared first because it captures this object; the connection is released
    // before the fixture whose server handed it out.
    environment::setDocumentOpener({});
    m_db.reset();
    m_fixture.reset();
    m_files.reset();
}

void TestContacts::addContact(const QString &code, int category, const QString &company, const QString &name)
{
    // Values are spliced in unquoted, so callers pass text without apostrophes. The price class is
    // fixed to 批发价 and the category goes in as a number.
    exec(QStringLiteral("insert into DN(DNCODE, DANW_MC, MC, XSDJ, DNLBCODE) values('%1', '%2', '%3', '批发价', %4)")
             .arg(code, company, name)
             .arg(category));
}

void TestContacts::contactCodes_data()
{
    // Each row lists existing contact codes and the code expected next: the highest number plus
    // one, padded to eight digits.
    QTest::addColumn<QStringList>("existing");
    QTest::addColumn<QString>("next");
    QTest::newRow("first contact ever") << QStringList() << "DN00000001";
    // Two existing codes still give 42, not 3, so the next code follows the highest number, not
    // the row count.
    QTest::newRow("41 gives 42") << QStringList{"DN00000007", "DN00000041"} << "DN00000042";
    QTest::newRow("carries into the next digit") << QStringList{"DN00000099"} << "DN00000100";
    // Past eight digits the number grows to nine rather than wrapping: DN99999999 is followed by
    // DN100000000.
    QTest::newRow("beyond eight digits") << QStringList{"DN99999999"} << "DN100000000";
}

void TestContacts::contactCodes()
{
    QFETCH(QStringList, existing);
    QFETCH(QString, next);
    for (const QString &code : existing)
        addContact(code, 1, QStringLiteral("公司"), QString());
    // Works out the code directly from the shared query before any screen exists.
    QCOMPARE(NextContactCode(dataModule().ADOQryComm), next);

    // The screen's 增加 draws the same number.
    TfrmJXC_Tongxindangan screen;
    // Clicking 增加 must show the same code, so the screen and the helper agree.
    widget<QToolButton>(&screen, "ToolBtnNew")->click();
    QCOMPARE(screen.mode(), TfrmJXC_Tongxindangan::Mode::New);
    QCOMPARE(screen.contactCode(), next);
}

void TestContacts::saveNeedsCompanyOrName_data()
{
    QTest::addColumn<QString>("company");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("saved");
    // Apostrophes and the ampersand must round-trip unchanged; blanks-only input counts as empty,
    // so the check trims.
    QTest::newRow("only a name") << "" << "张三" << true;
    QTest::newRow("only a company") << "星光公司" << "" << true;
    QTest::newRow("a quote is stored as typed") << "O'Brien & Co" << "O'Brien" << true;
    QTest::newRow("neither") << "" << "" << false;
    QTest::newRow("blanks only") << "  " << " " << false;
}

void TestContacts::saveNeedsCompanyOrName()
{
    QFETCH(QString, company);
    QFETCH(QString, name);
    QFETCH(bool, saved);

    TfrmJXC_Tongxindangan screen;
    // Before 增加 the screen is browsing an empty list: select and save are off and the company
    // field is read-only.
    QVERIFY(!widget<QToolButton>(&screen, "ToolBtnSelect")->isEnabled());
    QVERIFY(!widget<QToolButton>(&screen, "ToolBtnSave")->isEnabled());
    QVERIFY(widget<QLineEdit>(&screen, "LabeledEditDWMC")->isReadOnly());
    // In new mode, save is enabled while 增加 and import are disabled; the category shown is the
    // current grid row's name and the price defaults to 批发价.
    widget<QToolButton>(&screen, "ToolBtnNew")->click();
    QVERIFY(widget<QToolButton>(&screen, "ToolBtnSave")->isEnabled());
    QVERIFY(!widget<QToolButton>(&screen, "ToolBtnNew")->isEnabled());
    QVERIFY(!widget<QToolButton>(&screen, "ToolBtnExcelIn")->isEnabled());
    QCOMPARE(widget<QLineEdit>(&screen, "LabeledEditLB")->text(), QStringLiteral("本单位职员"));
    QCOMPARE(widget<QComboBox>(&screen, "ComboBoxXSJ")->currentText(), QStringLiteral("批发价"));

    widget<QLineEdit>(&screen, "LabeledEditDWMC")->setText(company);
    widget<QLineEdit>(&screen, "LabeledEditMC")->setText(name);
    widget<QLineEdit>(&screen, "LabeledEditDZ")->setText(QStringLiteral("北京路1号"));
    // Index 1 of the sex box is stored as 男, checked below.
    widget<QComboBox>(&screen, "ComboBoxXB")->setCurrentIndex(1);
    widget<QToolButton>(&screen, "ToolBtnSave")->click();

    // A refused save shows exactly one prompt, stays in new mode and writes nothing.
    if (!saved) {
        QCOMPARE(m_fixture->prompt.messages.size(), 1);
        QCOMPARE(m_fixture->prompt.messages[0].caption, QStringLiteral("提示"));
        QCOMPARE(m_fixture->prompt.messages[0].text, QStringLiteral("您至少需要填写单位名称或者姓名!"));
        QCOMPARE(screen.mode(), TfrmJXC_Tongxindangan::Mode::New);
        QCOMPARE(count(QStringLiteral("DN")), 0);
        return;
    }
    // A successful save shows no prompt at all.
    QCOMPARE(m_fixture->prompt.texts(), QStringList());
    const ResultSet stored = rows(QStringLiteral("select DNCODE, DANW_MC, MC, XINGB, DIZ, XSDJ, DNLBCODE from DN"));
    QCOMPARE(stored.rows.size(), 1);
    const QVariantList row = stored.rows[0];
    // The table was empty, so the first code is DN00000001; the category code 1 is the grid's
    // first row.
    QCOMPARE(row[0].toString(), QStringLiteral("DN00000001"));
    QCOMPARE(row[1].toString(), company);
    QCOMPARE(row[2].toString(), name);
    QCOMPARE(row[3].toString(), QStringLiteral("男"));
    QCOMPARE(row[4].toString(), QStringLiteral("北京路1号"));
    QCOMPARE(row[5].toString(), QStringLiteral("批发价"));
    QCOMPARE(row[6].toInt(), 1);
    // Back in browse state on the saved contact.
    QCOMPARE(screen.mode(), TfrmJXC_Tongxindangan::Mode::Browse);
    QVERIFY(!widget<QToolButton>(&screen, "ToolBtnSave")->isEnabled());
    QVERIFY(widget<QLineEdit>(&screen, "LabeledEditDWMC")->isReadOnly());
    QCOMPARE(screen.ADOQryResult().text(QStringLiteral("DNCODE")), QStringLiteral("DN00000001"));
    QCOMPARE(widget<QLineEdit>(&screen, "LabeledEditLB")->text(), QStringLiteral("本单位职员"));
}

// Two workstations press 增加 at once: each save gets its own code, neither
// blocks the other, and no message blames the input.
void TestContacts::raceContactsAddedTogether()
{
    // One stored contact makes DN00000002 the next code for both screens.
    addContact(QStringLiteral("DN00000001"), 1, QStringLiteral("星光公司"), QStringLiteral("张三"));
    TfrmJXC_Tongxindangan late;
    TfrmJXC_Tongxindangan first;
    // Both screens draw their code before either saves, so both show DN00000002.
    for (TfrmJXC_Tongxindangan *screen : {&late, &first}) {
        widget<QToolButton>(screen, "ToolBtnNew")->click();
        QCOMPARE(screen->contactCode(), QStringLiteral("DN00000002"));
    }
    widget<QLineEdit>(&late, "LabeledEditDWMC")->setText(QStringLiteral("后存公司"));
    widget<QLineEdit>(&first, "LabeledEditDWMC")->setText(QStringLiteral("先存公司"));
    // The screen that saves first keeps DN00000002; the later save must move to DN00000003 without
    // any message.
    widget<QToolButton>(&first, "ToolBtnSave")->click();
    widget<QToolButton>(&late, "ToolBtnSave")->click();

    QVERIFY2(m_fixture->prompt.messages.isEmpty(), qPrintable(m_fixture->prompt.lastText()));
    QCOMPARE(late.mode(), TfrmJXC_Tongxindangan::Mode::Browse);
    QCOMPARE(late.contactCode(), QStringLiteral("DN00000003"));
    const ResultSet stored = rows(QStringLiteral("select DNCODE, DANW_MC from DN order by DNCODE"));
    QCOMPARE(stored.rows.size(), 3);
    QCOMPARE(stored.rows[1], QVariantList({QStringLiteral("DN00000002"), QStringLiteral("先存公司")}));
    QCOMPARE(stored.rows[2], QVariantList({QStringLiteral("DN00000003"), QStringLiteral("后存公司")}));
}

void TestContacts::raceContactChangedElsewhere_data()
{
    // Each row picks what the stale screen tries after the other screen's save.
    QTest::addColumn<QString>("late"); // what the late workstation does: "save", "delete" or "move"
    QTest::newRow("save after a save") << "save";
    QTest::newRow("delete after a save") << "delete";
    QTest::newRow("move after a save") << "move";
}

// The workstation that read a contact before another saved it changes
// nothing of it; the other's change stays.
void TestContacts::raceContactChangedElsewhere()
{
    QFETCH(QString, late);
    addContact(QStringLiteral("DN00000001"), 1, QStringLiteral("星光公司"), QStringLiteral("张三"));
    const QString changed = QStringLiteral("该资料已被其他用户修改，请刷新后重试！");
    // Both screens load DN00000001 on construction; only the first one saves.
    TfrmJXC_Tongxindangan stale;
    TfrmJXC_Tongxindangan first;
    auto *staleCompany = widget<QLineEdit>(&stale, "LabeledEditDWMC");
    // In the save case the stale screen enters edit mode before the first screen's save, so its
    // copy is older than the stored row.
    if (late == u"save") {
        widget<QToolButton>(&stale, "ToolBtnEdit")->click();
        staleCompany->setText(QStringLiteral("后改的"));
    }
    widget<QToolButton>(&first, "ToolBtnEdit")->click();
    widget<QLineEdit>(&first, "LabeledEditDWMC")->setText(QStringLiteral("先改的"));
    widget<QToolButton>(&first, "ToolBtnSave")->click();
    QVERIFY2(m_fixture->prompt.messages.isEmpty(), qPrintable(m_fixture->prompt.lastText()));

    if (late == u"save") {
        widget<QToolButton>(&stale, "ToolBtnSave")->click();
    } else if (late == u"delete") {
        widget<QToolButton>(&stale, "ToolBtnDelete")->click();
    } else {
        // The move dialog is modal, so the click below blocks in its event loop; this zero-delay
        // timer runs inside that loop, picks row 1 (another category) and confirms. A failed
        // QVERIFY here only leaves the lambda.
        QTimer::singleShot(0, this, [] {
            auto *dialog = qobject_cast<TfrmJXC_DNZY *>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            dialog->categories().setCurrentRow(1); // another category
            dialog->okButton()->click();
        });
        widget<QToolButton>(&stale, "ToolBtnMove")->click();
    }
    // Every stale attempt must raise the changed-elsewhere message, leave one contact, and keep
    // the first screen's name and category 1.
    QCOMPARE(m_fixture->prompt.texts().contains(changed), true);
    QCOMPARE(count(QStringLiteral("DN")), 1);
    QCOMPARE(rows(QStringLiteral("select DANW_MC, DNLBCODE from DN")).rows[0],
             QVariantList({QStringLiteral("先改的"), 1}));
    // A refused save leaves the stale screen in edit mode with its typed text; cancelling then
    // reloads.
    if (late == u"save") {
        QCOMPARE(stale.mode(), TfrmJXC_Tongxindangan::Mode::Modify);
        QCOMPARE(staleCompany->text(), QStringLiteral("后改的"));
        widget<QToolButton>(&stale, "ToolBtnCancel")->click();
    }
    // Shown as stored now.
    QCOMPARE(staleCompany->text(), QStringLiteral("先改的"));
}

void TestContacts::editCancelAndDelete()
{
    addContact(QStringLiteral("DN00000001"), 1, QStringLiteral("星光公司"), QStringLiteral("张三"));
    addContact(QStringLiteral("DN00000002"), 1, QStringLiteral("月亮公司"), QStringLiteral("李四"));
    TfrmJXC_Tongxindangan screen;
    auto *company = widget<QLineEdit>(&screen, "LabeledEditDWMC");
    // The first contact by code is current on opening.
    QCOMPARE(company->text(), QStringLiteral("星光公司"));

    // 修改, then 取消 on OK: the stored values come back.
    widget<QToolButton>(&screen, "ToolBtnEdit")->click();
    QCOMPARE(screen.mode(), TfrmJXC_Tongxindangan::Mode::Modify);
    company->setText(QStringLiteral("改过的"));
    // With no scripted answer the cancel goes ahead: the confirmation offers Ok and Cancel, and
    // the stored text comes back.
    widget<QToolButton>(&screen, "ToolBtnCancel")->click();
    QCOMPARE(m_fixture->prompt.lastText(), QStringLiteral("确实要取消当前信息的修改吗?"));
    QCOMPARE(m_fixture->prompt.messages.last().buttons, QMessageBox::Ok | QMessageBox::Cancel);
    QCOMPARE(company->text(), QStringLiteral("星光公司"));
    QCOMPARE(screen.mode(), TfrmJXC_Tongxindangan::Mode::Browse);

    // 修改 and save writes the update.
    widget<QToolButton>(&screen, "ToolBtnEdit")->click();
    company->setText(QStringLiteral("星光集团"));
    // The update reaches the server and no row is added.
    widget<QToolButton>(&screen, "ToolBtnSave")->click();
    QCOMPARE(rows(QStringLiteral("select DANW_MC from DN where DNCODE = 'DN00000001'")).rows[0][0].toString(),
             QStringLiteral("星光集团"));
    QCOMPARE(count(QStringLiteral("DN")), 2);

    // 删除 asks with the category's name; Cancel keeps the contact.
    m_fixture->prompt.answers = {QMessageBox::Cancel};
    widget<QToolButton>(&screen, "ToolBtnDelete")->click();
    QCOMPARE(m_fixture->prompt.messages.last().caption, QString());
    // The question names the current category, here 本单位职员, and has no caption.
    QCOMPARE(m_fixture->prompt.lastText(), QStringLiteral("确实要删除当前本单位职员档案信息吗?"));
    QCOMPARE(count(QStringLiteral("DN")), 2);
    widget<QToolButton>(&screen, "ToolBtnDelete")->click();
    widget<QToolButton>(&screen, "ToolBtnDelete")->click();
    QCOMPARE(count(QStringLiteral("DN")), 0);
    QCOMPARE(company->text(), QString());

    // An empty list: 修改 and 删除 do nothing; closing while editing asks.
    const qsizetype asked = m_fixture->prompt.messages.size();
    widget<QToolButton>(&screen, "ToolBtnEdit")->click();
    widget<QToolButton>(&screen, "ToolBtnDelete")->click();
    QCOMPARE(screen.mode(), TfrmJXC_Tongxindangan::Mode::Browse);
    QCOMPARE(m_fixture->prompt.messages.size(), asked);

    // Shown so that visibility can show whether closing happened.
    screen.show();
    widget<QToolButton>(&screen, "ToolBtnNew")->click();
    // Closing while a new contact is unsaved asks; No keeps the window open, and the second close,
    // with no answer scripted, closes it.
    m_fixture->prompt.answers = {QMessageBox::No};
    widget<QToolButton>(&screen, "ToolBtnClose")->click();
    QCOMPARE(m_fixture->prompt.lastText(), QStringLiteral("当前信息未保存，确定要关闭吗?"));
    QVERIFY(screen.isVisible());
    widget<QToolButton>(&screen, "ToolBtnClose")->click();
    QVERIFY(!screen.isVisible());
}

void TestContacts::query_data()
{
    // Each row sets the search option, keyword and all-categories box, and lists the codes
    // expected back.
    QTest::addColumn<QString>("option");
    QTest::addColumn<QString>("keyword");
    QTest::addColumn<bool>("allCategories");
    QTest::addColumn<QStringList>("codes");
    // Category 1 is current, holding codes 1 and 2; code 3 is in category 2 and appears only when
    // all categories are searched.
    QTest::newRow("the category") << "全部" << "" << false << QStringList{"DN00000001", "DN00000002"};
    QTest::newRow("every category") << "全部" << "" << true
                                    << QStringList{"DN00000001", "DN00000002", "DN00000003"};
    QTest::newRow("name in the category") << "姓名" << "张" << false << QStringList{"DN00000001"};
    QTest::newRow("name everywhere") << "姓名" << "张" << true << QStringList{"DN00000001", "DN00000003"};
    QTest::newRow("company") << "单位名称" << "月亮" << true << QStringList{"DN00000002"};
    // A lone apostrophe as the keyword returns nothing and raises no message.
    QTest::newRow("a quote finds nothing") << "单位名称" << "'" << true << QStringList();
}

void TestContacts::query()
{
    QFETCH(QString, option);
    QFETCH(QString, keyword);
    QFETCH(bool, allCategories);
    QFETCH(QStringList, codes);
    addContact(QStringLiteral("DN00000001"), 1, QStringLiteral("星光公司"), QStringLiteral("张三"));
    addContact(QStringLiteral("DN00000002"), 1, QStringLiteral("月亮公司"), QStringLiteral("李四"));
    addContact(QStringLiteral("DN00000003"), 2, QStringLiteral("太阳公司"), QStringLiteral("张五"));

    TfrmJXC_Tongxindangan screen;
    auto *keywordEdit = widget<QLineEdit>(&screen, "EditKeyword");
    auto *options = widget<QComboBox>(&screen, "ComboBoxOption");
    // The keyword field is enabled only while the option is not 全部.
    QVERIFY(!keywordEdit->isEnabled());
    options->setCurrentText(option);
    QCOMPARE(keywordEdit->isEnabled(), option != u"全部");
    keywordEdit->setText(keyword);
    widget<QCheckBox>(&screen, "CheckBoxAll")->setChecked(allCategories);
    widget<QPushButton>(&screen, "BtnQuery")->click();

    // Collects DNCODE of every record and sorts them, since the result order is not checked.
    QStringList found;
    ClientDataSet &result = screen.ADOQryResult();
    for (int row = 0; row < result.recordCount(); ++row)
        found << result.valueAt(row, result.fieldIndex(QStringLiteral("DNCODE"))).toString();
    found.sort();
    QCOMPARE(found, codes);
    QCOMPARE(m_fixture->prompt.messages.size(), 0);

    // Clearing resets the option to 全部, empties the keyword and disables the field again.
    widget<QPushButton>(&screen, "BtnClear")->click();
    QCOMPARE(options->currentText(), QStringLiteral("全部"));
    QCOMPARE(keywordEdit->text(), QString());
    QVERIFY(!keywordEdit->isEnabled());
}

void TestContacts::categoryGridShowsSeveralRows()
{
    TfrmJXC_Tongxindangan screen;
    // Shown and given one event pass so the layout sets real sizes before the grid is measured.
    screen.show();
    QCoreApplication::processEvents();
    auto *categories = widget<DataGrid>(&screen, "DBGridLB");
    // The category grid must fit at least five rows; on failure the message reports the viewport,
    // row and view heights behind the count.
    QVERIFY2(categories->visibleRowCapacity() >= 5,
             qPrintable(QStringLiteral("%1 rows: viewport %2, row %3, view %4").arg(categories->visibleRowCapacity())
                            .arg(categories->view()->viewport()->height()).arg(categories->view()->verticalHeader()->defaultSectionSize())
                            .arg(categories->view()->height())));
}

void TestContacts::typingFilters_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("after");
    // Phone and fax keep digits, dash and dot and drop the rest: "01a0-8x8.6 " loses a, x and the
    // space, giving 010-88.6.
    QTest::newRow("phone: digits, dash and dot") << "LabeledEditDH" << "" << "01a0-8x8.6 " << "010-88.6";
    QTest::newRow("phone: a full number") << "LabeledEditDH" << "" << "021-12345678" << "021-12345678";
    // Thirty characters at most: a 32-character entry keeps the first thirty.
    QTest::newRow("phone: thirty at most") << "LabeledEditDH" << "" << "0123456789-0123456789-0123456789" << "0123456789-0123456789-01234567";
    QTest::newRow("fax: a full number") << "LabeledEditCZ" << "" << "021-12345678.9" << "021-12345678.9";
    QTest::newRow("fax: as the phone") << "LabeledEditCZ" << "" << "0a1-2" << "01-2";
    // The mobile field keeps digits only, up to fifteen; the postcode keeps six.
    QTest::newRow("mobile: digits only") << "LabeledEditSJ" << "" << "138-0013.8" << "13800138";
    QTest::newRow("mobile: fifteen at most") << "LabeledEditSJ" << "" << "1234567890123456789" << "123456789012345";
    QTest::newRow("postcode: six digits") << "LabeledEditYB" << "" << "1000001" << "100000";
    // A full field still takes edits after a backspace: 100000, two backspaces give 1000, then 2
    // gives 10002.
    QTest::newRow("backspace at the limit") << "LabeledEditYB" << "100000" << "\b\b2" << "10002";
    QTest::newRow("phone: backspace at the limit") << "LabeledEditDH" << "0123456789-0123456789-01234567" << "\b5" << "0123456789-0123456789-01234565";
    QTest::newRow("other fields take anything") << "LabeledEditMC" << "" << "a-1.b" << "a-1.b";
}

void TestContacts::typingFilters()
{
    QFETCH(QString, field);
    QFETCH(QString, before);
    QFETCH(QString, typed);
    QFETCH(QString, after);
    TfrmJXC_Tongxindangan screen;
    widget<QToolButton>(&screen, "ToolBtnNew")->click();
    // Field names come from the data row; widget() stops the run if one is misspelt.
    auto *edit = widget<QLineEdit>(&screen, field.toLatin1().constData());
    edit->setText(before);
    // end(false) moves the cursor to the end without selecting, so typed keys append to the
    // starting text.
    edit->end(false);
    // Each character is sent as a key press so it passes through the field's filter the way typing
    // does; \b becomes a Backspace key.
    for (const QChar c : typed) {
        if (c == u'\b')
            QTest::keyClick(edit, Qt::Key_Backspace);
        else
            QTest::keyClicks(edit, QString(c));
    }
    QCOMPARE(edit->text(), after);
}

void TestContacts::rightsGuardEveryChange_data()
{
    QTest::addColumn<QString>("action");
    QTest::newRow("增加") << "ToolBtnNew";
    QTest::newRow("修改") << "ToolBtnEdit";
    QTest::newRow("删除") << "ToolBtnDelete";
    QTest::newRow("档案转移") << "ToolBtnMove";
    QTest::newRow("导入通信档案") << "ToolBtnExcelIn";
    QTest::newRow("typing in the category grid") << "typing";
    QTest::newRow("Delete in the category grid") << "delete";
    QTest::newRow("Insert in the category grid") << "insert";
}

void TestContacts::rightsGuardEveryChange()
{
    QFETCH(QString, action);
    addContact(QStringLiteral("DN00000001"), 1, QStringLiteral("星光公司"), QStringLiteral("张三"));
    // A rights string of 110 flags, all '1' except position 44; it is set before the screen is
    // built, and every case expects this one cleared flag to block the action.
    QString rights(110, u'1');
    rights[44] = u'0';
    loginValues().CurUserRights = rights;

    TfrmJXC_Tongxindangan screen;
    QTableView *grid = widget<DataGrid>(&screen, "DBGridLB")->view();
    // Row 0, column 1, the editable name column, is made current so key presses land on a category
    // cell.
    grid->setCurrentIndex(grid->model()->index(0, 1));
    if (action == u"typing")
        QTest::keyClick(grid, Qt::Key_X);
    else if (action == u"delete")
        QTest::keyClick(grid, Qt::Key_Delete);
    else if (action == u"insert")
        QTest::keyClick(grid, Qt::Key_Insert);
    else
        widget<QToolButton>(&screen, action.toLatin1().constData())->click();

    // Each blocked action shows exactly one message and no file dialog, stays browsing, opens no
    // editor, leaves the two categories unchanged and unsent, and keeps the one contact.
    QCOMPARE(m_fixture->prompt.messages.size(), 1);
    QCOMPARE(m_fixture->prompt.messages[0].caption, QStringLiteral("系统提示"));
    QCOMPARE(m_fixture->prompt.messages[0].text, NoRightText);
    QCOMPARE(m_fixture->prompt.fileDialogs, QStringList());
    QCOMPARE(screen.mode(), TfrmJXC_Tongxindangan::Mode::Browse);
    QVERIFY(grid->viewport()->findChildren<QLineEdit *>().isEmpty()); // no editor opened
    QCOMPARE(screen.categories().dataSet().recordCount(), 2);
    QCOMPARE(screen.categories().currentName(), QStringLiteral("本单位职员"));
    QVERIFY(!screen.categories().hasPendingEdits());
    QCOMPARE(count(QStringLiteral("DN")), 1);

    // Opening, browsing and querying need no right.
    widget<QPushButton>(&screen, "BtnQuery")->click();
    QCOMPARE(screen.ADOQryResult().recordCount(), 1);
    QCOMPARE(m_fixture->prompt.messages.size(), 1);
}

void TestContacts::categoryGridEditsAreWritten()
{
    TfrmJXC_Tongxindangan screen;
    QTableView *grid = widget<DataGrid>(&screen, "DBGridLB")->view();
    QAbstractItemModel *model = grid->model();
    // Column 0, 编号, must not be editable, while setData renames row 0 through column 1.
    QVERIFY(!(model->flags(model->index(0, 0)) & Qt::ItemIsEditable)); // 编号
    QVERIFY(model->setData(model->index(0, 1), QStringLiteral("职员")));

    grid->setCurrentIndex(model->index(1, 1));
    // Moving down past the last row appends a category; Insert while that row is still unnamed
    // adds no second one, leaving three records.
    QTest::keyClick(grid, Qt::Key_Down); // past the last row: a new category
    QTest::keyClick(grid, Qt::Key_Insert); // still unnamed: no second one
    QCOMPARE(screen.categories().dataSet().recordCount(), 3);
    QVERIFY(model->setData(model->index(2, 1), QStringLiteral("供应商's")));
    // Grid edits stay pending: the server still holds the two starting categories.
    QVERIFY(screen.categories().hasPendingEdits());
    // Nothing reaches the server before the edits are sent.
    QCOMPARE(count(QStringLiteral("DNLB")), 2);

    // 增加 sends them first and adds to the new category.
    widget<QToolButton>(&screen, "ToolBtnNew")->click();
    QCOMPARE(m_fixture->prompt.messages.size(), 0);
    const ResultSet stored = rows(QStringLiteral("select DNLBCODE, DNLBMC from DNLB order by DNLBCODE"));
    QCOMPARE(stored.rows.size(), 3);
    QCOMPARE(stored.rows[0][1].toString(), QStringLiteral("职员"));
    QCOMPARE(stored.rows[1][1].toString(), QStringLiteral("外部联系人"));
    QCOMPARE(stored.rows[2][1].toString(), QStringLiteral("供应商's"));
    // The new category's code is taken from the server rather than assumed, then checked against
    // the grid and the saved contact.
    const QString newCode = stored.rows[2][0].toString();
    QCOMPARE(screen.categories().currentCode(), newCode);
    QCOMPARE(screen.mode(), TfrmJXC_Tongxindangan::Mode::New);
    QCOMPARE(widget<QLineEdit>(&screen, "LabeledEditLB")->text(), QStringLiteral("供应商's"));
    widget<QLineEdit>(&screen, "LabeledEditMC")->setText(QStringLiteral("王五"));
    widget<QToolButton>(&screen, "ToolBtnSave")->click();
    QCOMPARE(rows(QStringLiteral("select DNLBCODE from DN")).rows[0][0].toString(), newCode);

    // A category without a name takes no contacts.
    QVERIFY(model->setData(model->index(1, 1), QString()));
    grid->setCurrentIndex(model->index(1, 1));
    widget<QToolButton>(&screen, "ToolBtnNew")->click();
    QCOMPARE(m_fixture->prompt.lastText(), QStringLiteral("请选择档案类别!"));
    QCOMPARE(screen.mode(), TfrmJXC_Tongxindangan::Mode::Browse);

    // Closing sends what is still pending, even a name still in the editor.
    screen.show();
    grid->setCurrentIndex(model->index(0, 1));
    grid->edit(model->index(0, 1));
    // Exactly one line-edit editor must be open in the grid before its text is changed.
    const QList<QLineEdit *> editors = grid->viewport()->findChildren<QLineEdit *>();
    QCOMPARE(editors.size(), 1);
    editors[0]->setText(QStringLiteral("本单位"));
    // Closing commits the open editor's text and sends it; row 0 is then read back as category
    // code 1.
    widget<QToolButton>(&screen, "ToolBtnClose")->click();
    QVERIFY(!screen.isVisible());
    QCOMPARE(rows(QStringLiteral("select DNLBMC from DNLB where DNLBCODE = 1")).rows[0][0].toString(),
             QStringLiteral("本单位"));
}

void TestContacts::moveToAnotherCategory()
{
    addContact(QStringLiteral("DN00000001"), 1, QStringLiteral("星光公司"), QStringLiteral("张三"));
    // Category 3 is named with a single blank, which the dialog must treat as unnamed.
    exec(QStringLiteral("insert into DNLB(DNLBCODE, DNLBMC) values(3, ' ')"));
    TfrmJXC_Tongxindangan screen;

    // The flags start at the failing values, so if no dialog appears all three checks below fail.
    bool offeredOwn = true;
    bool offeredUnnamed = true;
    bool offeredOther = false;
    // Runs inside the modal move dialog's loop: row 0 is the contact's own category, row 2 the
    // blank one and row 1 the other; OK must be enabled only for the other.
    QTimer::singleShot(0, this, [&] {
        auto *dialog = qobject_cast<TfrmJXC_DNZY *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        ClientDataSet &categories = dialog->categories();
        categories.setCurrentRow(0);
        offeredOwn = dialog->okButton()->isEnabled();
        categories.setCurrentRow(2);
        offeredUnnamed = dialog->okButton()->isEnabled();
        categories.setCurrentRow(1);
        offeredOther = dialog->okButton()->isEnabled();
        dialog->okButton()->click();
        // Rejects the dialog if OK did not close it, so a failing run does not hang.
        if (dialog->isVisible())
            dialog->reject();
    });
    widget<QToolButton>(&screen, "ToolBtnMove")->click();

    QVERIFY(!offeredOwn);
    QVERIFY(!offeredUnnamed);
    QVERIFY(offeredOther);
    // The move asks once with Yes and No, goes ahead with no scripted answer, and then reports
    // success under 系统提示.
    QCOMPARE(m_fixture->prompt.messages.size(), 2);
    QCOMPARE(m_fixture->prompt.messages[0].caption, QString());
    QCOMPARE(m_fixture->prompt.messages[0].text, QStringLiteral("你确定要转移成此档案类别吗?"));
    QCOMPARE(m_fixture->prompt.messages[0].buttons, QMessageBox::Yes | QMessageBox::No);
    QCOMPARE(m_fixture->prompt.messages[1].caption, QStringLiteral("系统提示"));
    QCOMPARE(m_fixture->prompt.messages[1].text, QStringLiteral("档案转移成功！"));
    const ResultSet stored = rows(QStringLiteral("select DNLBCODE, DANW_MC, MC from DN"));
    // The contact now has category code 2 with its company and name unchanged.
    QCOMPARE(stored.rows[0][0].toInt(), 2);
    QCOMPARE(stored.rows[0][1].toString(), QStringLiteral("星光公司"));
    QCOMPARE(stored.rows[0][2].toString(), QStringLiteral("张三"));
    // The list shows category 1, which the moved contact has left.
    QVERIFY(screen.ADOQryResult().isEmpty()); // gone from the category shown
    // The shared dialog flag must be false again after the move.
    QVERIFY(!loginValues().DialogOK);
}

void TestContacts::importReusesUnnamedCategoryBeforeAdding()
{
    // A category with a NULL name and the contact DN00000041 set where new codes begin for
    // categories and contacts alike.
    exec(QStringLiteral("insert into DNLB(DNLBCODE, DNLBMC) values(5, NULL)"));
    addContact(QStringLiteral("DN00000041"), 1, QStringLiteral("旧公司"), QString());

    ContactImporter importer(*m_db);
    // Rows: 客户 is new and takes the unnamed category 5; 代理商 then needs a fresh code; 客户 again
    // matches 5; 本单位职员 matches the existing category 1.
    const ContactImportResult result = importer.run(sheet(
        Headers, {sheetRow(QStringLiteral("客户"), QStringLiteral("甲公司"), QStringLiteral("张三"),
                           QStringLiteral("特价")),
                  sheetRow(QStringLiteral("代理商"), QStringLiteral("乙公司"), QString(), QStringLiteral("零售价")),
                  sheetRow(QStringLiteral("客户"), QStringLiteral("丙's公司"), QStringLiteral("O'Neil")),
                  sheetRow(QStringLiteral("本单位职员"), QStringLiteral("丁公司"), QString(), QStringLiteral("预售价2"))}));

    // Success leaves the message empty and counts all four rows.
    QCOMPARE(result.message, QString());
    QCOMPARE(result.resultText, QStringLiteral("通信档案导入成功！"));
    QCOMPARE(result.imported, 4);
    // The unnamed category 5 is named first; only then is 6 (highest + 1) added.
    const ResultSet categories = rows(QStringLiteral("select DNLBCODE, DNLBMC from DNLB order by DNLBCODE"));
    QCOMPARE(categories.rows.size(), 4);
    QCOMPARE(categories.rows[2][0].toInt(), 5);
    QCOMPARE(categories.rows[2][1].toString(), QStringLiteral("客户"));
    QCOMPARE(categories.rows[3][0].toInt(), 6);
    QCOMPARE(categories.rows[3][1].toString(), QStringLiteral("代理商"));

    const ResultSet contacts = rows(QStringLiteral("select DNCODE, DANW_MC, MC, XSDJ, DNLBCODE from DN order by DNCODE"));
    QCOMPARE(contacts.rows.size(), 5);
    // Codes continue from 41 to 42 through 45. The price class 特价 and the empty one are stored as
    // 批发价, while 零售价 and 预售价2 are kept.
    const QList<QStringList> expected = {
        {"DN00000041", "旧公司", "", "批发价", "1"},
        {"DN00000042", "甲公司", "张三", "批发价", "5"},
        {"DN00000043", "乙公司", "", "零售价", "6"},
        {"DN00000044", "丙's公司", "O'Neil", "批发价", "5"},
        {"DN00000045", "丁公司", "", "预售价2", "1"},
    };
    for (int i = 0; i < expected.size(); ++i) {
        QStringList actual;
        for (const QVariant &value : contacts.rows[i])
            actual << value.toString();
        QCOMPARE(actual, expected[i]);
    }

    // With no unnamed category left, the next new one is added again.
    QCOMPARE(importer.categoryCode(QStringLiteral("厂家")), QStringLiteral("7"));
}

void TestContacts::importStops_data()
{
    // Each row gives a workbook and the expected message, result text, contacts imported and final
    // category count; a fresh server starts with two categories.
    QTest::addColumn<QStringList>("headers");
    QTest::addColumn<QList<QStringList>>("sheetRows");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("resultText");
    QTest::addColumn<int>("imported");
    QTest::addColumn<int>("categories");

    // Rows are imported in order until the faulty one: 甲公司 is stored and its category 客户 added
    // (3), while the 厂家 row after the stop adds nothing.
    QTest::newRow("empty category keeps the rows before")
        << Headers
        << QList<QStringList>{sheetRow("客户", "甲公司"), sheetRow("", "乙公司"), sheetRow("厂家", "丙公司")}
        << "档案类别不能为空!" << "Excel档案类别为空，档案导入中止！" << 1 << 3;
    // A blank company stops the import before that row's new category 厂家 is added, so only 客户
    // makes three.
    QTest::newRow("empty company adds no category for its row")
        << Headers << QList<QStringList>{sheetRow("客户", "甲公司"), sheetRow("厂家", " ")}
        << "单位名称不能为空!" << "Excel单位名称为空，档案导入中止！" << 1 << 3;
    // Without the category column the cells shift left under the remaining headings; the check
    // fails before any row is read, and the message begins with a space.
    QTest::newRow("no category column") << Headers.mid(1) << QList<QStringList>{sheetRow("甲公司", "张三")}
                                        << " 缺少档案类别，请查看Excel格式!"
                                        << "Excel缺少档案类别列，档案导入中止！" << 0 << 2;
    QStringList noCompany = Headers;
    noCompany.removeAt(1);
    QTest::newRow("no company column") << noCompany << QList<QStringList>{sheetRow("客户", "张三")}
                                       << " 缺少单位名称，请查看Excel格式!"
                                       << "Excel缺少单位名称列，档案导入中止！" << 0 << 2;
    // Dropping only the last heading, 销售价, gives the general format error and imports nothing.
    QTest::newRow("another column missing") << Headers.mid(0, 17) << QList<QStringList>{sheetRow("客户", "甲公司")}
                                            << "通信档案导入失败,请检查Excel格式与生成的格式是否相同!"
                                            << "Excel格式错误，档案导入中止！" << 0 << 2;
    // Headings alone count as success with nothing imported.
    QTest::newRow("headers only") << Headers << QList<QStringList>() << "" << "通信档案导入成功！" << 0 << 2;
}

void TestContacts::importStops()
{
    QFETCH(QStringList, headers);
    QFETCH(QList<QStringList>, sheetRows);
    QFETCH(QString, message);
    QFETCH(QString, resultText);
    QFETCH(int, imported);
    QFETCH(int, categories);

    // Calls the importer directly, with no screen or file, and checks its result against the
    // server's counts.
    ContactImporter importer(*m_db);
    const ContactImportResult result = importer.run(sheet(headers, sheetRows));
    QCOMPARE(result.message, message);
    QCOMPARE(result.resultText, resultText);
    QCOMPARE(result.imported, imported);
    QCOMPARE(count(QStringLiteral("DN")), imported);
    QCOMPARE(count(QStringLiteral("DNLB")), categories);
}

void TestContacts::importThroughTheScreen_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QList<QStringList>>("sheetRows");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<int>("imported");

    // Each row gives the file to pick, the rows to write into it (none means the file is used as
    // given), the prompts in order and the contacts imported.
    QTest::newRow(".xlsx") << "contacts.xlsx"
                           << QList<QStringList>{sheetRow("客户", "甲公司", "张三"), sheetRow("本单位职员", "乙公司")}
                           << QStringList{"通信档案导入成功！"} << 2;
    QTest::newRow("stop on an empty category")
        << "contacts.xlsx" << QList<QStringList>{sheetRow("客户", "甲公司"), sheetRow("", "乙公司")}
        << QStringList{"档案类别不能为空!", "Excel档案类别为空，档案导入中止！"} << 1;
    // An .xls fixture that has no 通信档案 sheet must fail to open and import nothing.
    QTest::newRow(".xls without the sheet") << QFINDTESTDATA("../../shared/fixtures/contacts.xls")
                                            << QList<QStringList>() << QStringList{"Excel文件打开失败!"} << 0;
}

void TestContacts::importThroughTheScreen()
{
    QFETCH(QString, file);
    QFETCH(QList<QStringList>, sheetRows);
    QFETCH(QStringList, messages);
    QFETCH(int, imported);
    QString path = file;
    // Only data rows with content write a fresh workbook, under the sheet name 通信档案, into the
    // temporary folder.
    if (!sheetRows.isEmpty()) {
        path = m_files->filePath(file);
        QString error;
        QVERIFY2(writeXlsx({QStringLiteral("通信档案"), Headers, sheetRows}, path, &error), qPrintable(error));
    }
    QVERIFY(QFile::exists(path));
    // The scripted file dialog returns this path to the screen's import.
    m_fixture->prompt.fileAnswers = {path};

    TfrmJXC_Tongxindangan screen;
    widget<QToolButton>(&screen, "ToolBtnExcelIn")->click();

    QCOMPARE(m_fixture->prompt.fileDialogs.size(), 1);
    // Prompts must appear in exactly this order, each captioned 提示.
    QCOMPARE(m_fixture->prompt.texts(), messages);
    for (const ScriptedPrompt::Message &shown : std::as_const(m_fixture->prompt.messages))
        QCOMPARE(shown.caption, QStringLiteral("提示"));
    QCOMPARE(count(QStringLiteral("DN")), imported);
    // After importing, the shared data set is empty and the dialog flag is false.
    QVERIFY(dataModule().ADODataSetComm.isEmpty());
    QVERIFY(!loginValues().DialogOK);
    // With any import, the category list is read again: three records, the added 客户 among them,
    // and the current row back on code 1.
    if (imported > 0) {
        // Both lists are read again: the new category is there.
        QCOMPARE(screen.categories().dataSet().recordCount(), 3);
        QCOMPARE(screen.categories().currentCode(), QStringLiteral("1"));
    }
}

void TestContacts::pickerReturnsTheName_data()
{
    // Each row picks the contact row, how the choice is made, whether a name comes back and which
    // one.
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("chosen");
    QTest::addColumn<QString>("name");
    QTest::newRow("选择") << 0 << "button" << true << "张三";
    QTest::newRow("double-click") << 0 << "double-click" << true << "张三";
    // A contact with only a company still counts as chosen, with an empty name.
    QTest::newRow("only a company: an empty name") << 1 << "button" << true << "";
    QTest::newRow("关闭") << 0 << "close" << false << "";
}

void TestContacts::pickerReturnsTheName()
{
    QFETCH(int, row);
    QFETCH(QString, how);
    QFETCH(bool, chosen);
    QFETCH(QString, name);
    addContact(QStringLiteral("DN00000001"), 1, QStringLiteral("星光公司"), QStringLiteral("张三"));
    addContact(QStringLiteral("DN00000002"), 1, QStringLiteral("月亮公司"), QString());

    // pickContactName runs the screen modally; this zero-delay timer acts inside its loop and
    // records whether 选择 is enabled in picker use.
    bool selectEnabled = false;
    QTimer::singleShot(0, this, [&] {
        auto *screen = qobject_cast<TfrmJXC_Tongxindangan *>(QApplication::activeModalWidget());
        if (!screen)
            return;
        selectEnabled = widget<QToolButton>(screen, "ToolBtnSelect")->isEnabled();
        screen->ADOQryResult().setCurrentRow(row);
        if (how == u"button") {
            widget<QToolButton>(screen, "ToolBtnSelect")->click();
        } else if (how == u"double-click") {
            QTableView *view = widget<DataGrid>(screen, "DBGridResult")->view();
            // Double-clicks the current cell's centre, which setCurrentRow moved to the chosen
            // row.
            const QRect cell = view->visualRect(view->currentIndex());
            // What a real double click delivers: a click, then the double click.
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
            QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, cell.center());
        }
        // Closes the picker whenever the action left it open, which covers the 关闭 row and keeps a
        // failing run from hanging.
        if (screen->isVisible())
            widget<QToolButton>(screen, "ToolBtnClose")->click();
    });
    // No parent widget; an empty optional means nothing was chosen.
    const std::optional<QString> picked = pickContactName(nullptr);

    QVERIFY(selectEnabled);
    QCOMPARE(picked.has_value(), chosen);
    if (chosen)
        QCOMPARE(*picked, name);
    // The shared dialog flag must be false again after picking.
    QVERIFY(!loginValues().DialogOK);
}

void TestContacts::templateWorkbook()
{
    const QString path = m_files->filePath(QStringLiteral("导入格式.xlsx"));
    // The save dialog is answered with this path; the template must then reach the opener with
    // exactly it and no message.
    m_fixture->prompt.fileAnswers = {path};
    TfrmJXC_Tongxindangan screen;
    widget<QAction>(&screen, "MenuTemplate")->trigger();

    QCOMPARE(m_fixture->prompt.messages.size(), 0);
    QCOMPARE(m_opened, QStringList{path});
    SheetTable table;
    QString error;
    // The template has one sheet, 通信档案, with the eighteen headings and no rows.
    QVERIFY2(readSheet(path, QStringLiteral("通信档案"), &table, &error), qPrintable(error));
    QCOMPARE(table.name, QStringLiteral("通信档案"));
    QCOMPARE(table.headers, Headers);
    QVERIFY(table.rows.isEmpty());

    // The first three headers red, the others not; the company column wide.
    ZipReader zip(path);
    const QString sheetXml = QString::fromUtf8(zip.read(QStringLiteral("xl/worksheets/sheet1.xml")).value_or(QByteArray()));
    const QString styles = QString::fromUtf8(zip.read(QStringLiteral("xl/styles.xml")).value_or(QByteArray()));
    QVERIFY(styles.contains(QStringLiteral("FFFF0000")));
    // Returns the style index of a header cell from the sheet XML; empty when the cell carries no
    // style attribute.
    auto styleOf = [&](const QString &cell) {
        const QRegularExpression pattern(QStringLiteral("<c r=\"%1\" s=\"(\\d+)\"").arg(cell));
        return pattern.match(sheetXml).captured(1);
    };
    // A1 must have a style; B1 and C1 share it, the styles hold FFFF0000, D1 differs and R1, the
    // last heading, matches D1.
    QVERIFY(!styleOf(QStringLiteral("A1")).isEmpty());
    QCOMPARE(styleOf(QStringLiteral("B1")), styleOf(QStringLiteral("A1")));
    QCOMPARE(styleOf(QStringLiteral("C1")), styleOf(QStringLiteral("A1")));
    QVERIFY(styleOf(QStringLiteral("D1")) != styleOf(QStringLiteral("A1")));
    QVERIFY(styleOf(QStringLiteral("R1")) == styleOf(QStringLiteral("D1")));
    // Column 2, the company column, must be at least 15 wide.
    const QRegularExpression column(QStringLiteral("<col min=\"2\" max=\"2\" width=\"([0-9.]+)\""));
    QVERIFY(column.match(sheetXml).captured(1).toDouble() >= 15);

    // Saved where asked even when nothing opens it: the user is told so, not to install Excel.
    environment::setDocumentOpener([](const QString &) { return false; });
    m_fixture->prompt.fileAnswers = {path};
    widget<QAction>(&screen, "MenuTemplate")->trigger();
    // The only prompt is the saved-to notice with the path in native separators.
    QCOMPARE(m_fixture->prompt.texts(), QStringList{QStringLiteral("Excel格式已保存到：") + QDir::toNativeSeparators(path)});
}

void TestContacts::exportHasTheColumns()
{
    // One contact with every field set, so the export's column order can be checked cell by cell.
    exec(QStringLiteral("insert into DN(DNCODE, DANW_MC, MC, XINGB, SHOUJ, YOUB, DIANH, DIZ, CHUANZ, YOUX, WANGZ, "
                        "XINY, ZHANGH, SHUIH, BEIZ, YWID, VIPID, XSDJ, DNLBCODE) values('DN00000001', '星光公司', '张三', '男', '13800138000', '100000', "
                        "'010-1234', '北京路1号', '010-5678', 'a@b.cn', 'www.x.cn', '良', '6222', 'T01', "
                        "'老客户', 'Y1', 'V1', '零售价', 1)"));
    addContact(QStringLiteral("DN00000002"), 1, QStringLiteral("月亮公司"), QString());
    TfrmJXC_Tongxindangan screen;
    widget<QToolButton>(&screen, "ToolBtnExcel")->click();

    QCOMPARE(m_opened.size(), 1);
    SheetTable table;
    QString error;
    QVERIFY2(readSheet(m_opened[0], QStringLiteral("通信档案"), &table, &error), qPrintable(error));
    QCOMPARE(table.headers, Headers);
    QCOMPARE(table.rows.size(), 2);
    // Cells follow the heading order, not the table's; the category column holds the name 本单位职员
    // rather than code 1.
    QCOMPARE(table.rows[0], (QStringList{"本单位职员", "星光公司", "张三", "男", "100000", "13800138000",
                                         "010-1234", "010-5678", "良", "北京路1号", "a@b.cn", "www.x.cn",
                                         "6222", "T01", "老客户", "Y1", "V1", "零售价"}));
    // The second contact, with only a company, is still exported as a row.
    QCOMPARE(table.rows[1].value(1), QStringLiteral("月亮公司"));

    // An empty list exports nothing.
    widget<DataGrid>(&screen, "DBGridLB")->dataSet()->setCurrentRow(1);
    QVERIFY(screen.ADOQryResult().isEmpty());
    widget<QToolButton>(&screen, "ToolBtnExcel")->click();
    // Exporting an empty list opens nothing, so the recorded paths still number one.
    QCOMPARE(m_opened.size(), 1);
}

// Creates the application object that the screens and dialogs need, then runs every test slot.
QTEST_MAIN(TestContacts)
#include "tst_contacts.moc"
