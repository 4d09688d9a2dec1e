// The purchase-request picker and the asset card's import from it.
#include <QtTest>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QToolButton>

#include "amountedit.h"
#include "clientfixture.h"
#include "environment.h"
#include "pickers.h"
#include "requestscreens.h"
#include "screenregistry.h"
#include "sqlroutines.h"
#include "tfrmdatamodule.h"
#include "tfrmgdzcdengji.h"
#include "tfrmselect_gdzcshengou.h"

// Checks which approved requests the picker offers and how the asset card takes one over. init
// seeds four requests, two cards already registered against SG1 and SG2, and one type row.
class TestRequestPicker : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void offersApprovedRequestsStillOpen_data();
    void offersApprovedRequestsStillOpen();
    void cardImportsAndUsesUpTheRequest();

private:
    QStringList offered(TFrmselect_GDZCShenGou &picker);
    std::unique_ptr<ClientFixture> m_fixture;
};

void TestRequestPicker::init()
{
    m_fixture = std::make_unique<ClientFixture>();
    QVERIFY(m_fixture->start());
    m_fixture->logInAsAdmin();
    environment::setToday([] { return QDate(2026, 12, 12); });
    // The seed rows go through the client's own data module, before any screen is built.
    ClientDataSet &comm = dataModule().ADOQryComm;
    // SG1 asks for 2, SG2 for 1, SG3 is still pending, and SG4 asks for 3. SG4's approver O'Neil
    // is written with a doubled quote, and its type is 家具.
    const char *requests[] = {
        "('SG1', 'SG1', '电子设备', '电脑', '笔记本', 'i7', 5000, '台', 2, '已批准', '张三', '财务部')",
        "('SG2', 'SG2', '电子设备', '电脑', '台式机', 'i5', 3000, '台', 1, '已批准', '张三', '财务部')",
        "('SG3', 'SG3', '电子设备', '电脑', '笔记本', 'i9', 9000, '台', 1, '审核中', '张三', '财务部')",
        "('SG4', 'SG4', '家具', '桌椅', '办公桌', '1.6m', 800, '张', 3, '已批准', 'O''Neil', '总务部')",
    };
    for (const char *values : requests)
        ExecSql(comm, QStringLiteral("insert into T_ZC_SG (N_SG_ID, N_SG_M_ID, N_LEIB_ID, N_ZL_ID, N_XL_ID, N_GUIG, F_DANJ, "
                                     "N_SG_DANWEI, I_SG_NUM, N_SG_STATE, N_PZ_REN, N_SGBM) values ")
                          + QString::fromUtf8(values));
    // One card each for SG1 and SG2, so SG2 has all it asked for while SG1 lacks one.
    ExecSql(comm, QStringLiteral("insert into T_ENTERPRISE (N_ID, N_M_ID, N_STATE, N_SG_ID) values ('ZC1', 'ZC1', '使用中', 'SG1')"));
    ExecSql(comm, QStringLiteral("insert into T_ENTERPRISE (N_ID, N_M_ID, N_STATE, N_SG_ID) values ('ZC2', 'ZC2', '使用中', 'SG2')"));
    ExecSql(comm, QStringLiteral("insert into T_ZC_TYPE (N_TYPE_ID, N_TYPE_Z_ID, N_TYPE_F_ID, N_TYPE_CODE) values ('1', '1', '0', '电子设备')"));
}

void TestRequestPicker::cleanup()
{
    // The pickers cache is cleared before the fixture goes, so the next test builds its pickers
    // anew.
    pickers::clear();
    m_fixture.reset();
}

// Gives key/SG_NUM pairs. With the seed data, SG_NUM matches the cards already registered (SG1/1,
// SG4/0). SG2, with its one card, and the pending SG3 are left out.
QStringList TestRequestPicker::offered(TFrmselect_GDZCShenGou &picker)
{
    QStringList keys;
    ClientDataSet &rows = picker.result();
    for (rows.first(); !rows.eof(); rows.next())
        keys << rows.text(QStringLiteral("N_SG_ID")) + u'/' + rows.text(QStringLiteral("SG_NUM"));
    return keys;
}

void TestRequestPicker::offersApprovedRequestsStillOpen_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("approver");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("no filter") << "" << "" << QStringList({"SG1/1", "SG4/0"});
    QTest::newRow("by type") << "电子设备" << "" << QStringList({"SG1/1"});
    QTest::newRow("by approver with a quote") << "" << "O'Neil" << QStringList({"SG4/0"});
}

void TestRequestPicker::offersApprovedRequestsStillOpen()
{
    QFETCH(QString, type);
    QFETCH(QString, approver);
    QFETCH(QStringList, expected);
    TFrmselect_GDZCShenGou picker;
    // The seed holds one type row, and the combo lists exactly one entry.
    QCOMPARE(picker.ComboBoxWPLB->count(), 1);
    picker.ComboBoxWPLB->setEditText(type);
    picker.LabeledEditPiZR->setText(approver);
    picker.query();
    QCOMPARE(offered(picker), expected);
    // After clearFilters, the same picker offers both open requests again.
    picker.clearFilters();
    picker.query();
    QCOMPARE(offered(picker).size(), 2);
}

void TestRequestPicker::cardImportsAndUsesUpTheRequest()
{
    // The registry lets the card's import button open the picker.
    registerRequestScreens(ScreenRegistry::instance());
    TfrmGDZCDengJi card;
    card.start(Tfrmpattern_GDZC_Add::Opening::NewDocument);
    // The picker is modal, so the choice is made from a zero-delay timer while ToolBtnIn->click()
    // waits.
    QTimer::singleShot(0, [] {
        auto *picker = qobject_cast<TFrmselect_GDZCShenGou *>(QApplication::activeModalWidget());
        QVERIFY(picker);
        QVERIFY(picker->result().locate(QStringLiteral("N_SG_ID"), QStringLiteral("SG1")));
        picker->choose();
    });
    card.ToolBtnIn->click();
    // The subtype, configuration, price and department come from SG1.
    QCOMPARE(card.ComboBoxXL->currentText(), QStringLiteral("笔记本"));
    QCOMPARE(card.EditPeiZhi->text(), QStringLiteral("i7"));
    QCOMPARE(card.EditPrice->text(), QStringLiteral("5000"));
    QCOMPARE(card.EditBuMen->text(), QStringLiteral("财务部"));
    card.EditBaoGuanYuan->setText(QStringLiteral("李四"));
    card.ToolBtnSave->click();
    QVERIFY2(m_fixture->prompt.messages.isEmpty(), qPrintable(m_fixture->prompt.lastText()));

    // Both cards the request asked for are now registered.
    TFrmselect_GDZCShenGou picker;
    // This second card fills SG1's quantity of 2, so only SG4 stays on offer.
    QCOMPARE(offered(picker), QStringList({"SG4/0"}));
}

QTEST_MAIN(TestRequestPicker)
#include "tst_requestpicker.moc"
