// The asset card against a real server.
#include <QtTest>

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QToolButton>

#include "amountedit.h"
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
#include "depreciationtab.h"

#include <QImage>
#include <QPushButton>

// Qt Test suite that drives the asset card widget through its buttons, combos and line edits, then
// checks both what the card shows and what the server's tables hold. Each private slot is one test
// function; the _data slots feed rows to the matching test.
class TestAssetCard : public QObject
{
    Q_OBJECT

private slots:
    // Runs before every test function, so each test starts with its own fixture, a clerk login,
    // today pinned to 2026-12-12 and no registered picker answers.
    void init();
    void cleanup();

    // A new card on an empty register gets the first key of the day, ZCXX + 20261212 + 001. The
    // status and lending combos are preset, lending is locked, and the tabs stay disabled until a
    // first save.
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
    void modifyFollowsTheAssetState_data();
    void modifyFollowsTheAssetState();
    void malformedAmountIsRefused();
    void raceCardKeepsTheFirstSave_data();
    void raceCardKeepsTheFirstSave();
    void purchaseRequestIsCountedInsideTheSave();
    void importedPriceIsAnAmount();
    void scheduleShowsTenYears();

private:
    // Returns only the first result row, as a list of column values in the select's order.
    // QList::value gives an empty list when no row comes back, so a comparison fails rather than
    // crashing.
    QVariantList row(const QString &sql);
    // Rows the test starts from, written by the administrator.
    void setUp(const QString &sql);
    void fillRequired(TfrmGDZCDengJi &card);
    // Created in init and released in cleanup. The tests read its prompt recorder (messages,
    // texts, fileAnswers) to see what the card told the user.
    std::unique_ptr<ClientFixture> m_fixture;
};

void TestAssetCard::init()
{
    m_fixture = std::make_unique<ClientFixture>();
    QVERIFY(m_fixture->start());
    // A clerk with the card's right and the register query's only.
    m_fixture->logInAsClerk({6, 22});
    // Fixing the date makes the generated key ZCXX20261212001 and the preset start date 2026-12-12
    // predictable.
    environment::setToday([] { return QDate(2026, 12, 12); });
    // Picker answers registered by one test would otherwise still be answering in the next one, so
    // they are cleared in both init and cleanup.
    pickers::clear();
}

void TestAssetCard::cleanup()
{
    pickers::clear();
    m_fixture.reset();
}

void TestAssetCard::setUp(const QString &sql)
{
    // Opens a fresh account-set connection for each statement. The rows therefore come from
    // outside any card under test.
    m_fixture->server.connectToAccountSet()->exec(QStringLiteral("DataSetProvider1"), sql);
}

QVariantList TestAssetCard::row(const QString &sql)
{
    auto client = m_fixture->server.connectToAccountSet();
    const ResultSet result = client->open(QStringLiteral("DataSetProvider1"), sql);
    return result.rows.value(0);
}

void TestAssetCard::fillRequired(TfrmGDZCDengJi &card)
{
    // Only the custodian is filled, because start() in NewDocument mode already puts the generated
    // key into EditCode. The apostrophe and the Chinese character check that quoting and Unicode
    // survive the round trip to the database.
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
    // The log remark carries the generated key, so the key is reserved at the moment the card
    // opens, before any save.
    QCOMPARE(loginValues().LogRemark, QStringLiteral("新增固定资产ZCXX20261212001"));
}

void TestAssetCard::cancelledNumberStaysUsed()
{
    TfrmGDZCDengJi card;
    card.start(Tfrmpattern_GDZC_Add::Opening::NewDocument);
    // Cancelling a never-saved card leaves EditMode at -1. The next New still moves on to 002, so
    // a cancelled number is not handed out again.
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

    // QVERIFY2 prints the last prompt text if the save was refused, which makes a failure
    // readable.
    QVERIFY2(m_fixture->prompt.messages.isEmpty(), qPrintable(m_fixture->prompt.lastText()));
    QVERIFY(!card.ToolBtnSave->isEnabled());
    QVERIFY(card.Tabs->isEnabled());
    QCOMPARE(card.statusText(1), QStringLiteral("制单人:clerk"));
    QVERIFY(card.statusText(2).startsWith(QStringLiteral("制单日期:2")));
    const QVariantList stored = row(QStringLiteral("select N_ID, N_M_ID, N_SB_ID, F_PRICE, I_SY_YEAR, I_BAOX_MONTH, F_JCHAN, "
                                                   "N_STATE, N_JIECHU, N_CHULI_STATE, N_BAOGUANYUN, N_REMARK, D_S_QIYONG, "
                                                   "N_REG_NAME, N_REG_ID_FK from T_ENTERPRISE"));
    QCOMPARE(stored.value(0).toString(), QStringLiteral("ZCXX20261212001"));
    QCOMPARE(stored.value(1).toString(), QStringLiteral("ZCXX20261212001"));
    // Empty text columns come back as a single space, not as NULL or an empty string;
    // N_CHULI_STATE below does the same.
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
    // The registrant column takes the logged-in user's name, the same name shown as 制单人 in the
    // status bar.
    QCOMPARE(stored.value(13).toString(), QStringLiteral("clerk"));

    // Modify, and the update statement keeps every column.
    card.ToolBtnMod->click();
    // After Modify, the price and the asset code change. The custodian, which is left alone, must
    // still be in the row after this second save.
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
    // A code of two spaces counts as empty, so the check trims before testing. The custodian row
    // below works the same way with a single space.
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
    // Exactly one prompt is raised. The card stays in edit with Save enabled, and nothing reaches
    // T_ENTERPRISE.
    QCOMPARE(m_fixture->prompt.texts(), QStringList{message});
    QVERIFY(card.ToolBtnSave->isEnabled());
    QVERIFY(row(QStringLiteral("select count(*) from T_ENTERPRISE")).value(0).toInt() == 0);
}

void TestAssetCard::deletedSupplierIsMarked()
{
    setUp(QStringLiteral("insert into T_ZC_GONGYINGS (N_GYS_ID, N_GYS_NAME, N_STATE) values ('00000001', '联想', '已删除')"));
    setUp(QStringLiteral("insert into T_ENTERPRISE (N_ID, N_M_ID, N_TONGYSHANG, N_STATE, N_JIECHU) values ('ZC1', 'ZC1', '00000001', '使用中', '未借出')"));
    TfrmGDZCDengJi card;
    card.start(Tfrmpattern_GDZC_Add::Opening::Browse);
    // A supplier whose N_STATE is 已删除 is still shown, with "(已删除)" appended to its name.
    // supplierKey keeps the bare id, so saving writes 00000001 and not the display text.
    QCOMPARE(card.EditSupplier->text(), QStringLiteral("联想(已删除)"));
    QCOMPARE(card.supplierKey(), QStringLiteral("00000001"));
}

void TestAssetCard::cardInRepairKeepsItsState()
{
    setUp(QStringLiteral("insert into T_ENTERPRISE (N_ID, N_M_ID, N_BAOGUANYUN, N_STATE, N_JIECHU) "
                                                    "values ('ZC1', 'ZC1', '李四', '维修中', '未借出')"));
    setUp(QStringLiteral("insert into T_ENTERPRISE (N_ID, N_M_ID, N_STATE) values ('ZC2', 'ZC2', '已删除')"));
    TfrmGDZCDengJi card;
    card.start(Tfrmpattern_GDZC_Add::Opening::Browse);
    // ZC2 carries the state 已删除 and is left out of the browse set, so only ZC1 is shown.
    QCOMPARE(card.browseSet().recordCount(), 1); // deleted cards are not shown
    card.ToolBtnMod->click();
    // For a card in 维修中 the state combo is locked during Modify while the code stays editable. The
    // save then writes the new configuration but leaves the state as it was.
    QVERIFY(!card.ComboBoxState->isEnabled());
    QVERIFY(card.EditCode->isEnabled() && !card.EditCode->isReadOnly());
    card.EditPeiZhi->setText(QStringLiteral("new"));
    card.ToolBtnSave->click();
    QCOMPARE(row(QStringLiteral("select N_STATE, N_PEIZHIE from T_ENTERPRISE where N_ID = 'ZC1'")),
             QVariantList({QStringLiteral("维修中"), QStringLiteral("new")}));
}

void TestAssetCard::categoryListsCascade()
{
    // Rows with N_TYPE_F_ID 0 are top level (电子设备, 家具). 电脑 hangs under id 1, and 笔记本 hangs under
    // id 2.
    for (const char *type : {"('1', '1', '0', '电子设备')", "('2', '2', '1', '电脑')", "('3', '3', '2', '笔记本')",
                             "('4', '4', '0', '家具')"})
        setUp(QStringLiteral("insert into T_ZC_TYPE (N_TYPE_ID, N_TYPE_Z_ID, N_TYPE_F_ID, N_TYPE_CODE) values ") + QString::fromUtf8(type));
    TfrmGDZCDengJi card;
    card.start(Tfrmpattern_GDZC_Add::Opening::NewDocument);
    QCOMPARE(card.ComboBoxLB->count(), 2);
    // QComboBox::activated fires only on user interaction, so the test emits it after
    // setCurrentIndex to run the card's cascade handler.
    card.ComboBoxLB->setCurrentIndex(0);
    emit card.ComboBoxLB->activated(0);
    QCOMPARE(card.ComboBoxZL->count(), 1);
    QCOMPARE(card.ComboBoxZL->itemText(0), QStringLiteral("电脑"));
    emit card.ComboBoxZL->activated(0);
    QCOMPARE(card.ComboBoxXL->itemText(0), QStringLiteral("笔记本"));
    // Picking the second top-level type (家具), which has no children, must empty both lower combos
    // rather than leave 电脑 and 笔记本 behind.
    emit card.ComboBoxLB->activated(1);
    QCOMPARE(card.ComboBoxZL->count(), 0);
    QCOMPARE(card.ComboBoxXL->count(), 0);
}

void TestAssetCard::pickersFillTheFields()
{
    // Each picker is replaced by a lambda that returns the row a dialog would return, keyed by the
    // column names the card reads.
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
    // No fillRequired here, because the Contact picker already supplied the custodian. For the
    // supplier, the id 00000007 is stored and the name is only displayed.
    card.ToolBtnSave->click();
    QCOMPARE(row(QStringLiteral("select N_BUMEN, N_BAOGUANYUN, N_TONGYSHANG from T_ENTERPRISE")),
             QVariantList({QStringLiteral("财务部"), QStringLiteral("王五"), QStringLiteral("00000007")}));
}

void TestAssetCard::histories()
{
    setUp(QStringLiteral("insert into T_ENTERPRISE (N_ID, N_M_ID, N_STATE) values ('ZC1', 'ZC1', '使用中')"));
    setUp(QStringLiteral("insert into T_ZC_BY (N_BY_ID, N_ZC_ID, N_BY_FZ_REN) values ('B1', 'ZC1', '赵六')"));
    setUp(QStringLiteral("insert into T_ZC_JC (N_JC_ID, N_ZC_ID, N_JG_REN) values ('ZCJC00000001', 'ZC1', '钱七')"));
    // This row belongs to ZC9, so the lending grid must filter by the shown asset and count 1, not
    // 2.
    setUp(QStringLiteral("insert into T_ZC_JC (N_JC_ID, N_ZC_ID, N_JG_REN) values ('ZCJC00000002', 'ZC9', '别人')"));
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
        setUp(QStringLiteral("insert into T_ENTERPRISE (N_ID, N_M_ID, N_STATE) values ('%1', '%1', '使用中')")
                                             .arg(QString::fromLatin1(key)));
    // A real JPEG is written and read back so the stored I_IMG can be compared byte for byte.
    // QTemporaryDir deletes the file when the test ends.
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
    // The recorded answer is returned in place of a file dialog when the upload button asks for a
    // file.
    m_fixture->prompt.fileAnswers = {file};
    card.picture()->findChild<QPushButton *>(QStringLiteral("BtnUpload"))->click();
    // The upload refreshes the data, yet the card must stay on ZC2, and Next must still go to ZC3
    // rather than restart from the first record.
    QCOMPARE(card.assetKey(), QStringLiteral("ZC2"));
    QCOMPARE(card.browseSet().bytes(QStringLiteral("I_IMG")), bytes);
    card.ToolBtnNext->click();
    QCOMPARE(card.assetKey(), QStringLiteral("ZC3"));
}

void TestAssetCard::modifyFollowsTheAssetState_data()
{
    QTest::addColumn<QString>("shownState");
    QTest::addColumn<QString>("shownLending");
    // Empty means the other connection leaves the column unchanged. The same holds for
    // lendingMeanwhile.
    QTest::addColumn<QString>("stateMeanwhile"); // set by another workstation before the save; empty: unchanged
    QTest::addColumn<QString>("lendingMeanwhile");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("storedState");
    QTest::addColumn<QString>("storedLending");
    QTest::addColumn<QString>("storedConfig");

    const QString stale = QStringLiteral("该资产的状态已被其他用户改变，请刷新后重试！");
    // Worked row: the card shows 未使用/未借出, so the state combo is editable and is set to 使用中.
    // Nothing changes meanwhile, so the save writes 使用中 and "new" with no prompt.
    QTest::newRow("available: the chosen state") << "未使用" << "未借出" << "" << "" << "" << "使用中" << "未借出" << "new";
    QTest::newRow("lent meanwhile") << "使用中" << "未借出" << "" << "已借出" << stale << "使用中" << "已借出" << "old";
    QTest::newRow("in repair meanwhile") << "使用中" << "未借出" << "维修中" << "" << stale << "维修中" << "未借出" << "old";
    QTest::newRow("deleted meanwhile") << "未使用" << "未借出" << "已删除" << "" << stale << "已删除" << "未借出" << "old";
    QTest::newRow("lent: lending never written") << "使用中" << "已借出" << "" << "" << "" << "使用中" << "已借出" << "new";
    QTest::newRow("in repair: state kept") << "维修中" << "未借出" << "" << "" << "" << "维修中" << "未借出" << "new";
    QTest::newRow("repair ended meanwhile") << "维修中" << "未借出" << "未使用" << "" << stale << "未使用" << "未借出" << "old";
    // A lent card never writes the lending column, so a return recorded meanwhile is not a
    // conflict. The save goes through and keeps 未借出.
    QTest::newRow("returned meanwhile") << "使用中" << "已借出" << "" << "未借出" << "" << "使用中" << "未借出" << "new";
}

void TestAssetCard::modifyFollowsTheAssetState()
{
    QFETCH(QString, shownState);
    QFETCH(QString, shownLending);
    QFETCH(QString, stateMeanwhile);
    QFETCH(QString, lendingMeanwhile);
    QFETCH(QString, message);
    QFETCH(QString, storedState);
    QFETCH(QString, storedLending);
    QFETCH(QString, storedConfig);
    setUp(QStringLiteral("insert into T_ENTERPRISE (N_ID, N_M_ID, N_BAOGUANYUN, N_PEIZHIE, N_STATE, N_JIECHU) "
                                                    "values ('ZC1', 'ZC1', '李四', 'old', '%1', '%2')").arg(shownState, shownLending));
    TfrmGDZCDengJi card;
    card.start(Tfrmpattern_GDZC_Add::Opening::Browse);
    card.ToolBtnMod->click();
    // The state combo is editable only when the shown state is not 维修中 and the shown lending is
    // 未借出.
    QCOMPARE(card.ComboBoxState->isEnabled(), shownState != u"维修中" && shownLending == u"未借出");
    if (card.ComboBoxState->isEnabled())
        card.ComboBoxState->setCurrentText(QStringLiteral("使用中"));
    card.EditPeiZhi->setText(QStringLiteral("new"));

    // A second connection changes the row between Modify and Save, standing in for another
    // workstation.
    auto other = m_fixture->server.connectToAccountSet();
    if (!stateMeanwhile.isEmpty())
        other->exec(QStringLiteral("DataSetProvider1"), QStringLiteral("update T_ENTERPRISE set N_STATE = '%1'").arg(stateMeanwhile));
    if (!lendingMeanwhile.isEmpty())
        other->exec(QStringLiteral("DataSetProvider1"), QStringLiteral("update T_ENTERPRISE set N_JIECHU = '%1'").arg(lendingMeanwhile));
    card.ToolBtnSave->click();

    QCOMPARE(m_fixture->prompt.texts(), message.isEmpty() ? QStringList() : QStringList{message});
    // Save stays enabled exactly when the save was refused, and the typed configuration is then
    // kept for a retry.
    QCOMPARE(card.ToolBtnSave->isEnabled(), !message.isEmpty()); // a refused save stays in edit
    if (!message.isEmpty())
        QCOMPARE(card.EditPeiZhi->text(), QStringLiteral("new"));
    // Every case ends with the table holding the expected state, lending and configuration. A
    // refused save writes none of its columns, so the configuration stays "old".
    QCOMPARE(row(QStringLiteral("select N_STATE, N_JIECHU, N_PEIZHIE from T_ENTERPRISE")),
             QVariantList({storedState, storedLending, storedConfig}));
}

void TestAssetCard::raceCardKeepsTheFirstSave_data()
{
    QTest::addColumn<bool>("schedule"); // the late workstation rebuilds the schedule, else modifies the card
    QTest::newRow("card modified after a modify") << false;
    QTest::newRow("schedule rebuilt after a modify") << true;
}

// Two workstations show one card; the first changes 资产配置 and its price
// and saves. The second, still showing the card as it was, saves another
// change (or rebuilds the schedule from the old price): refused, nothing
// of it written, the first's change kept.
void TestAssetCard::raceCardKeepsTheFirstSave()
{
    QFETCH(bool, schedule);
    // Price 1000 is the old value that the late card still shows. The first workstation changes it
    // to 2000 before the late one saves.
    setUp(QStringLiteral("insert into T_ENTERPRISE (N_ID, N_M_ID, N_BAOGUANYUN, N_PEIZHIE, N_TX_NUM, F_PRICE, N_STATE, N_JIECHU) "
                         "values ('ZC1', 'ZC1', '李四', 'old', 'B-old', 1000, '使用中', '未借出')"));
    const QString changed = QStringLiteral("该资料已被其他用户修改，请刷新后重试！");
    TfrmGDZCDengJi late;
    QVERIFY(late.start(Tfrmpattern_GDZC_Add::Opening::Browse, QStringLiteral("N_ID"), QStringLiteral("ZC1")));
    // In the card case, the late workstation is already in edit with a changed barcode before the
    // first one saves.
    if (!schedule) {
        late.ToolBtnMod->click();
        late.EditTiaoXingMa->setText(QStringLiteral("B-late"));
    }
    {
        // The first card lives only inside this block, so its save is complete and the card
        // destroyed before the late workstation acts.
        TfrmGDZCDengJi first;
        QVERIFY(first.start(Tfrmpattern_GDZC_Add::Opening::Browse, QStringLiteral("N_ID"), QStringLiteral("ZC1")));
        first.ToolBtnMod->click();
        first.EditPeiZhi->setText(QStringLiteral("new"));
        first.EditPrice->setText(QStringLiteral("2000"));
        first.ToolBtnSave->click();
    }
    QVERIFY2(m_fixture->prompt.messages.isEmpty(), qPrintable(m_fixture->prompt.lastText()));

    if (schedule) {
        auto *tab = late.findChild<DepreciationTab *>();
        QVERIFY(tab);
        // The schedule is asked for with straight-line depreciation over 5 years and 1 month,
        // computed from the price the late card still shows.
        tab->findChild<QComboBox *>(QStringLiteral("ComboBoxZJType"))->setCurrentText(QStringLiteral("平均年限法"));
        tab->findChild<QLineEdit *>(QStringLiteral("EditSYYear"))->setText(QStringLiteral("5"));
        tab->findChild<QLineEdit *>(QStringLiteral("EditSYMonth"))->setText(QStringLiteral("1"));
        tab->findChild<QPushButton *>(QStringLiteral("BtnSave"))->click();
    } else {
        late.ToolBtnSave->click();
    }
    QCOMPARE(m_fixture->prompt.texts(), QStringList{changed});
    // The first save's configuration and price 2000 stand. The late barcode B-late is not written,
    // N_ZJ_TYPE is still 不计提折旧, and no T_ZC_ZHEJIOU rows were created.
    QCOMPARE(row(QStringLiteral("select N_PEIZHIE, N_TX_NUM, F_PRICE, N_ZJ_TYPE from T_ENTERPRISE")),
             QVariantList({QStringLiteral("new"), QStringLiteral("B-old"), 2000.0, QStringLiteral("不计提折旧")}));
    QCOMPARE(row(QStringLiteral("select count(*) from T_ZC_ZHEJIOU")).value(0).toInt(), 0);
    if (schedule) {
        // The card shows what the first workstation saved; the tab keeps
        // what was typed, and a second "保存" builds it over the new price.
        QCOMPARE(late.EditPeiZhi->text(), QStringLiteral("new"));
        auto *tab = late.findChild<DepreciationTab *>();
        QCOMPARE(tab->findChild<QComboBox *>(QStringLiteral("ComboBoxZJType"))->currentText(), QStringLiteral("平均年限法"));
        QCOMPARE(tab->findChild<QLineEdit *>(QStringLiteral("EditSYYear"))->text(), QStringLiteral("5"));
        // After the refusal the late card has reloaded, so this second save succeeds. It writes
        // 平均年限法 while keeping "new" and 2000.
        tab->findChild<QPushButton *>(QStringLiteral("BtnSave"))->click();
        QCOMPARE(m_fixture->prompt.texts(), QStringList{changed});
        QCOMPARE(row(QStringLiteral("select N_PEIZHIE, F_PRICE, N_ZJ_TYPE from T_ENTERPRISE")),
                 QVariantList({QStringLiteral("new"), 2000.0, QStringLiteral("平均年限法")}));
    } else {
        // The refused card stays in edit with B-late still typed. Cancel reloads the row and shows
        // the first workstation's "new" together with the stored B-old.
        QVERIFY(late.ToolBtnSave->isEnabled());
        QCOMPARE(late.EditTiaoXingMa->text(), QStringLiteral("B-late"));
        late.ToolBtnCancel->click();
        QCOMPARE(late.EditPeiZhi->text(), QStringLiteral("new"));
        QCOMPARE(late.EditTiaoXingMa->text(), QStringLiteral("B-old"));
    }
}

void TestAssetCard::malformedAmountIsRefused()
{
    TfrmGDZCDengJi card;
    card.start(Tfrmpattern_GDZC_Add::Opening::NewDocument);
    fillRequired(card);
    card.EditPrice->clear();
    // Keys typed one by one: 1 . 2 are accepted, the second "." is dropped, 3 is accepted and x is
    // dropped, which leaves 1.23.
    QTest::keyClicks(card.EditPrice, QStringLiteral("1.2.3x"));
    QCOMPARE(card.EditPrice->text(), QStringLiteral("1.23")); // the second "." and the letter never get in
    // Pasted text is cleaned; what cannot be cleaned stays and is refused.
    card.EditPrice->clear();
    // insert() puts raw text in. Emitting textEdited then runs the cleanup as a paste would: the
    // ¥, the grouping comma and 元 are removed, giving 1234.50.
    card.EditPrice->insert(QStringLiteral("¥1,234.50元"));
    emit card.EditPrice->textEdited(card.EditPrice->text());
    QCOMPARE(card.EditPrice->text(), QStringLiteral("1234.50"));
    // setText skips the cleanup, so "12,3.4.5" reaches the save-time check, which refuses it with
    // one prompt and writes nothing.
    card.EditPrice->setText(QStringLiteral("12,3.4.5"));
    card.ToolBtnSave->click();
    QCOMPARE(m_fixture->prompt.texts(), QStringList{QStringLiteral("“购买价格”不是正确的金额，请只输入数字和一个小数点！")});
    QVERIFY(card.ToolBtnSave->isEnabled());
    QCOMPARE(row(QStringLiteral("select count(*) from T_ENTERPRISE")).value(0).toInt(), 0);

    card.EditPrice->setText(QStringLiteral("1234.50"));
    card.ToolBtnSave->click();
    // The SQLite typeof function shows the price is stored as a real number, not as the text
    // "1234.50".
    const QVariantList stored = row(QStringLiteral("select F_PRICE, typeof(F_PRICE) from T_ENTERPRISE"));
    QCOMPARE(stored, QVariantList({1234.5, QStringLiteral("real")}));
}

void TestAssetCard::purchaseRequestIsCountedInsideTheSave()
{
    // The request is approved and covers a single asset, I_SG_NUM 1.
    setUp(QStringLiteral("insert into T_ZC_SG (N_SG_ID, N_SG_M_ID, N_SG_STATE, I_SG_NUM, F_DANJ) "
                                                    "values ('SG1', 'SG1', '已批准', 1, 99.5)"));
    pickers::add(pickers::PurchaseRequest, [](QWidget *) {
        return std::optional<QVariantMap>({{"N_SG_ID", "SG1"}, {"F_DANJ", "99.5"}});
    });
    TfrmGDZCDengJi first;
    first.start(Tfrmpattern_GDZC_Add::Opening::NewDocument);
    fillRequired(first);
    first.ToolBtnIn->click();
    // Another workstation registers the request's one asset meanwhile.
    m_fixture->server.connectToAccountSet()->exec(
        QStringLiteral("DataSetProvider1"),
        QStringLiteral("insert into T_ENTERPRISE (N_ID, N_M_ID, N_SG_ID, N_STATE) values ('ZC9', 'ZC9', 'SG1', '使用中')"));
    // The request's count is checked during the save and not at import. The asset registered
    // meanwhile uses up the one unit, so this save is refused, and only ZC9 is in the table.
    first.ToolBtnSave->click();
    QCOMPARE(m_fixture->prompt.texts(), QStringList{QStringLiteral("该单据已被其他用户修改或处理，请刷新后重试！")});
    QVERIFY(first.ToolBtnSave->isEnabled());
    QCOMPARE(row(QStringLiteral("select count(*) from T_ENTERPRISE")).value(0).toInt(), 1);
}

void TestAssetCard::importedPriceIsAnAmount()
{
    pickers::add(pickers::PurchaseRequest, [](QWidget *) {
        // F_DANJ arrives as a double. QString::number with default arguments would render it as
        // 1e+06.
        return std::optional<QVariantMap>({{"N_SG_ID", ""}, {"F_DANJ", 1000000.0}});
    });
    TfrmGDZCDengJi card;
    card.start(Tfrmpattern_GDZC_Add::Opening::NewDocument);
    card.ToolBtnIn->click();
    QCOMPARE(card.EditPrice->text(), QStringLiteral("1000000")); // never "1e+06", which saving would refuse
    QVERIFY(card.EditPrice->isValid());
}

void TestAssetCard::scheduleShowsTenYears()
{
    TfrmGDZCDengJi card;
    // The card must be shown and the tab made current so that layout gives the grid its real
    // height. processEvents lets that layout run before the grid is measured.
    card.show();
    auto *tab = card.findChild<DepreciationTab *>();
    card.findChild<QTabWidget *>()->setCurrentWidget(tab);
    QCoreApplication::processEvents();
    // The grid must have room for at least ScheduleRows rows without scrolling. The failure
    // message prints the capacity it actually got.
    QVERIFY2(tab->findChild<DataGrid *>()->visibleRowCapacity() >= DepreciationTab::ScheduleRows,
             qPrintable(QString::number(tab->findChild<DataGrid *>()->visibleRowCapacity())));
}

// QTEST_MAIN builds the application object and runs every private slot. The moc include is needed
// because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestAssetCard)
#include "tst_assetcard.moc"
