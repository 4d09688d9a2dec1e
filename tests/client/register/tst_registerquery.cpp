// The register query and the asset picker against a real server.
#include <QtTest>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QLineEdit>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>

#include "clientfixture.h"
#include "datagrid.h"
#include "datebox.h"
#include "environment.h"
#include "pickeredit.h"
#include "pickers.h"
#include "sqlroutines.h"
#include "tfrmdatamodule.h"
#include "tfrmgdzcdengji.h"
#include "tfrmgdzcdengji_qry.h"
#include "tfrmselect_asset.h"

// init gives every test function and every data row its own server, admin login, fixed today and
// cleared pickers; cleanup clears the pickers again and stops the server.
class TestRegisterQuery : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void filtersLieWithinTheWindow();
    void pickerModes_data();
    void pickerModes();
    void allAssetsPickerKeepsItsModeOnEveryQuery();
    void pickerReturnsTheWholeRow();
    void queryFiltersAndFooter_data();
    void queryFiltersAndFooter();
    void billOpensTheCardOfTheChosenRow();
    void billOnAnAssetOutOfService_data();
    void billOnAnAssetOutOfService();

private:
    // Defaults give an asset that is not lent out, has no department, has price 0 and uses a fixed
    // start date; the category is always the same.
    void addAsset(const QString &key, const QString &code, const QString &state, const QString &lending = QStringLiteral("未借出"),
                  const QString &department = {}, double price = 0, const QString &started = QStringLiteral("2026-12-01"));
    static QStringList keys(ClientDataSet &dataSet);
    std::unique_ptr<ClientFixture> m_fixture;
};

void TestRegisterQuery::init()
{
    m_fixture = std::make_unique<ClientFixture>();
    QVERIFY(m_fixture->start());
    m_fixture->logInAsAdmin();
    // Today is fixed, so the query's opening date range is the same on every run; only ZC3's
    // earlier start date falls outside it.
    environment::setToday([] { return QDate(2026, 12, 12); });
    // Called in both init and cleanup, so no test sees what an earlier test left in pickers.
    pickers::clear();
}

void TestRegisterQuery::cleanup()
{
    pickers::clear();
    m_fixture.reset();
}

void TestRegisterQuery::addAsset(const QString &key, const QString &code, const QString &state, const QString &lending,
                                 const QString &department, double price, const QString &started)
{
    // Code and department go through sqlEscape because some tests use a quote in them; price is
    // inserted unquoted as a number.
    ExecSql(dataModule().ADOQryComm,
            QStringLiteral("insert into T_ENTERPRISE (N_ID, N_M_ID, N_STATE, N_JIECHU, N_BUMEN, F_PRICE, D_S_QIYONG, N_LB_ID) "
                           "values ('%1', '%2', '%3', '%4', '%5', %6, '%7', '电子设备')")
                .arg(key, sqlEscape(code), state, lending, sqlEscape(department))
                .arg(price)
                .arg(started));
}

// Walks the data set from first to eof and collects N_ID in row order, leaving the cursor at the
// end.
QStringList TestRegisterQuery::keys(ClientDataSet &dataSet)
{
    QStringList found;
    for (dataSet.first(); !dataSet.eof(); dataSet.next())
        found << dataSet.text(QStringLiteral("N_ID"));
    return found;
}

void TestRegisterQuery::pickerModes_data()
{
    QTest::addColumn<QString>("state");
    QTest::addColumn<QString>("lending");
    QTest::addColumn<bool>("offeredToDocuments");
    // Nine states times two lending values give 18 rows.
    const QStringList states = {"未使用", "使用中", "变更中", "清理中", "清理完成", "维修中", "保养中", "检修中", "已删除"};
    for (const QString &state : states) {
        for (const QString &lending : {QStringLiteral("未借出"), QStringLiteral("已借出")}) {
            // Only unused or in-use assets that are not lent out are offered to document screens,
            // which is 4 of the 18 rows.
            const bool available = (state == u"未使用" || state == u"使用中") && lending == u"未借出";
            QTest::addRow("%s/%s", qPrintable(state), qPrintable(lending)) << state << lending << available;
        }
    }
}

void TestRegisterQuery::pickerModes()
{
    QFETCH(QString, state);
    QFETCH(QString, lending);
    QFETCH(bool, offeredToDocuments);
    addAsset(QStringLiteral("ZC1"), QStringLiteral("A1"), state, lending);
    // AvailableOnly filters by state and lending; AllAssets, used for queries, must list the asset
    // whatever its state.
    Tfrmselect_Asset forDocuments(Tfrmselect_Asset::Mode::AvailableOnly);
    QCOMPARE(forDocuments.result().recordCount(), offeredToDocuments ? 1 : 0);
    Tfrmselect_Asset forQueries(Tfrmselect_Asset::Mode::AllAssets);
    QCOMPARE(forQueries.result().recordCount(), 1);
    // The toolbar looks as the document screens' do: an icon over each caption.
    auto *toolBar = forQueries.findChild<QToolBar *>();
    QVERIFY(toolBar);
    QCOMPARE(toolBar->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
    // Every toolbar action must have an icon.
    for (QAction *action : toolBar->actions())
        QVERIFY2(!action->icon().isNull(), qPrintable(action->text()));
}

void TestRegisterQuery::allAssetsPickerKeepsItsModeOnEveryQuery()
{
    addAsset(QStringLiteral("ZC1"), QStringLiteral("A1"), QStringLiteral("使用中"), QStringLiteral("未借出"), QStringLiteral("财务部"));
    addAsset(QStringLiteral("ZC2"), QStringLiteral("A2"), QStringLiteral("维修中"), QStringLiteral("未借出"), QStringLiteral("财务部"));
    // A department containing a quote checks that the filter escapes it.
    addAsset(QStringLiteral("ZC3"), QStringLiteral("A3"), QStringLiteral("清理完成"), QStringLiteral("未借出"), QStringLiteral("O'Neil部"));
    Tfrmselect_Asset picker(Tfrmselect_Asset::Mode::AllAssets);
    QCOMPARE(keys(picker.result()), QStringList({"ZC1", "ZC2", "ZC3"}));
    picker.EditBM->setText(QStringLiteral("财务部"));
    picker.query();
    QCOMPARE(keys(picker.result()), QStringList({"ZC1", "ZC2"}));
    // After clearing and querying again, the mode still applies, so the disposed ZC3 is listed
    // once more.
    picker.clearFilters();
    picker.query();
    QCOMPARE(keys(picker.result()), QStringList({"ZC1", "ZC2", "ZC3"}));
    picker.EditBM->setText(QStringLiteral("O'Neil部")); // exact match, quote and all
    picker.query();
    QCOMPARE(keys(picker.result()), QStringList({"ZC3"}));
}

void TestRegisterQuery::pickerReturnsTheWholeRow()
{
    // The supplier's state is deleted while the asset is in use, so the returned N_STATE shows
    // which table's column wins.
    ExecSql(dataModule().ADOQryComm, QStringLiteral("insert into T_ZC_GONGYINGS (N_GYS_ID, N_GYS_NAME, N_STATE) values ('G1', '联想', '已删除')"));
    addAsset(QStringLiteral("ZC1"), QStringLiteral("A1"), QStringLiteral("使用中"));
    // Links the only asset to supplier G1.
    ExecSql(dataModule().ADOQryComm, QStringLiteral("update T_ENTERPRISE set N_TONGYSHANG = 'G1'"));
    Tfrmselect_Asset picker(Tfrmselect_Asset::Mode::AvailableOnly);
    // With a single row, chosenRow returns that row with the supplier's columns joined in.
    const QVariantMap row = picker.chosenRow();
    QCOMPARE(row.value(QStringLiteral("N_ID")).toString(), QStringLiteral("ZC1"));
    QCOMPARE(row.value(QStringLiteral("N_GYS_NAME")).toString(), QStringLiteral("联想"));
    QCOMPARE(row.value(QStringLiteral("N_LB_ID")).toString(), QStringLiteral("电子设备"));
    // Where both tables have a column, the asset's own value is the one returned.
    QCOMPARE(row.value(QStringLiteral("N_STATE")).toString(), QStringLiteral("使用中"));
}

void TestRegisterQuery::queryFiltersAndFooter_data()
{
    QTest::addColumn<bool>("clearDates");
    QTest::addColumn<QString>("department");
    QTest::addColumn<QString>("barcode");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QString>("sum");
    // The rows started this month are ZC1 at 1000, ZC2 at 2000.5 and ZC4 at 600, which sum to
    // 3,600.50; without dates ZC3's 100 is added, giving 3,700.50.
    QTest::newRow("this month") << false << "" << "" << QStringList({"ZC1", "ZC2", "ZC4"}) << "3,600.50";
    QTest::newRow("every date") << true << "" << "" << QStringList({"ZC1", "ZC2", "ZC3", "ZC4"}) << "3,700.50";
    // Matches part of a name: the departments of ZC1 and ZC3 both contain the character, giving
    // 1000 + 100 = 1,100.00.
    QTest::newRow("part of a department") << true << "务" << "" << QStringList({"ZC1", "ZC3"}) << "1,100.00";
    QTest::newRow("quote in a filter") << true << "O'" << "" << QStringList({"ZC2"}) << "2,000.50";
    // The barcode filter must match the stored X'1 with its quote.
    QTest::newRow("bar code") << true << "" << "X'1" << QStringList({"ZC4"}) << "600.00";
    // An empty result still shows a sum of 0.00 in the footer.
    QTest::newRow("nothing found") << true << "无此部门" << "" << QStringList() << "0.00";
    // Cards keep their department by name; a department finds those below it too.
    QTest::newRow("a department and those below") << true << "行政中心" << "" << QStringList({"ZC1", "ZC3", "ZC4"}) << "1,700.00";
    QTest::newRow("a department in the middle") << true << "财务部" << "" << QStringList({"ZC1", "ZC3"}) << "1,100.00";
}

void TestRegisterQuery::queryFiltersAndFooter()
{
    QFETCH(bool, clearDates);
    QFETCH(QString, department);
    QFETCH(QString, barcode);
    QFETCH(QStringList, expected);
    QFETCH(QString, sum);
    addAsset(QStringLiteral("ZC1"), QStringLiteral("A1"), QStringLiteral("使用中"), QStringLiteral("未借出"), QStringLiteral("财务部"), 1000);
    addAsset(QStringLiteral("ZC2"), QStringLiteral("A2"), QStringLiteral("维修中"), QStringLiteral("已借出"), QStringLiteral("O'Neil组"), 2000.5,
             QStringLiteral("2026-12-12"));
    addAsset(QStringLiteral("ZC3"), QStringLiteral("A3"), QStringLiteral("清理完成"), QStringLiteral("未借出"), QStringLiteral("总务科"), 100,
             QStringLiteral("2026-11-30"));
    addAsset(QStringLiteral("ZC4"), QStringLiteral("A4"), QStringLiteral("已删除"), QStringLiteral("未借出"), QStringLiteral("仓库"), 600);
    // The doubled quote stores the value X'1.
    ExecSql(dataModule().ADOQryComm, QStringLiteral("update T_ENTERPRISE set N_TX_NUM = 'X''1' where N_ID = 'ZC4'"));
    // Department tree: each PARENTCODE names the parent's BMCODE, and the top-level one has parent
    // BM.
    ExecSql(dataModule().ADOQryComm, QStringLiteral("insert into JCGL_BMWH (BMCODE, BMMC, PARENTCODE) values "
                                                    "('BM00000001', '行政中心', 'BM'), ('BM00000002', '财务部', 'BM00000001'), "
                                                    "('BM00000003', '总务科', 'BM00000002'), ('BM00000004', '仓库', 'BM00000001')"));

    TfrmGDZCDengJi_Qry query;
    query.start();
    // Without clearing, the opening date range applies.
    if (clearDates)
        query.ToolBtnClear->click();
    query.EditBuMen->setText(department);
    query.EditTiaoXingMa->setText(barcode);
    query.ToolBtnQry->click();
    QCOMPARE(keys(*query.ADOQryTotal), expected);
    QCOMPARE(query.DBGridTotal->footerText(0), QStringLiteral(" 合计："));
    // Finds the F_PRICE column by its field, so the check does not depend on column order; its
    // footer shows the sum with thousands separators and two decimals.
    const int price = int(std::find_if(query.DBGridTotal->columns().cbegin(), query.DBGridTotal->columns().cend(),
                                       [](const GridColumn &c) { return c.field == u"F_PRICE"; })
                          - query.DBGridTotal->columns().cbegin());
    QCOMPARE(query.DBGridTotal->footerText(price), sum);
}

void TestRegisterQuery::billOpensTheCardOfTheChosenRow()
{
    // Two assets share one code: the card must open at the chosen one's key.
    addAsset(QStringLiteral("ZC1"), QStringLiteral("SAME"), QStringLiteral("使用中"), QStringLiteral("未借出"), QStringLiteral("一部"));
    addAsset(QStringLiteral("ZC2"), QStringLiteral("SAME"), QStringLiteral("使用中"), QStringLiteral("未借出"), QStringLiteral("二部"));
    TfrmGDZCDengJi_Qry query;
    query.start();
    // Makes ZC2 the current row, whose code is shared with ZC1.
    QVERIFY(query.ADOQryTotal->locate(QStringLiteral("N_ID"), QStringLiteral("ZC2")));
    QString shownKey;
    QString shownDepartment;
    // The card opens modally; the timer runs inside its modal loop, records what it shows and
    // closes it.
    QTimer::singleShot(0, [&] {
        auto *card = qobject_cast<TfrmGDZCDengJi *>(QApplication::activeModalWidget());
        QVERIFY(card);
        shownKey = card->assetKey();
        shownDepartment = card->EditBuMen->text();
        card->close();
    });
    query.ToolBtnBill->click();
    QCOMPARE(shownKey, QStringLiteral("ZC2"));
    QCOMPARE(shownDepartment, QStringLiteral("二部"));
    // Opening the right card must show no message.
    QVERIFY(m_fixture->prompt.messages.isEmpty());
}

void TestRegisterQuery::billOnAnAssetOutOfService_data()
{
    QTest::addColumn<QString>("state");
    QTest::addColumn<bool>("viewed");   // its card opens, only to be looked at
    QTest::addColumn<QString>("message");
    QTest::newRow("disposed") << "清理完成" << true << "";
    QTest::newRow("deleted") << "已删除" << false << "该单据已不存在！";
}

void TestRegisterQuery::billOnAnAssetOutOfService()
{
    QFETCH(QString, state);
    QFETCH(bool, viewed);
    QFETCH(QString, message);
    addAsset(QStringLiteral("ZC1"), QStringLiteral("A1"), QStringLiteral("使用中"));
    // ZC1 gives the list another row, so the check depends on opening the row that is current.
    addAsset(QStringLiteral("ZC2"), QStringLiteral("A2"), state, QStringLiteral("未借出"), QStringLiteral("二部"));
    TfrmGDZCDengJi_Qry query;
    query.start();
    QVERIFY(query.ADOQryTotal->locate(QStringLiteral("N_ID"), QStringLiteral("ZC2")));
    bool cardOpened = false;
    QTimer::singleShot(0, [&] {
        auto *card = qobject_cast<TfrmGDZCDengJi *>(QApplication::activeModalWidget());
        // In the deleted row no card opens, so the timer does nothing and the recorded message is
        // checked afterwards.
        if (!card)
            return;
        cardOpened = true;
        QVERIFY(card->isViewing());
        QCOMPARE(card->assetKey(), QStringLiteral("ZC2"));
        QCOMPARE(card->EditBuMen->text(), QStringLiteral("二部"));
        QCOMPARE(card->ComboBoxState->currentText(), QStringLiteral("清理完成"));
        QCOMPARE(card->browseSet().recordCount(), 1); // that asset alone
        // Nothing to enter, change or delete; printing stays.
        for (QToolButton *button : {card->ToolBtnNew, card->ToolBtnMod, card->ToolBtnDel})
            QVERIFY2(!button->isVisible(), qPrintable(button->text()));
        QVERIFY(card->ToolBtnPrint->isEnabled());
        QVERIFY(card->EditBuMen->isReadOnly());
        // Every button on the tabs with an editing caption must be disabled.
        for (QAbstractButton *button : card->Tabs->findChildren<QAbstractButton *>()) {
            if (QStringList({"新增", "修改", "删除", "上传图片", "更改图片", "删除图片", "保存"}).contains(button->text()))
                QVERIFY2(!button->isEnabled(), qPrintable(button->text()));
        }
        card->close();
    });
    query.ToolBtnBill->click();
    QCOMPARE(cardOpened, viewed);
    // A disposed asset opens silently; a deleted one shows only the message and no card.
    QCOMPARE(m_fixture->prompt.texts(), message.isEmpty() ? QStringList() : QStringList{message});
}

// At the size the screen opens with, every filter and its caption lies
// inside the window, away from its edge, with its whole text.
void TestRegisterQuery::filtersLieWithinTheWindow()
{
    TfrmGDZCDengJi_Qry query;
    query.start();
    query.show();
    QVERIFY(QTest::qWaitForWindowExposed(&query));
    // The style's left layout margin is applied to both sides, horizontally only.
    const int margin = query.style()->pixelMetric(QStyle::PM_LayoutLeftMargin);
    const QRect inside = query.rect().adjusted(margin, 0, -margin, 0);
    int checked = 0;
    for (QWidget *widget : query.findChildren<QWidget *>()) {
        // Labels, line edits, combo boxes and push buttons are counted as filters or their
        // captions.
        const bool filter = qobject_cast<QLabel *>(widget) || qobject_cast<QLineEdit *>(widget)
                            || qobject_cast<QComboBox *>(widget) || qobject_cast<QPushButton *>(widget);
        // Skips hidden widgets, anything inside the grid, and the editors that combo boxes and
        // spin boxes contain.
        if (!filter || !widget->isVisible() || query.DBGridTotal->isAncestorOf(widget)
            || qobject_cast<QComboBox *>(widget->parentWidget()) || qobject_cast<QAbstractSpinBox *>(widget->parentWidget()))
            continue;
        // The widget's rectangle in window coordinates, which must lie within the inner area.
        const QRect placed(widget->mapTo(&query, QPoint(0, 0)), widget->size());
        const QString name = widget->objectName() + u' ' + (qobject_cast<QLabel *>(widget) ? qobject_cast<QLabel *>(widget)->text() : QString());
        QVERIFY2(inside.contains(placed), qPrintable(name));
        if (auto *label = qobject_cast<QLabel *>(widget))
            QVERIFY2(label->width() >= label->sizeHint().width(), qPrintable(name));
        ++checked;
    }
    QVERIFY(checked >= 16); // the date boxes, seven filters and their captions
}

QTEST_MAIN(TestRegisterQuery)
#include "tst_registerquery.moc"
