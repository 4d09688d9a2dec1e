// The services every screen uses, against a real server.
#include <QtTest>

#include <atomic>
#include <thread>

#include <QTreeWidget>
#include <QLineEdit>
#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTableView>

#include "amount.h"
#include "amountedit.h"
#include "clientfixture.h"
#include "docnumber.h"
#include "environment.h"
#include "datagrid.h"
#include "excelexport.h"
#include "excelimport.h"
#include "sheetreader.h"
#include "help.h"
#include "inifile.h"
#include "lifecycle.h"
#include "loginvalues.h"
#include "operationlog.h"
#include "printtemplates.h"
#include "rights.h"
#include "sqlroutines.h"
#include "tfrmset_name.h"
#include "trees.h"
#include "readonlylook.h"
#include "remoteerror.h"
#include "windowplacement.h"

// Every slot gets a fresh ClientFixture through init and cleanup, so each test starts with its own
// running server and a signed-in admin.
class TestCommonServices : public QObject
{
    Q_OBJECT

private slots:
    // The fixture is built anew for each test. Rows such as the DH counters and T_ENTERPRISE
    // inserts therefore never carry over between tests.
    void init();
    void cleanup();

    void followingNumbers_data();
    void followingNumbers();
    void nextDocNoIssuesAndRecords();
    void nextDocNoRestartsOnANewDay();
    void nextDocNoWaitsForAnotherWorkstation();
    void quotedValuesRoundTrip();
    void amounts_data();
    void amounts();
    void amountFieldShowsAmountsWhenReadOnly_data();
    void amountFieldShowsAmountsWhenReadOnly();
    void amountTypedKeyByKeyReadsAsPasted_data();
    void amountTypedKeyByKeyReadsAsPasted();
    void transitionGuards_data();
    void transitionGuards();
    void amountColumnsGetNumbers_data();
    void amountColumnsGetNumbers();
    void writeLogRecordsWhoWhereAndWhenAndFailsAloud();
    void serverDateKinds();
    void noRight_data();
    void noRight();
    void padRights_data();
    void padRights();
    void iniFileIgnoresLetterCase();
    void treesFillAddAndRename();
    void nameDialog();
    void copyPrintTemplate();
    void helpTopics();
    void readOnlyFieldsLookReadOnly();
    void screensReopenAtTheirLastSize();
    void exportGridToWorkbook();
    void importSheets_data();
    void importSheets();

private:
    std::unique_ptr<ClientFixture> m_fixture;
    // Reads the number DH last recorded for a table. It uses ADOQryComm2 so a test's open
    // ADOQryComm result is left alone.
    QString dh(const QString &table);
};

void TestCommonServices::init()
{
    m_fixture = std::make_unique<ClientFixture>();
    QVERIFY(m_fixture->start());
    m_fixture->logInAsAdmin();
}

void TestCommonServices::cleanup()
{
    m_fixture.reset();
}

QString TestCommonServices::dh(const QString &table)
{
    OpenSql(dataModule().ADOQryComm2, QStringLiteral("select dh from DH where tableName = '%1'").arg(table));
    return dataModule().ADOQryComm2.text(QStringLiteral("dh"));
}

void TestCommonServices::followingNumbers_data()
{
    // mode is cast to DocNoMode: 0 is Dated, 1 is Counter and 2 is Read, matching the enum values
    // used in nextDocNoIssuesAndRecords.
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("last");
    QTest::addColumn<QString>("expected");
    // A dated number is the day's eight date digits plus a three-digit sequence. With no previous
    // number the sequence starts at 001.
    QTest::newRow("dated, first") << 0 << "" << "20261212001";
    QTest::newRow("dated, next") << 0 << "20261212007" << "20261212008";
    // A previous number from another day restarts the sequence. 20261211042 on 2026-12-12 gives
    // 20261212001.
    QTest::newRow("dated, yesterday's") << 0 << "20261211042" << "20261212001";
    // Past 999 the sequence widens instead of wrapping. 20261212999 becomes 202612121000, so the
    // date is kept and numbers stay unique.
    QTest::newRow("dated, beyond 999 keeps date and stays unique") << 0 << "20261212999" << "202612121000";
    QTest::newRow("dated, after 1000") << 0 << "202612121000" << "202612121001";
    QTest::newRow("counter, first") << 1 << "" << "00000001";
    QTest::newRow("counter, next") << 1 << "00000041" << "00000042";
    // The counter is zero-padded to eight digits but grows past them. 99999999 becomes 100000000.
    QTest::newRow("counter, past eight digits") << 1 << "99999999" << "100000000";
    // Read returns the last number unchanged and issues nothing.
    QTest::newRow("read") << 2 << "00000005" << "00000005";
}

void TestCommonServices::followingNumbers()
{
    QFETCH(int, mode);
    QFETCH(QString, last);
    QFETCH(QString, expected);
    // The date is passed in, so the dated rows do not depend on the real clock.
    QCOMPARE(followingDocNo(DocNoMode(mode), last, QDate(2026, 12, 12)), expected);
}

void TestCommonServices::nextDocNoIssuesAndRecords()
{
    // setToday fixes the date NextDocNo uses for dated numbers.
    environment::setToday([] { return QDate(2026, 12, 12); });
    QCOMPARE(NextDocNo(QStringLiteral("T_ENTERPRISE"), DocNoMode::Dated), QStringLiteral("20261212001"));
    QCOMPARE(NextDocNo(QStringLiteral("T_ENTERPRISE"), DocNoMode::Dated), QStringLiteral("20261212002"));
    // DH keeps the last number issued, not the next one.
    QCOMPARE(dh(QStringLiteral("T_ENTERPRISE")), QStringLiteral("20261212002"));

    QCOMPARE(NextDocNo(QStringLiteral("T_ZC_JC"), DocNoMode::Counter), QStringLiteral("00000001"));
    QCOMPARE(NextDocNo(QStringLiteral("T_ZC_JC"), DocNoMode::Counter), QStringLiteral("00000002"));
    // Read does not advance the counter: the second number is returned again.
    QCOMPARE(NextDocNo(QStringLiteral("T_ZC_JC"), DocNoMode::Read), QStringLiteral("00000002"));
    // A table with no DH row reads as empty and gets no row. The count of 2 below relies on this.
    QCOMPARE(NextDocNo(QStringLiteral("T_ZC_BY"), DocNoMode::Read), QString());

    // Puts the counter at its eight-digit limit to check that the server-side path also widens to
    // nine digits.
    ExecSql(dataModule().ADOQryComm, QStringLiteral("update DH set dh = '99999999' where tableName = 'T_ZC_JC'"));
    QCOMPARE(NextDocNo(QStringLiteral("T_ZC_JC"), DocNoMode::Counter), QStringLiteral("100000000"));

    OpenSql(dataModule().ADOQryComm2, QStringLiteral("select count(*) as n from DH"));
    QCOMPARE(dataModule().ADOQryComm2.integer(QStringLiteral("n")), 2); // one row per table
}

void TestCommonServices::nextDocNoRestartsOnANewDay()
{
    QDate today(2026, 12, 31);
    environment::setToday([&today] { return today; });
    // Issues 20261231001, so the next call shows the sequence continuing within the day.
    NextDocNo(QStringLiteral("T_ZC_SG"), DocNoMode::Dated);
    QCOMPARE(NextDocNo(QStringLiteral("T_ZC_SG"), DocNoMode::Dated), QStringLiteral("20261231002"));
    // The lambda captures today by reference, so changing it moves the clock for the next call.
    today = QDate(2027, 1, 1);
    QCOMPARE(NextDocNo(QStringLiteral("T_ZC_SG"), DocNoMode::Dated), QStringLiteral("20270101001"));
    QCOMPARE(dh(QStringLiteral("T_ZC_SG")), QStringLiteral("20270101001"));
}

void TestCommonServices::nextDocNoWaitsForAnotherWorkstation()
{
    // Makes sure T_ZC_JC has a DH row, with 00000001, before the other workstation updates it.
    NextDocNo(QStringLiteral("T_ZC_JC"), DocNoMode::Counter);
    // Another workstation is in the middle of drawing number 5.
    std::atomic<bool> holding = false;
    const quint16 port = m_fixture->server.port();
    // The other workstation uses its own RemoteClient connection. It opens a transaction, sets the
    // number to 5, holds the row for 300 ms, and then commits.
    std::thread other([&] {
        RemoteClient client;
        client.connectToServer(QStringLiteral("127.0.0.1"), port);
        TestServer::signInAsAdmin(client);
        client.call(QStringLiteral("Sting"), {QStringLiteral("BeginTrans")});
        client.exec(QStringLiteral("DataSetProvider1"), QStringLiteral("update DH set dh = '00000005' where tableName = 'T_ZC_JC'"));
        holding = true;
        QThread::msleep(300);
        client.call(QStringLiteral("Sting"), {QStringLiteral("CommitTrans")});
    });
    while (!holding)
        QThread::msleep(5);
    // NextDocNo has to wait for that commit and build on 00000005. Reading the old 00000001 would
    // give a duplicate-prone 00000002.
    QCOMPARE(NextDocNo(QStringLiteral("T_ZC_JC"), DocNoMode::Counter), QStringLiteral("00000006"));
    // Joined before the final check, so the other transaction has ended and DH holds only this
    // call's result.
    other.join();
    QCOMPARE(dh(QStringLiteral("T_ZC_JC")), QStringLiteral("00000006"));
}

void TestCommonServices::quotedValuesRoundTrip()
{
    // The name holds a lone quote and a doubled quote. sqlEscape must double every quote so both
    // the insert and the where clause match the exact text.
    const QString name = QStringLiteral("O'Brien '' x");
    ExecSql(dataModule().ADOQryComm, QStringLiteral("insert into YH (YHCODE, YHMC, YHMM, YHQX, BZ) values (2, '")
                                         + sqlEscape(name) + QStringLiteral("', '', '', '')"));
    OpenSql(dataModule().ADOQryComm, QStringLiteral("select YHMC from YH where YHMC = '") + sqlEscape(name) + u'\'');
    QCOMPARE(dataModule().ADOQryComm.text(QStringLiteral("YHMC")), name);
}

void TestCommonServices::amounts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<double>("value");
    QTest::newRow("plain") << "1234.50" << true << 1234.5;
    QTest::newRow("thousands") << "1,234.50" << true << 1234.5;
    // Currency signs before the digits and a unit after them are dropped, as are thousands commas.
    QTest::newRow("currency") << "¥1,234.50元" << true << 1234.5;
    QTest::newRow("full-width yen, blank") << "￥ 12" << true << 12.0;
    // Full-width digits and points, the ideographic full stop and the ideographic comma are read
    // as their ASCII counterparts.
    QTest::newRow("full-width digits") << "１２３．５" << true << 123.5;
    QTest::newRow("ideographic full stop") << "5999。50" << true << 5999.5;
    QTest::newRow("ideographic comma") << "5、999.50" << true << 5999.5;
    // Empty text is a valid zero, not a refusal.
    QTest::newRow("empty is zero") << "" << true << 0.0;
    QTest::newRow("leading point") << ".5" << true << 0.5;
    QTest::newRow("trailing point") << "5." << true << 5.0;
    QTest::newRow("two points") << "1.2.3" << false << 0.0;
    // A unit between digits, a minus sign or an exponent makes the text refused. parse then
    // returns no value.
    QTest::newRow("unit inside") << "12元5" << false << 0.0;
    QTest::newRow("negative") << "-5" << false << 0.0;
    QTest::newRow("exponent") << "1e5" << false << 0.0;
    QTest::newRow("words") << "abc" << false << 0.0;
}

void TestCommonServices::amounts()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(double, value);
    const std::optional<double> parsed = amount::parse(text);
    QCOMPARE(parsed.has_value(), valid);
    if (valid)
        QCOMPARE(*parsed, value);
}

void TestCommonServices::amountFieldShowsAmountsWhenReadOnly_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    // In read-only mode the field shows thousands separators and exactly two decimals. Text that
    // is not an amount is shown as typed.
    QTest::newRow("whole") << "5600" << "5,600.00";
    QTest::newRow("one decimal") << "8800.5" << "8,800.50";
    QTest::newRow("small") << "450" << "450.00";
    QTest::newRow("two decimals") << "1200.50" << "1,200.50";
    QTest::newRow("millions") << "1000000" << "1,000,000.00";
    QTest::newRow("empty") << "" << "0.00";
    QTest::newRow("pasted decorations") << "¥12,345.67元" << "12,345.67";
    QTest::newRow("no amount stays as typed") << "12元5" << "12元5";
}

void TestCommonServices::amountTypedKeyByKeyReadsAsPasted_data()
{
    // keys: sent one at a time. text: what the field keeps. value: what it then reads.
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("value");
    QTest::newRow("ascii") << "5,999.50" << "5999.50" << 5999.5;
    QTest::newRow("full-width") << "５，９９９．５０" << "5999.50" << 5999.5;
    QTest::newRow("full-width point") << "12．5" << "12.5" << 12.5;
    QTest::newRow("ideographic full stop") << "5999。50" << "5999.50" << 5999.5;
    QTest::newRow("ideographic comma") << "5、999。5" << "5999.5" << 5999.5;
    QTest::newRow("point first") << "．5" << ".5" << 0.5;
    // The second point, here the ideographic one, is dropped, but the digit after it still goes
    // in: 1.2。3 keeps 1.23.
    QTest::newRow("second point refused") << "1.2。3" << "1.23" << 1.23;
    QTest::newRow("letters refused") << "1a2b" << "12" << 12.0;
    // The full-width yen sign and the blank are dropped, so 1234 is left.
    QTest::newRow("yen and blanks") << "￥1 234" << "1234" << 1234.0;
}

namespace {
// QTest::keyClicks, also for the full-width keys an input method sends
// one by one (keyClicks knows only Latin-1 keys).
void typeKeys(QWidget *widget, const QString &keys)
{
    // Characters below 0x80 go through keyClicks. Others are sent as a key event carrying the
    // text, the way an input method delivers them.
    for (const QChar key : keys) {
        if (key.unicode() < 0x80)
            QTest::keyClicks(widget, QString(key));
        else
            QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(key), Qt::NoModifier);
    }
}
} // namespace

// Each key goes through the same rule as a paste of the whole text.
void TestCommonServices::amountTypedKeyByKeyReadsAsPasted()
{
    QFETCH(QString, keys);
    QFETCH(QString, text);
    QFETCH(double, value);
    // The text passed in is the field's label, not its content.
    AmountEdit typed(QStringLiteral("购买价格"));
    typeKeys(&typed, keys);
    QCOMPARE(typed.text(), text);
    QVERIFY(typed.isValid());
    QCOMPARE(typed.value(), value);

    // A paste of what was typed (when it is an amount) gives the same value.
    if (amount::parse(keys)) {
        AmountEdit pasted(QStringLiteral("购买价格"));
        pasted.insert(keys);
        QCOMPARE(pasted.value(), value);
    }

    // Typed in the middle, the caret stays after the key.
    AmountEdit middle(QStringLiteral("购买价格"));
    typeKeys(&middle, QStringLiteral("1299"));
    // Worked example: the caret sits between "12" and "99". The full-width comma is dropped and
    // "０" becomes "0" at the caret, giving 12099, with later keys landing after it.
    middle.setCursorPosition(2);
    typeKeys(&middle, QStringLiteral("，０"));
    QCOMPARE(middle.text(), QStringLiteral("12099"));
}

// Browsing shows amounts as grids and prints do; editing gets the text back.
void TestCommonServices::amountFieldShowsAmountsWhenReadOnly()
{
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    AmountEdit field(QStringLiteral("购买价格"));
    field.setText(typed);
    // Switching to read-only reformats the text. For example, 8800.5 is shown as 8,800.50.
    field.setReadOnly(true);
    QCOMPARE(field.text(), shown);
    // The field's validity follows amount::parse, so formatting never changes which texts count as
    // amounts.
    QCOMPARE(field.isValid(), amount::parse(typed).has_value());
    if (field.isValid())
        QCOMPARE(field.value(), *amount::parse(typed));
    field.setReadOnly(false);
    // Leaving read-only gives back exactly what was typed, not the formatted text.
    QCOMPARE(field.text(), typed);

    // A value loaded while browsing (the next document) shows the same way,
    // also when it comes through the plain line edit.
    field.setReadOnly(true);
    // setText while read-only formats at once. The intermediate "1" checks that the value is
    // replaced, not appended to.
    field.setText(QStringLiteral("1"));
    field.setText(typed);
    QCOMPARE(field.text(), shown);
    // Setting read-only again on a field already read-only must not format the formatted text a
    // second time.
    field.setReadOnly(true);
    QCOMPARE(field.text(), shown);
    // QLineEdit::setText is not virtual, so this call goes past AmountEdit's own setText. The
    // field still shows "2" as 2.00.
    static_cast<QLineEdit &>(field).setText(QStringLiteral("2"));
    QCOMPARE(field.text(), QStringLiteral("2.00"));
    static_cast<QLineEdit &>(field).setText(typed);
    QCOMPARE(field.text(), shown);
    field.setReadOnly(false);
    QCOMPARE(field.text(), typed);
}

void TestCommonServices::transitionGuards_data()
{
    // "NULL" is a marker that inserts SQL NULL. Any other text is inserted quoted.
    QTest::addColumn<QString>("state"); // "NULL" for none
    QTest::addColumn<QString>("lending");
    // When true the guard is availableAsset. Otherwise it is assetInAny over the states column.
    QTest::addColumn<bool>("available");   // guard: available asset
    QTest::addColumn<QStringList>("states"); // otherwise: one of these
    QTest::addColumn<bool>("changed");
    QTest::newRow("available") << "使用中" << "未借出" << true << QStringList() << true;
    // As the rows show, availableAsset accepts 使用中 only when not lent. A lent asset or one in 维修中
    // is refused.
    QTest::newRow("available but lent") << "使用中" << "已借出" << true << QStringList() << false;
    QTest::newRow("in repair, asked available") << "维修中" << "未借出" << true << QStringList() << false;
    QTest::newRow("in repair, asked repair") << "维修中" << "未借出" << false << QStringList{"维修中"} << true;
    QTest::newRow("one of two") << "检修中" << "未借出" << false << QStringList{"维修中", "检修中"} << true;
    QTest::newRow("none of two") << "清理完成" << "未借出" << false << QStringList{"维修中", "检修中"} << false;
    // An empty string in the list matches both a NULL and an empty stored state, but not a real
    // state.
    QTest::newRow("empty asked, null stored") << "NULL" << "未借出" << false << QStringList{""} << true;
    QTest::newRow("empty asked, empty stored") << "" << "未借出" << false << QStringList{""} << true;
    QTest::newRow("empty asked, state stored") << "使用中" << "未借出" << false << QStringList{""} << false;
}

void TestCommonServices::transitionGuards()
{
    QFETCH(QString, state);
    QFETCH(QString, lending);
    QFETCH(bool, available);
    QFETCH(QStringList, states);
    QFETCH(bool, changed);
    ClientDataSet &comm = dataModule().ADOQryComm;
    ExecSql(comm, QStringLiteral("insert into T_ENTERPRISE (N_ID, N_STATE, N_JIECHU) values ('ZC1', %1, '%2')")
                      .arg(state == u"NULL" ? QStringLiteral("NULL") : u'\'' + state + u'\'', lending));
    const lifecycle::Transition transition = lifecycle::assetTransition(
        available ? lifecycle::availableAsset() : lifecycle::assetInAny(states), {{QStringLiteral("N_STATE"), QStringLiteral("变更中")}});
    bool stale = false;
    try {
        // The extra field carries a quote and is written only together with the state change.
        lifecycle::apply(comm, transition, QStringLiteral("ZC1"), {{QStringLiteral("N_BUMEN"), QStringLiteral("O'Neil")}});
    } catch (const lifecycle::StaleState &error) {
        stale = true;
        // The message a user sees when the guard no longer holds.
        QCOMPARE(QString::fromStdString(error.what()), QStringLiteral("该资产的状态已被其他用户改变，请刷新后重试！"));
    }
    QCOMPARE(stale, !changed);
    OpenSql(comm, QStringLiteral("select N_STATE, N_BUMEN from T_ENTERPRISE"));
    // A refused transition leaves the row exactly as inserted. A NULL state reads back as an empty
    // QString.
    QCOMPARE(comm.text(QStringLiteral("N_STATE")), changed ? QStringLiteral("变更中") : (state == u"NULL" ? QString() : state));
    QCOMPARE(comm.text(QStringLiteral("N_BUMEN")), changed ? QStringLiteral("O'Neil") : QString());

    // A statement that changes more than one row is refused as well.
    ExecSql(comm, QStringLiteral("insert into T_ENTERPRISE (N_ID, N_STATE) values ('ZC2', '使用中')"));
    QVERIFY_THROWS_EXCEPTION(lifecycle::StaleState,
                             lifecycle::expectOneRow(comm, QStringLiteral("update T_ENTERPRISE set N_REMARK = 'x'"), QStringLiteral("x")));
}

void TestCommonServices::amountColumnsGetNumbers_data()
{
    QTest::addColumn<QString>("given");
    // An invalid QVariant means apply must throw and F_PRICE must keep the 7 inserted first.
    QTest::addColumn<QVariant>("stored"); // invalid: refused, nothing written
    QTest::newRow("typed") << "1234.50" << QVariant(1234.5);
    QTest::newRow("pasted") << "¥1,234.50元" << QVariant(1234.5);
    QTest::newRow("empty is zero") << "" << QVariant(0.0);
    // Minus signs and exponents, refused by amount::parse for typed text, are accepted here.
    // Values a screen computes reach the column as numbers, so -12.25 and 1e+20 are stored.
    QTest::newRow("computed, negative") << "-12.25" << QVariant(-12.25);
    QTest::newRow("computed, large") << "1e+20" << QVariant(1e20);
    QTest::newRow("malformed") << "1.2.3" << QVariant();
}

// Whatever a screen hands over for an F_ column reaches the server as a
// number, or the statement is never sent.
void TestCommonServices::amountColumnsGetNumbers()
{
    QFETCH(QString, given);
    QFETCH(QVariant, stored);
    ClientDataSet &comm = dataModule().ADOQryComm;
    ExecSql(comm, QStringLiteral("insert into T_ENTERPRISE (N_ID, N_STATE, N_JIECHU, F_PRICE) values ('ZC1', '使用中', '未借出', 7)"));
    const lifecycle::Transition transition =
        lifecycle::assetTransition(lifecycle::availableAsset(), {{QStringLiteral("F_PRICE"), given}});
    if (!stored.isValid()) {
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, lifecycle::apply(comm, transition, QStringLiteral("ZC1")));
        // The row was not touched, so the expected price is the 7 inserted above.
        stored = 7.0;
    } else {
        lifecycle::apply(comm, transition, QStringLiteral("ZC1"));
    }
    // typeof reports the stored type. This catches a price written as text even when it reads back
    // as the same number.
    OpenSql(comm, QStringLiteral("select F_PRICE, typeof(F_PRICE) as T from T_ENTERPRISE"));
    QCOMPARE(comm.real(QStringLiteral("F_PRICE")), stored.toDouble());
    QCOMPARE(comm.text(QStringLiteral("T")), QStringLiteral("real"));
    // Large whole values are written in full digits. 1000000 stays 1000000 and never takes
    // exponent form.
    QCOMPARE(amount::fieldText(1000000.0), QStringLiteral("1000000")); // never "1e+06" in a field
}

void TestCommonServices::writeLogRecordsWhoWhereAndWhenAndFailsAloud()
{
    // Who and where are the server's: the signed-in user and the computer
    // this connection checked in, whatever the client's values say.
    loginValues().CurUserName = QStringLiteral("O'Neil");
    // GetClient with "In" checks this connection in under the computer name "test-pc". The log
    // then shows it with the connection's address.
    dataModule().SocketConnection1.call(QStringLiteral("GetClient"), {QStringLiteral("test-pc"), QStringLiteral("In")});
    WriteLog(QStringLiteral("系统功能"), QStringLiteral("帐套名：1.基础帐套 O'Neil"), QStringLiteral("登陆系统"));
    OpenSql(dataModule().ClientDataSetLogFile, QStringLiteral("select * from LogFile"));
    ClientDataSet &log = dataModule().ClientDataSetLogFile;
    QCOMPARE(log.recordCount(), 1);
    QCOMPARE(log.text(QStringLiteral("Person")), QStringLiteral("admin"));
    QCOMPARE(log.text(QStringLiteral("Computer")), QStringLiteral("test-pc (127.0.0.1)"));
    QCOMPARE(log.text(QStringLiteral("Ting")), QStringLiteral("登陆系统"));
    QCOMPARE(log.text(QStringLiteral("Remark")), QStringLiteral("帐套名：1.基础帐套 O'Neil"));
    QVERIFY(log.dateTime(QStringLiteral("Time_CZ")).isValid());
    dataModule().SocketConnection1.call(QStringLiteral("GetClient"), {QStringLiteral("test-pc"), QStringLiteral("Out")});

    // The log file is gone: the session cannot open it, and the caller hears so.
    m_fixture->data.reset();
    if (TestServer::onPostgres())
        QVERIFY(m_fixture->server.runAsOwner(-1, QStringLiteral("delete from public.asset_store where number = -1")));
    else
        QVERIFY(QFile::remove(m_fixture->server.dataFile(QStringLiteral("LogFile.mdb"))));
    m_fixture->data = std::make_unique<TfrmDataModule>();
    m_fixture->logInAsAdmin();
    // The failure reaches the caller as a RemoteError and shows no prompt of its own.
    QVERIFY_THROWS_EXCEPTION(RemoteError, WriteLog(QStringLiteral("系统功能"), QString(), QStringLiteral("退出系统")));
    QCOMPARE(m_fixture->prompt.messages.size(), 0);

    // And with no connection at all.
    m_fixture->data->SocketConnection1.disconnectFromServer();
    // With the socket closed, the error is ConnectionLost rather than RemoteError.
    QVERIFY_THROWS_EXCEPTION(ConnectionLost, WriteLog(QStringLiteral("系统功能"), QString(), QStringLiteral("退出系统")));
}

void TestCommonServices::serverDateKinds()
{
    // "Date" gives ten characters and "DateTime" nineteen. Any other kind gives an empty string.
    QCOMPARE(ServerDate(QStringLiteral("Date")).size(), 10);
    QCOMPARE(ServerDate(QStringLiteral("DateTime")).size(), 19);
    QCOMPARE(ServerDate(QStringLiteral("Other")), QString());
}

void TestCommonServices::noRight_data()
{
    QTest::addColumn<QString>("rights");
    QTest::addColumn<int>("position");
    QTest::addColumn<bool>("refused");
    // Positions count from 1. In "0100", position 2 is '1' and granted, while position 1 is '0'
    // and refused. A '2' at the position also passes.
    QTest::newRow("granted") << "0100" << 2 << false;
    QTest::newRow("partly granted") << "0200" << 2 << false;
    QTest::newRow("not granted") << "0100" << 1 << true;
    // A position past the end of the rights string is refused, not read out of range.
    QTest::newRow("beyond the string") << "0100" << 200 << true;
}

void TestCommonServices::noRight()
{
    QFETCH(QString, rights);
    QFETCH(int, position);
    QFETCH(bool, refused);
    loginValues().CurUserRights = rights;
    QCOMPARE(NoRight(position), refused);
    if (refused) {
        // A refusal shows exactly one prompt with this caption and text. A grant shows none.
        QCOMPARE(m_fixture->prompt.messages.size(), 1);
        QCOMPARE(m_fixture->prompt.messages.first().caption, QStringLiteral("系统提示"));
        QCOMPARE(m_fixture->prompt.lastText(), QStringLiteral("您的权限不够，请与管理员联系！"));
    } else {
        QVERIFY(m_fixture->prompt.messages.isEmpty());
    }
}

void TestCommonServices::padRights_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("rights");
    QTest::addColumn<QString>("expected");
    const QString fifty(50, u'1');
    // Rights are padded to 110 characters. Admin, matched in any letter case, gets '1's; anyone
    // else gets '0's. Example: 50 characters plus 60 padding characters.
    QTest::newRow("admin in capitals") << "ADMIN" << fifty << fifty + QString(60, u'1');
    QTest::newRow("another user") << "zhang" << fifty << fifty + QString(60, u'0');
    // Strings already longer than 110 characters are returned unchanged.
    QTest::newRow("longer stays") << "zhang" << QString(120, u'1') << QString(120, u'1');
}

void TestCommonServices::padRights()
{
    QFETCH(QString, user);
    QFETCH(QString, rights);
    QFETCH(QString, expected);
    QCOMPARE(::padRights(rights, user), expected);
}

void TestCommonServices::iniFileIgnoresLetterCase()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ServerIP.ini"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Contains a comment line, a mixed-case section, a key with blanks around '=', and a second
    // section.
    file.write("; kept\n[Server]\nComputer = 服务器\n\n[other]\nx=1\n");
    file.close();
    IniFile ini(path);
    QCOMPARE(ini.value(QStringLiteral("server"), QStringLiteral("computer")), QStringLiteral("服务器"));
    // Section and key names match in any letter case. This sets ip in the existing [Server]
    // section, and the next line removes its Computer key.
    QVERIFY(ini.setValue(QStringLiteral("SERVER"), QStringLiteral("ip"), QStringLiteral("10.0.0.1")));
    QVERIFY(ini.remove(QStringLiteral("server"), QStringLiteral("COMPUTER")));
    QVERIFY(ini.setValue(QStringLiteral("user"), QStringLiteral("id"), QStringLiteral("张三")));
    QCOMPARE(ini.value(QStringLiteral("Server"), QStringLiteral("IP")), QStringLiteral("10.0.0.1"));
    // The third argument is the default returned for a key that is absent.
    QCOMPARE(ini.value(QStringLiteral("server"), QStringLiteral("computer"), QStringLiteral("gone")), QStringLiteral("gone"));
    QCOMPARE(ini.value(QStringLiteral("other"), QStringLiteral("x")), QStringLiteral("1"));
    QCOMPARE(ini.value(QStringLiteral("USER"), QStringLiteral("ID")), QStringLiteral("张三"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The comment and the section's original spelling stay. The new key is written in the case
    // given, and the removed key's line is gone.
    QVERIFY(file.readAll().startsWith("; kept\n[Server]\nip=10.0.0.1\n"));
}

void TestCommonServices::treesFillAddAndRename()
{
    ClientDataSet &query = dataModule().ADOQryComm;
    // The two departments hang under the code BM, and 出纳室 hangs under 财务部 by its parent code.
    for (const char *row : {"('BM00000001', '财务部', 'BM')", "('BM00000002', '总务部', 'BM')",
                            "('BM00000003', '出纳室', 'BM00000001')"})
        ExecSql(query, QStringLiteral("insert into JCGL_BMWH (BMCODE, BMMC, PARENTCODE) values ") + QString::fromUtf8(row));
    QTreeWidget tree;
    auto *root = new QTreeWidgetItem(&tree, {QStringLiteral("All")});
    FillTree(QStringLiteral("BM"), root, &tree, query, QStringLiteral("BMCODE"), QStringLiteral("BMMC"),
             QStringLiteral("PARENTCODE"), QStringLiteral("JCGL_BMWH"));
    // FillTree starts from children of BM and descends by PARENTCODE. It expands the first child.
    QCOMPARE(root->childCount(), 2);
    QCOMPARE(root->child(0)->text(0), QStringLiteral("财务部"));
    QCOMPARE(root->child(0)->child(0)->text(0), QStringLiteral("出纳室"));
    QVERIFY(root->child(0)->isExpanded());

    // false asks for a sibling, which the root cannot have. An empty text is refused even for a
    // child.
    QCOMPARE(AddTreeNode(root, &tree, false, QStringLiteral("x")), nullptr);   // no sibling of the root
    QCOMPARE(AddTreeNode(root, &tree, true, QString()), nullptr);              // no empty text
    // A sibling of a top-level item is added under the root and becomes the current item.
    QTreeWidgetItem *added = AddTreeNode(root->child(1), &tree, false, QStringLiteral("后勤部"));
    QVERIFY(added);
    QCOMPARE(added->parent(), root);
    QCOMPARE(tree.currentItem(), added);

    // Renames both the item and its database row. The quote in the name must survive the update.
    RenameTreeNode(root->child(1), QStringLiteral("BMCODE"), QStringLiteral("BMMC"), query, QStringLiteral("O'Hara 部"),
                   QStringLiteral("JCGL_BMWH"));
    QCOMPARE(root->child(1)->text(0), QStringLiteral("O'Hara 部"));
    OpenSql(query, QStringLiteral("select BMMC from JCGL_BMWH where BMCODE = 'BM00000002'"));
    QCOMPARE(query.text(QStringLiteral("BMMC")), QStringLiteral("O'Hara 部"));
    // Renaming the root item changes neither its text nor any row.
    RenameTreeNode(root, QStringLiteral("BMCODE"), QStringLiteral("BMMC"), query, QStringLiteral("x"), QStringLiteral("JCGL_BMWH"));
    QCOMPARE(root->text(0), QStringLiteral("All"));
}

void TestCommonServices::nameDialog()
{
    // Constructing the dialog clears a result left by an earlier one.
    loginValues().DialogResultText = QStringLiteral("stale");
    TfrmSet_Name dialog;
    QVERIFY(loginValues().DialogResultText.isEmpty());
    // A name of blanks only counts as empty.
    dialog.nameEdit()->setText(QStringLiteral("   "));
    QPushButton *ok = nullptr;
    // The OK button is found by its caption.
    for (QPushButton *button : dialog.findChildren<QPushButton *>()) {
        if (button->text() == u"确定")
            ok = button;
    }
    QVERIFY(ok);
    ok->click();
    QCOMPARE(m_fixture->prompt.texts(), QStringList{QStringLiteral("名称不能为空！")});
    // After the empty-name message the dialog is not accepted and stores no result.
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QVERIFY(loginValues().DialogResultText.isEmpty());
    dialog.nameEdit()->setText(QStringLiteral("仓库"));
    ok->click();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(loginValues().DialogResultText, QStringLiteral("仓库"));
}

void TestCommonServices::copyPrintTemplate()
{
    QTemporaryDir dir;
    // setLayoutRoot moves both the factory layout folder and the print layout folder under the
    // temporary folder. An empty root afterwards puts them back.
    setLayoutRoot(dir.path());
    QVERIFY(QDir().mkpath(reportLayoutDir()));
    QFile factory(reportLayoutDir() + QStringLiteral("/GDZCDengJi.html"));
    QVERIFY(factory.open(QIODevice::WriteOnly));
    factory.write("factory");
    factory.close();

    QVERIFY(CopyPrintTemplate(QStringLiteral("GDZCDengJi.html")));
    QFile copy(printLayoutDir() + QStringLiteral("/GDZCDengJi.html"));
    QVERIFY(copy.open(QIODevice::ReadOnly));
    QCOMPARE(copy.readAll(), QByteArray("factory"));
    QVERIFY(!CopyPrintTemplate(QStringLiteral("missing.html")));
    // A name that climbs out of the layout folder is refused even though the file exists there.
    QVERIFY(!CopyPrintTemplate(QStringLiteral("../GDZCDengJi.html")));
    setLayoutRoot(QString());
}

void TestCommonServices::helpTopics()
{
    // Topic numbers map to relative paths with backslash separators. Unknown numbers give an empty
    // path.
    QCOMPARE(helpTopicPath(1035), QStringLiteral("进销存\\设置帐套 .txt"));
    QCOMPARE(helpTopicPath(1115), QStringLiteral("固定资产\\zcdj\\资产申购审核.html"));
    QCOMPARE(helpTopicPath(1126), QStringLiteral("固定资产\\zcchax\\资产申购查询.html"));
    QCOMPARE(helpTopicPath(1133), QStringLiteral("固定资产\\zcwhsz\\用途管理.html"));
    QCOMPARE(helpTopicPath(1999), QString());
    // Every topic a screen can ask for has its page.
    for (int number = 1000; number < 1200; ++number) {
        const QString topic = helpTopicPath(number);
        if (!topic.isEmpty())
            QVERIFY2(QFileInfo::exists(QStringLiteral(HELP_PAGES_DIR "/") + QString(topic).replace(u'\\', u'/')), qPrintable(topic));
    }

    QTemporaryDir dir;
    // An empty help folder: the known topic 1100 then gets the missing-help-file message, while
    // the unknown 1999 shows nothing.
    setHelpDir(dir.path());
    ShowHelpTopic(1999); // unknown: nothing
    QVERIFY(m_fixture->prompt.messages.isEmpty());
    ShowHelpTopic(1100);
    QCOMPARE(m_fixture->prompt.texts(), QStringList{QStringLiteral("help.chm 帮助文件不存在或者文件格式损坏！")});
    setHelpDir(QString());
}

void TestCommonServices::readOnlyFieldsLookReadOnly()
{
    ReadOnlyLook look;
    // The filter is installed on the whole application, so every read-only edit is repainted
    // without the form asking for it.
    qApp->installEventFilter(&look);
    QWidget form;
    auto *edit = new QLineEdit(&form);
    auto *memo = new QPlainTextEdit(&form);
    const QColor grey = QApplication::palette().color(QPalette::Window);
    const QColor white = QApplication::palette().color(QPalette::Base);
    // If the two palette colours were equal, the checks below would pass without proving anything.
    QVERIFY(grey != white);
    edit->setReadOnly(true);
    memo->setReadOnly(true);
    QCOMPARE(edit->palette().color(QPalette::Base), grey);
    // QPlainTextEdit paints its text on its viewport, so the colour is checked there.
    QCOMPARE(memo->viewport()->palette().color(QPalette::Base), grey);
    edit->setReadOnly(false);
    // Clearing read-only puts the normal Base colour back.
    QCOMPARE(edit->palette().color(QPalette::Base), white);
    qApp->removeEventFilter(&look);
}

namespace {
// A screen of ours (Qt's own dialogs keep their sizes to themselves).
class TfrmSizedScreen : public QDialog
{
    Q_OBJECT
};
}

void TestCommonServices::screensReopenAtTheirLastSize()
{
    // The filter remembers a screen's size when it is hidden and restores it when a screen of the
    // same class is shown.
    WindowPlacement placement;
    qApp->installEventFilter(&placement);
    const QSize wanted(430, 310);
    {
        // The first screen is destroyed before the second is made, so only the remembered size can
        // carry over.
        TfrmSizedScreen screen;
        screen.resize(300, 200);
        screen.show();
        // The resize after show is the one remembered. The 300x200 set before show is overridden
        // on reopening.
        screen.resize(wanted);
        screen.hide();
    }
    TfrmSizedScreen again;
    again.resize(300, 200);
    again.show();
    QCOMPARE(again.size(), wanted);
    // The restored geometry must fit inside the screen's available area.
    QVERIFY(again.screen()->availableGeometry().contains(again.geometry()));
    qApp->removeEventFilter(&placement);
}

void TestCommonServices::exportGridToWorkbook()
{
    ClientDataSet &assets = dataModule().ADOQryScan;
    // Three rows: one complete, one with a quoted name and null price and date, and one whose
    // department is a single blank.
    ExecSql(assets, QStringLiteral("insert into T_ENTERPRISE (N_ID, N_BUMEN, F_PRICE, I_SY_YEAR, D_S_QIYONG, N_REMARK) "
                                   "values ('ZCXX001', '财务部', 1200.5, 5, '2026-03-01', 'a')"));
    ExecSql(assets, QStringLiteral("insert into T_ENTERPRISE (N_ID, N_BUMEN, F_PRICE, I_SY_YEAR, D_S_QIYONG, N_REMARK) "
                                   "values ('ZCXX002', 'O''Brien', null, 3, null, 'b')"));
    ExecSql(assets, QStringLiteral("insert into T_ENTERPRISE (N_ID, N_BUMEN, F_PRICE, I_SY_YEAR, D_S_QIYONG, N_REMARK) "
                                   "values ('ZCXX003', ' ', 5600, 10, '2025-12-31', 'c')"));
    OpenSql(assets, QStringLiteral("select * from T_ENTERPRISE order by N_ID"));
    DataGrid grid;
    // N_REMARK is hidden and left out of the sheet. The trailing blank in "部门 " is trimmed. The
    // "0.00" format becomes "#,##0.00" in the workbook. Department gets a count footer and price a
    // sum footer.
    grid.setColumns({{QStringLiteral("N_ID"), QStringLiteral("资产编号")},
                     GridColumn{QStringLiteral("N_BUMEN"), QStringLiteral("部门 ")}.withFooter(GridFooter::Count),
                     GridColumn{QStringLiteral("N_REMARK"), QStringLiteral("备注")}.hidden(),
                     GridColumn{QStringLiteral("F_PRICE"), QStringLiteral("原值"), 80, true, QStringLiteral("0.00")}
                         .withFooter(GridFooter::Sum),
                     {QStringLiteral("I_SY_YEAR"), QStringLiteral("使用年限")},
                     {QStringLiteral("D_S_QIYONG"), QStringLiteral("启用日期")}});
    grid.setDataSet(&assets);
    // The user sorted by 原值, largest first.
    grid.view()->sortByColumn(3, Qt::DescendingOrder);
    // Export must leave the data set on this row.
    assets.setCurrentRow(1);

    // This user's documents folder, not a temporary folder all users share.
    QTemporaryDir home;
    const QByteArray realHome = qgetenv("HOME");
    const QByteArray realConfig = qgetenv("XDG_CONFIG_HOME");
    // Restores HOME. It unsets XDG_CONFIG_HOME when it had no value before, rather than setting it
    // empty.
    const auto restoreHome = [&] {
        qputenv("HOME", realHome);
        realConfig.isNull() ? qunsetenv("XDG_CONFIG_HOME") : qputenv("XDG_CONFIG_HOME", realConfig);
    };
    // The file must land in HOME's Documents folder.
    qputenv("HOME", QFile::encodeName(home.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(QStringLiteral(".config"))));

    QStringList opened;
    // Records every path handed to the opener. Returning false reports that nothing opened it.
    environment::setDocumentOpener([&opened](const QString &path) {
        opened << path;
        return false; // no spreadsheet program on this desktop
    });
    // Answers the first choice prompt with 0, the open choice.
    m_fixture->prompt.choiceAnswers = {0}; // 打开
    const QString written = ExportGridToExcel(grid, QStringLiteral("资产登记查询"), nullptr);
    QVERIFY2(written.startsWith(home.filePath(QStringLiteral("Documents/"))), qPrintable(written));

    // The user is told where the file is before anything opens it; nothing
    // opened it, so they learn that too and get its folder.
    QCOMPARE(opened, QStringList({written, QFileInfo(written).absolutePath()}));
    QCOMPARE(m_fixture->prompt.texts(),
             QStringList({QStringLiteral("已导出到：\n") + QDir::toNativeSeparators(written),
                          QStringLiteral("文件已保存到：\n") + QDir::toNativeSeparators(written)
                              + QStringLiteral("\n\n本机没有可以打开它的程序。要打开文件所在的文件夹吗？"),
                          QStringLiteral("无法打开文件夹：\n")
                              + QDir::toNativeSeparators(QFileInfo(written).absolutePath())}));
    QCOMPARE(m_fixture->prompt.messages.first().choices,
             QStringList({QStringLiteral("打开"), QStringLiteral("打开文件夹"), QStringLiteral("关闭")}));
    QCOMPARE(assets.currentRow(), 1); // the grid keeps its row

    // Cells a spreadsheet adds up, in the order the grid shows, then 合计.
    SheetCells cells;
    QString error;
    QVERIFY2(readSheetCells(written, QStringLiteral("资产登记查询"), &cells, &error), qPrintable(error));
    QCOMPARE(cells.size(), 5);
    const auto texts = [&cells](int row) {
        QStringList line;
        for (const SheetCell &cell : cells.at(row))
            line << cell.text;
        while (line.size() < 5)
            line << QString();
        return line;
    };
    QCOMPARE(texts(0), QStringList({"资产编号", "部门", "原值", "使用年限", "启用日期"}));
    // Dates are read back as the spreadsheet's day numbers, and a blank department is empty.
    QCOMPARE(texts(1), QStringList({"ZCXX003", "", "5600", "10", "46022"}));
    QCOMPARE(texts(2), QStringList({"ZCXX001", "财务部", "1200.5", "5", "46082"}));
    // A null price is written as 0 and a null date as an empty cell.
    QCOMPARE(texts(3), QStringList({"ZCXX002", "O'Brien", "0", "3", ""}));
    // The count footer includes the blank department, giving 3. The sum is 5600 + 1200.5 + 0 =
    // 6800.5.
    QCOMPARE(texts(4), QStringList({"合计", "3", "6800.5", "", ""}));
    using Type = SheetCell::Type;
    QCOMPARE(cells.at(1).at(0).type, Type::Text);
    // A department that is only a blank is written as no cell at all.
    QCOMPARE(cells.at(1).at(1).type, Type::Empty); // a blank is no cell, not " "
    QCOMPARE(cells.at(1).at(2).type, Type::Number);
    QCOMPARE(cells.at(1).at(2).numberFormat, QStringLiteral("#,##0.00"));
    QCOMPARE(cells.at(1).at(3).type, Type::Number);
    QCOMPARE(cells.at(1).at(3).numberFormat, QStringLiteral("0"));
    QCOMPARE(cells.at(1).at(4).type, Type::Date);
    QCOMPARE(cells.at(4).at(1).type, Type::Number); // the count footer
    QCOMPARE(cells.at(4).at(2).type, Type::Number);
    QCOMPARE(cells.at(4).at(2).numberFormat, QStringLiteral("#,##0.00"));

    // 打开文件夹 opens the folder only; 关闭 opens nothing.
    opened.clear();
    m_fixture->prompt.messages.clear();
    // Answers for the next two exports: 1 opens only the folder, and 2 closes without opening
    // anything.
    m_fixture->prompt.choiceAnswers = {1, 2};
    const QString second = ExportGridToExcel(grid, QStringLiteral("资产登记查询"), nullptr);
    const QString third = ExportGridToExcel(grid, QStringLiteral("资产登记查询"), nullptr);
    QCOMPARE(opened, QStringList({QFileInfo(second).absolutePath()}));
    QCOMPARE(m_fixture->prompt.texts(),
             QStringList({QStringLiteral("已导出到：\n") + QDir::toNativeSeparators(second),
                          QStringLiteral("无法打开文件夹：\n") + QDir::toNativeSeparators(QFileInfo(second).absolutePath()),
                          QStringLiteral("已导出到：\n") + QDir::toNativeSeparators(third)}));

    // Only a file that could not be written gets the Excel message.
    QTemporaryDir blocked;
    // A file named Documents blocks the folder from being made, so the export cannot write.
    QFile notAFolder(blocked.filePath(QStringLiteral("Documents")));
    QVERIFY(notAFolder.open(QIODevice::WriteOnly));
    qputenv("HOME", QFile::encodeName(blocked.path()));
    m_fixture->prompt.messages.clear();
    // A write failure returns an empty path.
    QCOMPARE(ExportGridToExcel(grid, QStringLiteral("资产登记查询"), nullptr), QString());
    // HOME, XDG_CONFIG_HOME and the opener are put back before the message is checked.
    restoreHome();
    environment::setDocumentOpener({});
    // Only the write failure shows this message. The earlier opening failures never did.
    QCOMPARE(m_fixture->prompt.texts(), QStringList{QStringLiteral("请安装Microsoft Excel后再使用该功能!")});
}

void TestCommonServices::importSheets_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("sheet");
    QTest::addColumn<bool>("opened");
    QTest::newRow(".xls") << "contacts.xls" << "联系人" << true;
    QTest::newRow(".xlsx") << "contacts.xlsx" << "联系人" << true;
    // A sheet the workbook lacks and a file that is no workbook fail with the same message.
    QTest::newRow("sheet the workbook lacks") << "contacts.xls" << "通信档案" << false;
    QTest::newRow("not a workbook") << "make_contacts.sh" << "联系人" << false;
}

void TestCommonServices::importSheets()
{
    QFETCH(QString, file);
    QFETCH(QString, sheet);
    QFETCH(bool, opened);
    ClientDataSet &local = dataModule().ADODataSetComm;
    QCOMPARE(ImportExcelSheet(QStringLiteral(FIXTURES_DIR "/") + file, local, sheet), opened);
    if (!opened) {
        QCOMPARE(m_fixture->prompt.texts(), QStringList{QStringLiteral("Excel文件打开失败!")});
        // A failed import leaves the local data set empty.
        QVERIFY(local.isEmpty());
        return;
    }
    QVERIFY(m_fixture->prompt.messages.isEmpty());
    QCOMPARE(local.recordCount(), 3);
    // After the import the first record is current. 001 keeps its leading zeros and the long phone
    // number stays in full digits.
    QCOMPARE(local.text(QStringLiteral("编号")), QStringLiteral("001"));
    QCOMPARE(local.text(QStringLiteral("姓名")), QStringLiteral("张三"));
    QCOMPARE(local.text(QStringLiteral("电话")), QStringLiteral("13800138000"));
    local.last();
    // A numeric cell with decimals comes back as its plain text, 12.5.
    QCOMPARE(local.text(QStringLiteral("电话")), QStringLiteral("12.5"));
    // An empty cell becomes NULL, not an empty string.
    QVERIFY(local.isNull(QStringLiteral("备注")));
    // An empty path stands for a cancelled file dialog and returns true without importing.
    QVERIFY(ImportExcelSheet(QString(), local, sheet)); // cancelled dialog: nothing to do
}

QTEST_MAIN(TestCommonServices)
#include "tst_commonservices.moc"
