// The asset card against a real server.
#include <QtTest>

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QToolButton>

#include "clientfixture.h"
#include "datagrid.h"
#include "datebox.h"
#include "environment.h"
#include "loginvalues.h"
#include "pickers.h"
#include "sqlroutines.h"
#include "tfrmdatamodule.h"
#include "picturetab.h"
#include "tfrmgdzcdengji.h"

#include <QImage>
#include <QPushButton>

class TestAssetCard : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void newCardOnAnEmptyRegister();
    void cancelledNumberStaysUsed();
    void savedCardIsShownFromTheDatabase();
    void requiredFields_data();
    void requiredFields();
    void deletedSupplierIsMarked();
    void cardInRepairKeepsItsState();
    void categoryListsCascade();
    void pickersFillTheFields();
    void histories();
    void pictureUploadKeepsTheCardInPlace();

private:
    QVariantList row(const QString &sql);
    void fillRequired(TfrmGDZCDengJi &card);
    std::unique_ptr<ClientFixture> m_fixture;
};

void TestAssetCard::init()
{
    m_fixture = std::make_unique<ClientFixture>();
    QVERIFY(m_fixture->start());
    m_fixture->logInAsAdmin();
    environment::setToday([] { return QDate(2026, 12, 12); });
    pickers::clear();
}

void TestAssetCard::cleanup()
{
    pickers::clear();
    m_fixture.reset();
}

QVariantList TestAssetCard::row(const QString &sql)
{
    auto client = m_fixture->server.connectToAccountSet();
    const ResultSet result = client->open(QStringLiteral("DataSetProvider1"), sql);
    return result.rows.value(0);
}

void TestAssetCard::fillRequired(TfrmGDZCDengJi &card)
{
    card.EditBaoGuanYuan->setText(QStringLiteral("O'Neil 张"));
}

void TestAssetCard::newCardOnAnEmptyRegister()
{
    TfrmGDZCDengJi card;
    card.start(Tfrmpattern_GDZC_Add::Opening::NewDocument);
    QCOMPARE(card.EditMode, 1);
    QCOMPARE(card.assetKey(), QStringLiteral("ZCXX20261212001"));
    QCOMPARE(card.EditCode->text(), card.assetKey());
    QCOMPARE(card.ComboBoxState->currentText(), QStringLiteral("使用中"));
    QCOMPARE(card.ComboBoxJieChu->currentText(), QStringLiteral("未借出"));
    QVERIFY(!card.ComboBoxJieChu->isEnabled());
    QVERIFY(!card.Tabs->isEnabled());
    QCOMPARE(card.DateTimePickerQiYong->text(), QStringLiteral("2026-12-12"));
    QCOMPARE(loginValues().LogRemark, QStringLiteral("新增固定资产ZCXX20261212001"));
}

void TestAssetCard::cancelledNumberStaysUsed()
{
    TfrmGDZCDengJi card;
    card.start(Tfrmpattern_GDZC_Add::Opening::NewDocument);
    card.ToolBtnCancel->click();
    QCOMPARE(card.EditMode, -1);
    QVERIFY(!card.ToolBtnMod->isEnabled()); // empty register
    card.ToolBtnNew->click();
    QCOMPARE(card.assetKey(), QStringLiteral("ZCXX20261212002"));
}

void TestAssetCard::savedCardIsShownFromTheDatabase()
{
    TfrmGDZCDengJi card;
    card.start(Tfrmpattern_GDZC_Add::Opening::NewDocument);
    fillRequired(card);
    card.EditPeiZhi->setText(QStringLiteral("i7/16G"));
    card.MemoBeiZhu->setPlainText(QStringLiteral("it's new"));
    card.ToolBtnSave->click();

    QVERIFY2(m_fixture->prompt.messages.isEmpty(), qPrintable(m_fixture->prompt.lastText()));
    QVERIFY(!card.ToolBtnSave->isEnabled());
    QVERIFY(card.Tabs->isEnabled());
    QCOMPARE(card.statusText(1), QStringLiteral("制单人:admin"));
    QVERIFY(card.statusText(2).startsWith(QStringLiteral("制单日期:2")));
    const QVariantList stored = row(QStringLiteral("select N_ID, N_M_ID, N_SB_ID, F_PRICE, I_SY_YEAR, I_BAOX_MONTH, F_JCHAN, "
                                                   "N_STATE, N_JIECHU, N_CHULI_STATE, N_BAOGUANYUN, N_REMARK, D_S_QIYONG, "
                                                   "N_REG_NAME, N_REG_ID_FK from T_ENTERPRISE"));
    QCOMPARE(stored.value(0).toString(), QStringLiteral("ZCXX20261212001"));
    QCOMPARE(stored.value(1).toString(), QStringLiteral("ZCXX20261212001"));
    QCOMPARE(stored.value(2).toString(), QStringLiteral(" "));
    // Empty amounts are stored as 0.
    QCOMPARE(stored.value(3).toDouble(), 0.0);
    QCOMPARE(stored.value(4).toInt(), 0);
    QCOMPARE(stored.value(5).toInt(), 0);
    QCOMPARE(stored.value(6).toDouble(), 0.0);
    QCOMPARE(stored.value(7).toString(), QStringLiteral("使用中"));
    QCOMPARE(stored.value(8).toString(), QStringLiteral("未借出"));
    QCOMPARE(stored.value(9).toString(), QStringLiteral(" "));
    QCOMPARE(stored.value(10).toString(), QStringLiteral("O'Neil 张"));
    QCOMPARE(stored.value(11).toString(), QStringLiteral("it's new"));
    QCOMPARE(stored.value(12).toString(), QStringLiteral("2026-12-12"));
    QCOMPARE(stored.value(13).toString(), QStringLiteral("admin"));

    // Modify, and the update statement keeps every column.
    card.ToolBtnMod->click();
    card.EditPrice->setText(QStringLiteral("1200.5"));
    card.EditCode->setText(QStringLiteral("A-001"));
    card.ToolBtnSave->click();
    QCOMPARE(row(QStringLiteral("select N_M_ID, F_PRICE, N_BAOGUANYUN from T_ENTERPRISE")),
             QVariantList({QStringLiteral("A-001"), 1200.5, QStringLiteral("O'Neil 张")}));
    QCOMPARE(card.EditCode->text(), QStringLiteral("A-001"));
}

void TestAssetCard::requiredFields_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("custodian");
    QTest::addColumn<QString>("message");
    QTest::newRow("no asset code") << "  " << "张三" << "资产编码不能为空!";
    QTest::newRow("no custodian") << "A1" << " " << "请填入保管员名称!";
}

void TestAssetCard::requiredFields()
{
    QFETCH(QString, code);
    QFETCH(QString, custodian);
    QFETCH(QString, message);
    TfrmGDZCDengJi card;
    card.start(Tfrmpattern_GDZC_Add::Opening::NewDocument);
    card.EditCode->setText(code);
    card.EditBaoGuanYuan->setText(custodian);
    card.ToolBtnSave->click();
    QCOMPARE(m_fixture->prompt.texts(), QStringList{message});
    QVERIFY(card.ToolBtnSave->isEnabled());
    QVERIFY(row(QStringLiteral("select count(*) from T_ENTERPRISE")).value(0).toInt() == 0);
}

void TestAssetCard::deletedSupplierIsMarked()
{
    ClientDataSet &comm = dataModule().ADOQryComm;
    ExecSql(comm, QStringLiteral("insert into T_ZC_GONGYINGS (N_GYS_ID, N_GYS_NAME, N_STATE) values ('00000001', '联想', '已删除')"));
    ExecSql(comm, QStringLiteral("insert into T_ENTERPRISE (N_ID, N_M_ID, N_TONGYSHANG, N_STATE, N_JIECHU) values ('ZC1', 'ZC1', '00000001', '使用中', '未借出')"));
    TfrmGDZCDengJi card;
    card.start(Tfrmpattern_GDZC_Add::Opening::Browse);
    QCOMPARE(card.EditSupplier->text(), QStringLiteral("联想(已删除)"));
    QCOMPARE(card.supplierKey(), QStringLiteral("00000001"));
}

void TestAssetCard::cardInRepairKeepsItsState()
{
    ExecSql(dataModule().ADOQryComm, QStringLiteral("insert into T_ENTERPRISE (N_ID, N_M_ID, N_BAOGUANYUN, N_STATE, N_JIECHU) "
                                                    "values ('ZC1', 'ZC1', '李四', '维修中', '未借出')"));
    ExecSql(dataModule().ADOQryComm, QStringLiteral("insert into T_ENTERPRISE (N_ID, N_M_ID, N_STATE) values ('ZC2', 'ZC2', '已删除')"));
    TfrmGDZCDengJi card;
    card.start(Tfrmpattern_GDZC_Add::Opening::Browse);
    QCOMPARE(card.browseSet().recordCount(), 1); // deleted cards are not shown
    card.ToolBtnMod->click();
    QVERIFY(!card.ComboBoxState->isEnabled());
    QVERIFY(card.EditCode->isEnabled() && !card.EditCode->isReadOnly());
    card.EditPeiZhi->setText(QStringLiteral("new"));
    card.ToolBtnSave->click();
    QCOMPARE(row(QStringLiteral("select N_STATE, N_PEIZHIE from T_ENTERPRISE where N_ID = 'ZC1'")),
             QVariantList({QStringLiteral("维修中"), QStringLiteral("new")}));
}

void TestAssetCard::categoryListsCascade()
{
    ClientDataSet &comm = dataModule().ADOQryComm;
    for (const char *type : {"('1', '1', '0', '电子设备')", "('2', '2', '1', '电脑')", "('3', '3', '2', '笔记本')",
                             "('4', '4', '0', '家具')"})
        ExecSql(comm, QStringLiteral("insert into T_ZC_TYPE (N_TYPE_ID, N_TYPE_Z_ID, N_TYPE_F_ID, N_TYPE_CODE) values ") + QString::fromUtf8(type));
    TfrmGDZCDengJi card;
    card.start(Tfrmpattern_GDZC_Add::Opening::NewDocument);
    QCOMPARE(card.ComboBoxLB->count(), 2);
    card.ComboBoxLB->setCurrentIndex(0);
    emit card.ComboBoxLB->activated(0);
    QCOMPARE(card.ComboBoxZL->count(), 1);
    QCOMPARE(card.ComboBoxZL->itemText(0), QStringLiteral("电脑"));
    emit card.ComboBoxZL->activated(0);
    QCOMPARE(card.ComboBoxXL->itemText(0), QStringLiteral("笔记本"));
    emit card.ComboBoxLB->activated(1);
    QCOMPARE(card.ComboBoxZL->count(), 0);
    QCOMPARE(card.ComboBoxXL->count(), 0);
}

void TestAssetCard::pickersFillTheFields()
{
    pickers::add(pickers::Department, [](QWidget *) { return std::optional<QVariantMap>({{"BMMC", "财务部"}}); });
    pickers::add(pickers::Contact, [](QWidget *) { return std::optional<QVariantMap>({{"MC", "王五"}}); });
    pickers::add(pickers::Supplier, [](QWidget *) {
        return std::optional<QVariantMap>({{"N_GYS_ID", "00000007"}, {"N_GYS_NAME", "戴尔"}});
    });
    TfrmGDZCDengJi card;
    card.start(Tfrmpattern_GDZC_Add::Opening::NewDocument);
    card.BtnBuMen->click();
    card.BtnBaoGuanYuan->click();
    card.BtnSupplier->click();
    QCOMPARE(card.EditBuMen->text(), QStringLiteral("财务部"));
    QCOMPARE(card.EditBaoGuanYuan->text(), QStringLiteral("王五"));
    QCOMPARE(card.EditSupplier->text(), QStringLiteral("戴尔"));
    card.ToolBtnSave->click();
    QCOMPARE(row(QStringLiteral("select N_BUMEN, N_BAOGUANYUN, N_TONGYSHANG from T_ENTERPRISE")),
             QVariantList({QStringLiteral("财务部"), QStringLiteral("王五"), QStringLiteral("00000007")}));
}

void TestAssetCard::histories()
{
    ClientDataSet &comm = dataModule().ADOQryComm;
    ExecSql(comm, QStringLiteral("insert into T_ENTERPRISE (N_ID, N_M_ID, N_STATE) values ('ZC1', 'ZC1', '使用中')"));
    ExecSql(comm, QStringLiteral("insert into T_ZC_BY (N_BY_ID, N_ZC_ID, N_BY_FZ_REN) values ('B1', 'ZC1', '赵六')"));
    ExecSql(comm, QStringLiteral("insert into T_ZC_JC (N_JC_ID, N_ZC_ID, N_JG_REN) values ('ZCJC00000001', 'ZC1', '钱七')"));
    ExecSql(comm, QStringLiteral("insert into T_ZC_JC (N_JC_ID, N_ZC_ID, N_JG_REN) values ('ZCJC00000002', 'ZC9', '别人')"));
    TfrmGDZCDengJi card;
    card.start(Tfrmpattern_GDZC_Add::Opening::Browse);
    QCOMPARE(card.gridBaoYang()->dataSet()->recordCount(), 1);
    QCOMPARE(card.gridWeiXiu()->dataSet()->recordCount(), 0);
    QCOMPARE(card.gridJieChu()->dataSet()->recordCount(), 1);
    QCOMPARE(card.gridJieChu()->visibleCaptions().first(), QStringLiteral("资产借出编号"));
}

void TestAssetCard::pictureUploadKeepsTheCardInPlace()
{
    for (const char *key : {"ZC1", "ZC2", "ZC3"})
        ExecSql(dataModule().ADOQryComm, QStringLiteral("insert into T_ENTERPRISE (N_ID, N_M_ID, N_STATE) values ('%1', '%1', '使用中')")
                                             .arg(QString::fromLatin1(key)));
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("photo.jpg"));
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::red);
    QVERIFY(image.save(file, "JPEG"));
    QFile jpeg(file);
    QVERIFY(jpeg.open(QIODevice::ReadOnly));
    const QByteArray bytes = jpeg.readAll();

    TfrmGDZCDengJi card;
    card.start(Tfrmpattern_GDZC_Add::Opening::Browse);
    card.ToolBtnNext->click();
    QCOMPARE(card.assetKey(), QStringLiteral("ZC2"));
    m_fixture->prompt.fileAnswers = {file};
    card.picture()->findChild<QPushButton *>(QStringLiteral("BtnUpload"))->click();
    QCOMPARE(card.assetKey(), QStringLiteral("ZC2"));
    QCOMPARE(card.browseSet().bytes(QStringLiteral("I_IMG")), bytes);
    card.ToolBtnNext->click();
    QCOMPARE(card.assetKey(), QStringLiteral("ZC3"));
}

QTEST_MAIN(TestAssetCard)
#include "tst_assetcard.moc"
