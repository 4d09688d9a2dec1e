// What a clerk types into document and query screens, typed key by key
// into real widgets: dates into empty fields, the unsaved-input question.
#include <QtTest>

#include <QAbstractFileIconProvider>
#include <QCalendarWidget>
#include <QClipboard>
#include <QFileDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

#include "assetlookup.h"
#include "clientapplication.h"
#include "clientfixture.h"
#include "datebox.h"
#include "environment.h"
#include "loginvalues.h"
#include "sqlroutines.h"
#include "tfrmdatamodule.h"
#include "tfrmpattern_gdzc_add.h"
#include "tfrmpattern_gdzc_qry.h"

namespace {

// Accessory items as a minimal document whose date starts empty, as an
// overhaul's dates do.
class ItemScreen : public Tfrmpattern_GDZC_Add
{
public:
    ItemScreen()
    {
        // The fields sit in Panel2. Only the name and the date are bound to columns; the bar code
        // and the other field are not.
        auto *layout = new QVBoxLayout(Panel2());
        layout->addWidget(barcode);
        layout->addWidget(name);
        layout->addWidget(date);
        layout->addWidget(other);
        fields().bind(QStringLiteral("N_NAME"), name);
        fields().bind(QStringLiteral("D_REG_DATE"), date);
        // The asset a bar code finds names the item.
        connect(lookup, &AssetLookup::found, this, [this](const QVariantMap &asset) {
            name->setText(asset.value(QStringLiteral("N_M_ID")).toString());
        });
        connect(lookup, &AssetLookup::notFound, name, &QLineEdit::clear);
    }

    QLineEdit *barcode = new QLineEdit(this);
    // The lookup watches the bar code edit and searches assets by N_TX_NUM.
    AssetLookup *lookup = new AssetLookup(barcode, QStringLiteral("N_TX_NUM"), this);
    QLineEdit *name = new QLineEdit(this);
    DateBox *date = new DateBox(this);
    QLineEdit *other = new QLineEdit(this); // where Tab goes

protected:
    QString browseSql() const override { return QStringLiteral("select * from T_ZC_FS order by N_ID"); }

    // The date is cleared after the base class has cleared the record, so every new item starts
    // with no date.
    void ClearRecord() override
    {
        Tfrmpattern_GDZC_Add::ClearRecord();
        date->clearValue();
    }

    // Only "insert" writes, with the fixed id FS1. The name passes through sqlEscape, and the date
    // text is used as the box holds it.
    void WriteRecord(const QString &action) override
    {
        if (action == u"insert")
            ExecSql(dataModule().ADOQryComm,
                    QStringLiteral("insert into T_ZC_FS (N_ID, N_NAME, D_REG_DATE) values ('FS1', '%1', '%2')")
                        .arg(sqlEscape(name->text()), date->text()));
    }

    // After the base new-document step, the log remark is set, the edit buttons are updated, and
    // both the fields and the lookup are switched to editing.
    void ToolBtnNewClick() override
    {
        Tfrmpattern_GDZC_Add::ToolBtnNewClick();
        loginValues().LogRemark = QStringLiteral("新增附属设备FS1");
        SetEditButtons();
        fields().setEditable(true);
        lookup->setEditing(true);
    }

    void ToolBtnSaveClick() override
    {
        // The && stops at the first missing field, so a save shows at most one of the two
        // messages.
        if (require(name, QStringLiteral("名称不能为空！")) && require(date, QStringLiteral("日期不能为空！")))
            saveAndShow(QStringLiteral("N_ID"), QStringLiteral("FS1"));
    }
};

class ItemQuery : public TfrmPattern_GDZC_Qry
{
public:
    // Records the statement that ran. Tests pre-set a marker to tell whether a query ran at all.
    QString lastSql;

protected:
    void ToolBtnQryClick() override
    {
        // dateConditions adds one datediff condition per filled date box. The from-date form is
        // shown in queryFromDateTypedAfterClearing_data.
        lastSql = QStringLiteral("select * from T_ZC_FS where 1=1") + dateConditions(QStringLiteral("D_REG_DATE"));
        OpenSql(*ADOQryTotal, lastSql);
    }
};

// Activation is needed so that focus and key events land where they are typed.
void showActive(QWidget &window)
{
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
}

// Key by key, Chinese characters too (as an input method hands them over).
void typeText(QWidget *field, const QString &text)
{
    // ASCII is sent as key clicks. Other characters go as a text-only event with Key_unknown, as
    // an input method delivers them.
    for (const QChar c : text) {
        if (c.unicode() < 128)
            QTest::keyClick(field, c.toLatin1());
        else
            QTest::sendKeyEvent(QTest::Click, field, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

// Over what the field holds, as after tabbing into it.
void type(DateBox *box, const QString &text)
{
    // Select-all makes the typing replace what the box holds, as tabbing into it would.
    box->lineEdit()->setFocus();
    box->lineEdit()->selectAll();
    typeText(box->lineEdit(), text);
}

} // namespace

class TestDocumentInput : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void dateTypedIntoAnEmptyField_data();
    void dateTypedIntoAnEmptyField();
    void dateTypedAndSavedAtOnce();
    void datePastedIntoAnEmptyField();
    void queryFromDateTypedAfterClearing_data();
    void queryFromDateTypedAfterClearing();
    void calendarOpensAtTheFieldsDateOrToday();
    void reversedQueryRangeIsRefused();
    void unsavedInputSurvivesEscapeThenEnter();
    void barcodeThatFindsNothingIsSaid_data();
    void barcodeThatFindsNothingIsSaid();
    void chineseWhateverTheSystemLocale();
    void messageBoxesAnswerEnterWithTheirDefault();
    void fileDialogsSpeakChineseAndShowWholeColumns_data();
    void fileDialogsSpeakChineseAndShowWholeColumns();

private:
    QString storedDate();
    std::unique_ptr<ClientFixture> m_fixture;
};

// The default locale is forced to C before speakChinese, so the Chinese checks hold whatever the
// machine's locale.
void TestDocumentInput::initTestCase()
{
    // As the client starts, on a machine whose locale is not Chinese.
    QLocale::setDefault(QLocale::c());
    ClientApplication::speakChinese(qApp);
}

void TestDocumentInput::init()
{
    m_fixture = std::make_unique<ClientFixture>();
    QVERIFY(m_fixture->start());
    m_fixture->logInAsAdmin();
    environment::setToday([] { return QDate(2026, 12, 12); });
}

void TestDocumentInput::cleanup()
{
    m_fixture.reset();
}

QString TestDocumentInput::storedDate()
{
    auto client = m_fixture->server.connectToAccountSet();
    const ResultSet rows = client->open(QStringLiteral("DataSetProvider1"), QStringLiteral("select D_REG_DATE from T_ZC_FS"));
    // "(none)" stands for no saved row and is compared like any stored date.
    return rows.rows.isEmpty() ? QStringLiteral("(none)") : rows.rows.first().first().toString();
}

void TestDocumentInput::dateTypedIntoAnEmptyField_data()
{
    // For a refused text, shown is empty and messages holds the leave message followed by the save
    // message. "2026-1-5" is shown zero-padded as 2026-01-05, and a time after the date is
    // dropped. Typing nothing gives only the save message.
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");        // after Tab
    QTest::addColumn<QStringList>("messages"); // on leaving, then on saving
    QTest::addColumn<QString>("stored");
    const QStringList refused = {DateBox::MalformedMessage, QStringLiteral("日期不能为空！")};
    QTest::newRow("dashes") << "2026-12-13" << "2026-12-13" << QStringList() << "2026-12-13";
    QTest::newRow("single digits") << "2026-1-5" << "2026-01-05" << QStringList() << "2026-01-05";
    QTest::newRow("slashes") << "2026/12/13" << "2026-12-13" << QStringList() << "2026-12-13";
    QTest::newRow("blanks around") << " 2026-12-13 " << "2026-12-13" << QStringList() << "2026-12-13";
    QTest::newRow("with a time") << "2026-12-13 08:30:00" << "2026-12-13" << QStringList() << "2026-12-13";
    QTest::newRow("digits only") << "20261213" << "" << refused << "(none)";
    QTest::newRow("no such month") << "2026-13-01" << "" << refused << "(none)";
    QTest::newRow("no such day") << "2026-02-30" << "" << refused << "(none)";
    QTest::newRow("words") << "明天" << "" << refused << "(none)";
    QTest::newRow("nothing") << "" << "" << QStringList{QStringLiteral("日期不能为空！")} << "(none)";
}

void TestDocumentInput::dateTypedIntoAnEmptyField()
{
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(QStringList, messages);
    QFETCH(QString, stored);
    ItemScreen screen;
    screen.start(Tfrmpattern_GDZC_Add::Opening::NewDocument);
    showActive(screen);
    QVERIFY(!screen.date->hasValue());
    screen.name->setText(QStringLiteral("键盘"));

    type(screen.date, typed);
    // Tab leaves the field, which is where a typed date is parsed and checked.
    QTest::keyClick(screen.date->lineEdit(), Qt::Key_Tab);
    QCOMPARE(screen.date->lineEdit()->text(), shown);
    if (!shown.isEmpty()) {
        // Tab left the field with the value.
        QVERIFY(screen.other->hasFocus());
        QCOMPARE(screen.date->value(), QDate::fromString(shown, Qt::ISODate));
    } else if (messages.first() == DateBox::MalformedMessage) {
        // Refused on leaving: said so, and the field is there to be corrected.
        QCOMPARE(m_fixture->prompt.texts(), messages.mid(0, 1));
        QVERIFY(screen.date->lineEdit()->hasFocus());
    }
    // Save is clicked even after a refusal, to show that nothing is written and the save-time
    // message follows.
    screen.ToolBtnSave->click();
    QCOMPARE(m_fixture->prompt.texts(), messages);
    QCOMPARE(storedDate(), stored);
    // Save stays enabled exactly when some message was shown, that is, when nothing was saved.
    QCOMPARE(screen.ToolBtnSave->isEnabled(), !messages.isEmpty());
}

void TestDocumentInput::dateTypedAndSavedAtOnce()
{
    // "保存" is clicked while the cursor is still in the date field.
    ItemScreen screen;
    screen.start(Tfrmpattern_GDZC_Add::Opening::NewDocument);
    showActive(screen);
    screen.name->setText(QStringLiteral("键盘"));
    // type leaves the cursor in the date box, so the save must itself take in the typed text.
    type(screen.date, QStringLiteral("2026-12-13"));
    screen.ToolBtnSave->click();
    QVERIFY2(m_fixture->prompt.messages.isEmpty(), qPrintable(m_fixture->prompt.lastText()));
    QCOMPARE(storedDate(), QStringLiteral("2026-12-13"));

    // Malformed text typed and saved at once is refused, nothing written.
    ItemScreen second;
    second.start(Tfrmpattern_GDZC_Add::Opening::NewDocument);
    showActive(second);
    second.name->setText(QStringLiteral("鼠标"));
    // "2026-12-1x" is not a date, so the box's malformed message comes before the screen's own
    // empty check.
    type(second.date, QStringLiteral("2026-12-1x"));
    second.ToolBtnSave->click();
    QCOMPARE(m_fixture->prompt.texts(), QStringList{DateBox::MalformedMessage});
    QVERIFY(second.ToolBtnSave->isEnabled());
    QCOMPARE(second.name->text(), QStringLiteral("鼠标"));
}

void TestDocumentInput::datePastedIntoAnEmptyField()
{
    ItemScreen screen;
    screen.start(Tfrmpattern_GDZC_Add::Opening::NewDocument);
    showActive(screen);
    QGuiApplication::clipboard()->setText(QStringLiteral("2026-12-13"));
    screen.date->lineEdit()->setFocus();
    // The text arrives by paste rather than keys, and is still taken in on Tab.
    QTest::keySequence(screen.date->lineEdit(), QKeySequence::Paste);
    QTest::keyClick(screen.date->lineEdit(), Qt::Key_Tab);
    QCOMPARE(screen.date->text(), QStringLiteral("2026-12-13"));
    QVERIFY(screen.other->hasFocus());
    QVERIFY(m_fixture->prompt.messages.isEmpty());
}

void TestDocumentInput::queryFromDateTypedAfterClearing_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("conditions"); // of the query that ran, or empty when none ran
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("rows");
    // datediff('d',D_REG_DATE,from) <= 0 keeps rows dated on or after the from-date. For
    // 2026-12-02, A1 gives 1 and drops out, while A2 (0) and A3 (-1) stay, which makes 2 rows.
    // "2026/12/3" is normalised to '2026-12-03', giving 1 row. Left empty, no condition is added
    // and all 3 rows come back.
    QTest::newRow("from-date") << "2026-12-02" << " AND datediff('d',D_REG_DATE,'2026-12-02') <= 0" << "" << 2;
    QTest::newRow("slashes") << "2026/12/3" << " AND datediff('d',D_REG_DATE,'2026-12-03') <= 0" << "" << 1;
    QTest::newRow("left empty") << "" << "" << "" << 3;
    QTest::newRow("malformed: no query") << "2026-12" << "(not run)" << DateBox::MalformedMessage << 0;
}

void TestDocumentInput::queryFromDateTypedAfterClearing()
{
    QFETCH(QString, typed);
    QFETCH(QString, conditions);
    QFETCH(QString, message);
    QFETCH(int, rows);
    // Three rows, A1 to A3, dated 2026-12-01 to 2026-12-03.
    for (int day = 1; day <= 3; ++day)
        ExecSql(dataModule().ADOQryComm, QStringLiteral("insert into T_ZC_FS (N_ID, N_NAME, D_REG_DATE) values ('A%1', 'x', '2026-12-0%1')").arg(day));
    ItemQuery query;
    query.start();
    showActive(query);
    // Clear empties the from-date, so the typing goes into an empty box.
    query.ToolBtnClear->click();
    QVERIFY(!query.DBDateTimeEditEh1->hasValue());
    // A marker that survives only if ToolBtnQryClick is never reached.
    query.lastSql = QStringLiteral("(not run)");
    type(query.DBDateTimeEditEh1, typed);
    // 查询 clicked with the cursor still in the from-date.
    query.ToolBtnQry->click();
    // For malformed text the query does not run, and the only prompt is the malformed message.
    if (conditions == u"(not run)") {
        QCOMPARE(query.lastSql, conditions);
        QCOMPARE(m_fixture->prompt.texts(), QStringList{message});
        return;
    }
    QCOMPARE(query.lastSql, QStringLiteral("select * from T_ZC_FS where 1=1") + conditions);
    QCOMPARE(query.ADOQryTotal->recordCount(), rows);
    QVERIFY(m_fixture->prompt.messages.isEmpty());
}

void TestDocumentInput::reversedQueryRangeIsRefused()
{
    ItemQuery query;
    query.start();
    showActive(query);
    query.lastSql.clear();
    query.DBDateTimeEditEh1->setValue(QDate(2026, 12, 10));
    // The to-date is typed and the cursor stays in it while the query is clicked.
    type(query.DBDateTimeEditEh2, QStringLiteral("2026-12-01"));
    query.ToolBtnQry->click();
    QCOMPARE(m_fixture->prompt.texts(), QStringList{QStringLiteral("结束日期不能早于开始日期！")});
    // lastSql was cleared and stays empty, so the query did not run.
    QCOMPARE(query.lastSql, QString());
    // The cursor stays in the to-date so the end of the range can be corrected.
    QVERIFY(query.DBDateTimeEditEh2->lineEdit()->hasFocus());
    // The same day at both ends is a range.
    query.DBDateTimeEditEh2->setValue(QDate(2026, 12, 10));
    query.ToolBtnQry->click();
    // An equal from-date and to-date pass, and the to-date's condition ends with ">= 0".
    QVERIFY(query.lastSql.endsWith(QStringLiteral("'2026-12-10') >= 0")));
    // Still the single message from the refused attempt.
    QCOMPARE(m_fixture->prompt.messages.size(), 1);
}

void TestDocumentInput::calendarOpensAtTheFieldsDateOrToday()
{
    ItemScreen screen;
    screen.start(Tfrmpattern_GDZC_Add::Opening::NewDocument);
    showActive(screen);
    DateBox *box = screen.date;
    // With the field empty, the calendar opens at the pinned today.
    QTest::mouseClick(box->dropButton(), Qt::LeftButton);
    QVERIFY(box->calendarShown());
    QCOMPARE(box->calendar()->selectedDate(), QDate(2026, 12, 12));
    QCOMPARE(box->calendar()->monthShown(), 12);
    QCOMPARE(box->calendar()->yearShown(), 2026);
    // Choosing a day puts it into the field.
    box->calendar()->setSelectedDate(QDate(2026, 12, 20));
    // activated is emitted directly, as when the user confirms a day in the calendar.
    emit box->calendar()->activated(QDate(2026, 12, 20));
    QVERIFY(!box->calendarShown());
    QCOMPARE(box->text(), QStringLiteral("2026-12-20"));

    // With a value set, the calendar opens at that value's date and month.
    box->setValue(QDate(2025, 3, 4));
    box->showCalendar();
    QCOMPARE(box->calendar()->selectedDate(), QDate(2025, 3, 4));
    QCOMPARE(box->calendar()->monthShown(), 3);
}

void TestDocumentInput::unsavedInputSurvivesEscapeThenEnter()
{
    ItemScreen screen;
    screen.start(Tfrmpattern_GDZC_Add::Opening::NewDocument);
    showActive(screen);
    screen.name->setFocus();
    typeText(screen.name, QStringLiteral("键盘"));
    // pressEnter makes the fixture answer each box with its default button.
    m_fixture->prompt.pressEnter = true;
    QTest::keyClick(screen.name, Qt::Key_Escape);
    QCOMPARE(m_fixture->prompt.texts(), QStringList{QStringLiteral("当前单据信息未保存，确定要关闭吗?")});
    // The default button is No, so Enter keeps the screen and the typed text.
    QCOMPARE(m_fixture->prompt.messages.first().defaultButton, QMessageBox::No);
    QVERIFY(screen.isVisible());
    QCOMPARE(screen.name->text(), QStringLiteral("键盘"));
    QVERIFY(screen.ToolBtnSave->isEnabled());
}

void TestDocumentInput::barcodeThatFindsNothingIsSaid_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("saveAtOnce"); // 保存 while the cursor is still in the field
    QTest::addColumn<QString>("name");    // what the found asset put there
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QString>("stored");
    const QStringList unknown = {QStringLiteral("没有找到该条形码的资产！")};
    // TX1 is in use and fills the name with M-1. TX2 is under repair and is reported as not found,
    // like the unknown TX9.
    QTest::newRow("available asset") << "TX1" << false << "M-1" << QStringList() << "2026-12-12";
    QTest::newRow("available, saved at once") << "TX1" << true << "M-1" << QStringList() << "2026-12-12";
    QTest::newRow("unknown") << "TX9" << false << "" << unknown << "(none)";
    QTest::newRow("unknown, saved at once") << "TX9" << true << "" << unknown << "(none)";
    QTest::newRow("under repair") << "TX2" << false << "" << unknown << "(none)";
}

void TestDocumentInput::barcodeThatFindsNothingIsSaid()
{
    QFETCH(QString, typed);
    QFETCH(bool, saveAtOnce);
    QFETCH(QString, name);
    QFETCH(QStringList, messages);
    QFETCH(QString, stored);
    auto admin = m_fixture->server.connectToAccountSet();
    // Each literal's closing parenthesis is chopped so that N_JIECHU's value can be appended.
    for (const char *asset : {"('1', 'M-1', 'TX1', '使用中')", "('2', 'M-2', 'TX2', '维修中')"})
        admin->exec(QStringLiteral("DataSetProvider1"),
                    QStringLiteral("insert into T_ENTERPRISE (N_ID, N_M_ID, N_TX_NUM, N_STATE, N_JIECHU) values ")
                        + QString::fromUtf8(asset).chopped(1) + QStringLiteral(", '未借出')"));
    ItemScreen screen;
    screen.start(Tfrmpattern_GDZC_Add::Opening::NewDocument);
    showActive(screen);
    screen.date->setValue(QDate(2026, 12, 12));
    screen.barcode->setFocus();
    typeText(screen.barcode, typed);
    // Tab runs the lookup on leaving. Saving at once leaves the lookup to the save click.
    if (!saveAtOnce) {
        QTest::keyClick(screen.barcode, Qt::Key_Tab);
        QCOMPARE(m_fixture->prompt.texts(), messages);
        QCOMPARE(screen.name->text(), name);
        // The text stays to be corrected, with the cursor in it.
        if (!messages.isEmpty())
            QVERIFY(screen.barcode->hasFocus());
        // Saving then stops at the screen's own check of what is missing.
        if (!messages.isEmpty())
            messages << QStringLiteral("名称不能为空！");
    }
    screen.ToolBtnSave->click();
    QCOMPARE(m_fixture->prompt.texts(), messages);
    QCOMPARE(screen.name->text(), name);
    QCOMPARE(screen.barcode->text(), typed);
    // When saving at once with an unknown code, the cursor is returned to the bar code.
    if (saveAtOnce && !messages.isEmpty())
        QVERIFY(screen.barcode->hasFocus());
    QCOMPARE(storedDate(), stored);
}

void TestDocumentInput::chineseWhateverTheSystemLocale()
{
    QCOMPARE(QLocale().language(), QLocale::Chinese);
    // The month name comes out in Chinese because speakChinese set the default locale.
    QCOMPARE(QLocale().toString(QDate(2026, 12, 13), QStringLiteral("MMMM")), QStringLiteral("十二月"));
    QVERIFY(QCoreApplication::testAttribute(Qt::AA_DontUseNativeDialogs));

    ItemScreen screen;
    screen.start(Tfrmpattern_GDZC_Add::Opening::NewDocument);
    showActive(screen);
    screen.date->showCalendar();
    QCOMPARE(screen.date->calendar()->locale().language(), QLocale::Chinese);
    QCOMPARE(screen.date->calendar()->locale().dayName(1, QLocale::ShortFormat), QStringLiteral("周一"));

    QLineEdit password;
    password.setEchoMode(QLineEdit::Password);
    // Password echo masks each character with one '*', so six characters show six stars.
    password.setText(QStringLiteral("407259"));
    QCOMPARE(password.displayText(), QStringLiteral("******"));
}

void TestDocumentInput::messageBoxesAnswerEnterWithTheirDefault()
{
    // The real boxes: a caption left empty reads 提示, Enter gives the default.
    setPrompt(nullptr);
    QString title;
    QString defaultText;
    QTimer::singleShot(0, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        QVERIFY(box);
        title = box->windowTitle();
        defaultText = box->defaultButton() ? box->defaultButton()->text() : QString();
        QTest::keyClick(box, Qt::Key_Return);
    });
    const QMessageBox::StandardButton answer =
        prompt().message(nullptr, QString(), QStringLiteral("当前单据信息未保存，确定要关闭吗?"),
                         QMessageBox::Yes | QMessageBox::No, Prompt::Icon::Question, QMessageBox::No);
    setPrompt(&m_fixture->prompt);
    QCOMPARE(answer, QMessageBox::No);
    QCOMPARE(title, QStringLiteral("提示"));
    // Only the first character of the default button's text is compared.
    QCOMPARE(defaultText.left(1), QStringLiteral("否"));
}

void TestDocumentInput::fileDialogsSpeakChineseAndShowWholeColumns_data()
{
    QTest::addColumn<bool>("saving");
    QTest::newRow("open") << false;
    QTest::newRow("save") << true;
}

// The real dialogs: a folder's type in Chinese, and the size, type and
// date columns as wide as their texts.
void TestDocumentInput::fileDialogsSpeakChineseAndShowWholeColumns()
{
    QFETCH(bool, saving);
    QTemporaryDir dir;
    // A folder and a one-byte .xlsx file, whose types the dialog's icon provider should describe.
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("备份")));
    QFile file(dir.filePath(QStringLiteral("清单.xlsx")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("x");
    file.close();
    // Real dialogs are used until the fixture's prompt is restored, just after the dialog returns.
    setPrompt(nullptr);
    QString folderType;
    QString fileType;
    QList<QHeaderView::ResizeMode> modes;
    QTimer::singleShot(0, [&] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        folderType = dialog->iconProvider()->type(QFileInfo(dir.filePath(QStringLiteral("备份"))));
        fileType = dialog->iconProvider()->type(QFileInfo(file.fileName()));
        // When no view of that name exists, modes stays empty and the size check below fails.
        if (auto *view = dialog->findChild<QTreeView *>(QStringLiteral("treeView"))) {
            for (int column = 0; column < view->header()->count(); ++column)
                modes << view->header()->sectionResizeMode(column);
        }
        // Rejecting the dialog makes both helpers return an empty path.
        dialog->reject();
    });
    const QString chosen = saving ? prompt().saveFileName(nullptr, QStringLiteral("保存"), dir.filePath(QStringLiteral("新.xlsx")),
                                                          QStringLiteral("表格文件 (*.xlsx)"))
                                  : prompt().openFileName(nullptr, QStringLiteral("打开"), dir.path(),
                                                          QStringLiteral("表格文件 (*.xlsx)"));
    setPrompt(&m_fixture->prompt);
    QVERIFY(chosen.isEmpty());
    QCOMPARE(folderType, QStringLiteral("文件夹"));
    QCOMPARE(fileType, QStringLiteral("XLSX 文件"));
    // Four columns: the name column stretches, and the size, type and date columns fit their
    // contents.
    QCOMPARE(modes.size(), 4);
    QCOMPARE(modes.first(), QHeaderView::Stretch);
    for (int column = 1; column < modes.size(); ++column)
        QCOMPARE(modes[column], QHeaderView::ResizeToContents);
}

QTEST_MAIN(TestDocumentInput)
#include "tst_documentinput.moc"
