// The audit trail's screens against a real server: the 变动记录 of the
// asset card and of every document screen, and 审计记录 with its 校验.
#include <QtTest>

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QToolButton>

#include <memory>

#include "amountedit.h"
#include "auditchanges.h"
#include "auditrecord.h"
#include "auditscreens.h"
#include "clientdataset.h"
#include "clientfixture.h"
#include "datagrid.h"
#include "environment.h"
#include "help.h"
#include "helpwindow.h"
#include "pickeredit.h"
#include "printmenu.h"
#include "printtemplates.h"
#include "remoteclient.h"
#include "rowhistory.h"
#include "screenregistry.h"
#include "tfrmgdzc_clear_apply.h"
#include "tfrmgdzc_jianxiu.h"
#include "tfrmgdzcbaoyang.h"
#include "tfrmgdzcbiangengdji.h"
#include "tfrmgdzcdengji.h"
#include "tfrmgdzcguihuan.h"
#include "tfrmgdzcjiechu.h"
#include "tfrmgdzcpandian.h"
#include "tfrmgdzcshengoudji.h"
#include "tfrmgdzcweixiu.h"
#include "tfrmshenjijilu.h"

namespace {

// A document screen showing one stored document, with what the test drives.
struct ShownDocument
{
    // Owns the screen. The raw pointers below point into it, so they are valid only while this
    // unique_ptr holds the dialog. An empty ShownDocument has a null screen, and the caller's
    // QVERIFY treats that as failure to open.
    std::unique_ptr<QDialog> screen;
    QToolButton *newButton = nullptr;
    QToolButton *modify = nullptr;
    QToolButton *save = nullptr;
    RowHistory *history = nullptr;
    QWidget *field = nullptr; // the field the test changes
};

// Opens Screen in Browse mode on the row whose keyColumn equals key, then gathers its toolbar
// buttons, its history tab and the field picked by fieldOf. If start fails, it returns an empty
// ShownDocument. FieldOf is a generic lambda over the concrete screen, so each screen can hand
// back a field of its own widget type.
template<typename Screen, typename FieldOf>
ShownDocument browse(const QString &keyColumn, const QString &key, FieldOf fieldOf)
{
    auto screen = std::make_unique<Screen>();
    if (!screen->start(Tfrmpattern_GDZC_Add::Opening::Browse, keyColumn, key))
        return {};
    // Braced initializers run left to right. Moving screen inside this list would leave it null
    // before the later members read through it. So the slot starts as nullptr and takes ownership
    // on the next line, after every pointer has been read.
    ShownDocument shown{nullptr, screen->ToolBtnNew, screen->ToolBtnMod, screen->ToolBtnSave, screen->changes(),
                        fieldOf(*screen)};
    shown.screen = std::move(screen);
    return shown;
}

// Maps a screen's caption to its class, its key column and the field the test edits. Any name not
// matched falls through to the stock-take screen. Among the data rows, only 固定资产盘点 takes that
// path. That screen opens by key through openAt, not through start.
ShownDocument showDocument(const QString &name, const QString &key)
{
    if (name == u"资产申购登记")
        return browse<TfrmGDZCShenGouDJi>(QStringLiteral("N_SG_ID"), key, [](auto &s) { return s.MemoBZ; });
    if (name == u"资产变更申请")
        return browse<TfrmGDZCBianGengDJi>(QStringLiteral("N_ZYSQ_ID"), key, [](auto &s) { return s.LabeledEditNewBM; });
    if (name == u"资产清理申请")
        return browse<TfrmGdZc_clear_Apply>(QStringLiteral("N_BFSQ_ID"), key, [](auto &s) { return s.Memo2; });
    if (name == u"资产借出")
        return browse<TfrmGDZCJieChu>(QStringLiteral("N_JC_ID"), key, [](auto &s) { return s.EditAdd; });
    if (name == u"资产归还")
        return browse<TfrmGDZCGuiHuan>(QStringLiteral("N_JC_ID"), key, [](auto &s) { return s.MemoBeiZhu; });
    if (name == u"资产请修")
        return browse<TfrmGDZCWeiXiu>(QStringLiteral("N_SQXL_ID"), key, [](auto &s) { return s.EditCPCS; });
    if (name == u"资产保养")
        return browse<TfrmGDZCBaoYang>(QStringLiteral("N_BY_ID"), key, [](auto &s) { return s.MemoShuoMing; });
    if (name == u"资产检修")
        return browse<TfrmGdZc_JianXiu>(QStringLiteral("N_JX_ID"), key, [](auto &s) { return s.EditZRRen; });
    // Fallback for every name not listed above. Its history and toolbar are gathered the same way
    // as in browse.
    auto stockTake = std::make_unique<TFrmGDZCPanDian>();
    if (!stockTake->openAt(key))
        return {};
    ShownDocument shown{nullptr, stockTake->ToolBtnNew, stockTake->ToolBtnMod, stockTake->ToolBtnSave,
                        stockTake->changes(), stockTake->MemoBZ};
    shown.screen = std::move(stockTake);
    return shown;
}

// Sets the text through whichever editor type the field turns out to be. PickerEdit is tried
// first, so its own setText is the one called. A field of none of the three types is left as it
// is.
void typeInto(QWidget *field, const QString &text)
{
    if (auto *picker = qobject_cast<PickerEdit *>(field))
        picker->setText(text);
    else if (auto *line = qobject_cast<QLineEdit *>(field))
        line->setText(text);
    else if (auto *plain = qobject_cast<QPlainTextEdit *>(field))
        plain->setPlainText(text);
}

// A tab page sits inside the tab widget's internal stack, so its direct parent is not the
// QTabWidget. This walks up from page itself and returns the nearest QTabWidget, or nullptr if
// there is none.
QTabWidget *tabsHolding(QWidget *page)
{
    for (QWidget *widget = page; widget; widget = widget->parentWidget()) {
        if (auto *tabs = qobject_cast<QTabWidget *>(widget))
            return tabs;
    }
    return nullptr;
}

} // namespace

// Qt Test runs each private slot as a test. A slot named X_data supplies the rows for X, and init
// and cleanup wrap the tests so each one works on a fresh ClientFixture.
class TestAuditScreens : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void describedInCaptions_data();
    void describedInCaptions();
    void cardShowsItsChanges_data();
    void cardShowsItsChanges();
    void documentsShowTheirChanges_data();
    void documentsShowTheirChanges();
    void screenFilters_data();
    void screenFilters();
    void printAndHelpHaveTheirPages();
    void openingFromTheMenuIsLogged();
    void verifyTellsWhetherTheChainHolds_data();
    void verifyTellsWhetherTheChainHolds();

private:
    void exec(const QString &sql);
    static QStringList column(const DataGrid *grid, const QString &field);
    // Holds the server connection, the logins and the recorded prompts. It is created in init and
    // released in cleanup.
    std::unique_ptr<ClientFixture> m_fixture;
};

void TestAuditScreens::init()
{
    // A new fixture for each test. If start fails, the test stops here.
    m_fixture = std::make_unique<ClientFixture>();
    QVERIFY(m_fixture->start());
    // Pins "today" to the real current date. cardShowsItsChanges compares the history's AT column
    // against that same date.
    environment::setToday([] { return QDate::currentDate(); });
}

void TestAuditScreens::cleanup()
{
    // Destroying the fixture before the next init keeps one test's login and prompts out of the
    // next test.
    m_fixture.reset();
}

void TestAuditScreens::exec(const QString &sql)
{
    // Runs sql through a new account-set connection on DataSetProvider1. The tests expect rows
    // written this way to show up as admin's in the history, as in the "sql" row of
    // cardShowsItsChanges and the first USER of documentsShowTheirChanges.
    m_fixture->server.connectToAccountSet()->exec(QStringLiteral("DataSetProvider1"), sql);
}

// Reads one field from every row of the grid's dataset, as strings in row order. An empty dataset
// gives an empty list. The field index is looked up again for each row.
QStringList TestAuditScreens::column(const DataGrid *grid, const QString &field)
{
    QStringList values;
    ClientDataSet *rows = grid->dataSet();
    for (int row = 0; row < rows->recordCount(); ++row)
        values << rows->valueAt(row, rows->fieldIndex(field)).toString();
    return values;
}

// How a record's JSON reads: the cases where a wrong reading would mislead.
void TestAuditScreens::describedInCaptions_data()
{
    // Each row pairs a record kind and its changes JSON with the text describe must produce. The
    // parts of that text are joined by a full-width ；.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("changes");
    QTest::addColumn<QString>("text");
    // An amount reads with grouping and two decimals, so 50000 becomes 50,000.00 and 1 becomes
    // 1.00. A text column shows both values as they are. Each column gets its caption, such as
    // 购买价格 or 部门.
    QTest::newRow("amount and text updated")
        << "update" << R"({"F_PRICE": [50000, 1], "N_BUMEN": ["行政部", "财务部"]})"
        << "购买价格：50,000.00 → 1.00；部门：行政部 → 财务部";
    // An amount still gets amount formatting when it is stored as the string "1234.5", giving
    // 1,234.50. A null amount reads as 0.00, whereas a null text reads as （空）.
    QTest::newRow("an amount stored as text is still an amount")
        << "update" << R"({"F_PRICE": ["1234.5", null]})" << "购买价格：1,234.50 → 0.00";
    QTest::newRow("emptied text and the row version left out")
        << "update" << R"({"N_REMARK": ["旧", null], "I_VERSION": [3, 4]})" << "备注：旧 → （空）";
    // A null turned into "" or into 0 is expected to vanish from the text, leaving only the real
    // 部门 change.
    QTest::newRow("emptied or zeroed in another way is no change")
        << "update" << R"({"N_REMARK": [null, ""], "F_ZJ_PRICE": [null, 0], "N_BUMEN": ["行政部", "财务部"]})"
        << "部门：行政部 → 财务部";
    // N_REG_NAME comes first in the JSON but is expected last, after the change it accompanies.
    QTest::newRow("registrant after the change itself")
        << "update" << R"({"N_REG_NAME": ["admin", "clerk"], "N_ADD": ["一楼", "二楼"]})"
        << "位置：一楼 → 二楼；制单人：admin → clerk";
    // An insert carries single values, not pairs. The blank " " and the null are expected to be
    // left out, leaving only the filled-in columns.
    QTest::newRow("an insert names what it filled in")
        << "insert" << R"({"N_M_ID": "ZC1", "N_SB_ID": " ", "F_JCHAN": null, "I_BAOX_MONTH": 12})"
        << "保修期：12；资产编号：ZC1";
    QTest::newRow("a picture by its size") << "update" << R"({"I_IMG": [null, "<图片 1234 字节>"]})"
                                           << "资产图片：（空） → <图片 1234 字节>";
    // Lower-case column names must still find their captions, and i_version must still be dropped.
    QTest::newRow("columns named in lower case") << "update" << R"({"f_price": [50000, 1], "i_version": [1, 2]})"
                                                 << "购买价格：50,000.00 → 1.00";
    // A restore record has captions of its own for its JSON keys.
    QTest::newRow("a restore names its file") << "restore" << R"({"file": "old.bak", "backupRecords": 1})"
                                              << "备份中的审计记录：1；备份文件：old.bak";
    // Changes that are not JSON come back verbatim.
    QTest::newRow("an event's own text") << "restore" << "从备份恢复" << "从备份恢复";
}

void TestAuditScreens::describedInCaptions()
{
    QFETCH(QString, kind);
    QFETCH(QString, changes);
    QFETCH(QString, text);
    // Only kind and changes are set. These rows expect describe to depend on those two fields
    // alone.
    AuditRecord record;
    record.kind = kind;
    record.changes = changes;
    QCOMPARE(audit::describe(record), text);
}

void TestAuditScreens::cardShowsItsChanges_data()
{
    // how picks the path of the edit: through the card as clerk, as plain SQL, or as SQL inside
    // one transaction together with a lending insert. user and document are what the newest
    // history row must show.
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("document");
    QTest::newRow("through the card") << "card" << "clerk" << "";
    QTest::newRow("with SQL as admin") << "sql" << "admin" << "";
    // The lending inserted in the same commit is expected to appear as the related document of the
    // asset update.
    QTest::newRow("with a lending in the same commit") << "lending" << "admin" << "借出单 ZCJC00000012";
}

void TestAuditScreens::cardShowsItsChanges()
{
    QFETCH(QString, how);
    QFETCH(QString, user);
    QFETCH(QString, document);
    // ZC2 is a second asset, so that paging away from ZC1 reaches a card with its own shorter
    // history.
    exec(QStringLiteral("insert into T_ENTERPRISE (N_ID, N_M_ID, N_BUMEN, N_BAOGUANYUN, F_PRICE, N_STATE, N_JIECHU) "
                        "values ('ZC1', 'ZC1', '行政部', '张三', 50000, '使用中', '未借出')"));
    exec(QStringLiteral("insert into T_ENTERPRISE (N_ID, N_M_ID, N_BUMEN, N_BAOGUANYUN, F_PRICE, N_STATE, N_JIECHU) "
                        "values ('ZC2', 'ZC2', '行政部', '李四', 700, '使用中', '未借出')"));
    // The clerk login applies to every row. The sql and lending paths still write through exec's
    // connection, which is why they expect admin as the user.
    m_fixture->logInAsClerk({6});
    if (how == u"card") {
        TfrmGDZCDengJi card;
        QVERIFY(card.start(Tfrmpattern_GDZC_Add::Opening::Browse, QStringLiteral("N_ID"), QStringLiteral("ZC1")));
        // Mod must come before editing and Save after. The empty prompt list afterwards shows the
        // save raised no message.
        card.ToolBtnMod->click();
        card.EditPrice->setText(QStringLiteral("1"));
        card.EditBuMen->setText(QStringLiteral("财务部"));
        card.ToolBtnSave->click();
        QVERIFY2(m_fixture->prompt.messages.isEmpty(), qPrintable(m_fixture->prompt.lastText()));
    } else if (how == u"sql") {
        exec(QStringLiteral("update T_ENTERPRISE set F_PRICE = 1, N_BUMEN = '财务部' where N_ID = 'ZC1'"));
    } else {
        auto admin = m_fixture->server.connectToAccountSet();
        // BeginTrans and CommitTrans through the "Sting" call on the same connection put the
        // lending insert and the asset update into one commit. The test expects that shared commit
        // to name the lending as the update's related document.
        admin->call(QStringLiteral("Sting"), {QStringLiteral("BeginTrans")});
        admin->exec(QStringLiteral("DataSetProvider1"),
                    QStringLiteral("insert into T_ZC_JC (N_JC_ID, N_ZC_ID, N_JG_REN, N_JC_TYPE) "
                                   "values ('ZCJC00000012', 'ZC1', '钱七', '借出')"));
        admin->exec(QStringLiteral("DataSetProvider1"),
                    QStringLiteral("update T_ENTERPRISE set F_PRICE = 1, N_BUMEN = '财务部' where N_ID = 'ZC1'"));
        admin->call(QStringLiteral("Sting"), {QStringLiteral("CommitTrans")});
    }

    // A fresh card opened after the change, so its history is read back from the server.
    TfrmGDZCDengJi card;
    QVERIFY(card.start(Tfrmpattern_GDZC_Add::Opening::Browse, QStringLiteral("N_ID"), QStringLiteral("ZC1")));
    card.show();
    QVERIFY(QTest::qWaitForWindowExposed(&card));
    // The history page must be a tab captioned 变动记录 in the card's own tab widget.
    QCOMPARE(card.Tabs->tabText(card.Tabs->indexOf(card.changes())), QStringLiteral("变动记录"));
    card.Tabs->setCurrentWidget(card.changes());
    const DataGrid *grid = card.changes()->grid();
    // An empty problem() means loading the history reported no error.
    QCOMPARE(card.changes()->problem(), QString());
    QCOMPARE(grid->visibleCaptions(),
             (QStringList{"日期", "用户", "计算机", "操作", "变动内容", "相关单据"}));
    // The registration, then the change, both of this asset alone.
    const QStringList kinds = column(grid, QStringLiteral("KIND"));
    // Oldest first: the registration, then the update. That is why last() is the change under test
    // throughout.
    QCOMPARE(kinds, (QStringList{"新增", "修改"}));
    QCOMPARE(column(grid, QStringLiteral("USER")).last(), user);
    const QString changed = column(grid, QStringLiteral("CHANGES")).last();
    // In the card's own captions, amounts as the card shows them.
    QVERIFY2(changed.contains(QStringLiteral("购买价格：50,000.00 → 1.00")), qPrintable(changed));
    // The card's own caption 使用部门 is expected here, not the generic 部门 that describe gives when no
    // screen is involved.
    QVERIFY2(changed.contains(QStringLiteral("使用部门：行政部 → 财务部")), qPrintable(changed));
    // The version column must not leak into the text.
    QVERIFY2(!changed.contains(QStringLiteral("I_VERSION")), qPrintable(changed));
    QCOMPARE(column(grid, QStringLiteral("CAUSE")).last(), document);
    // Only the yyyy-MM-dd prefix is compared, since the time part of AT is unknown.
    QVERIFY(column(grid, QStringLiteral("AT")).last().startsWith(QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"))));

    // Paging to another card shows that card's history instead.
    card.ToolBtnNext->click();
    // The test does not assume which way Next moves. If Next did not land on ZC2, Prior is tried
    // instead.
    if (card.assetKey() != u"ZC2")
        card.ToolBtnPrior->click();
    QCOMPARE(card.assetKey(), QStringLiteral("ZC2"));
    // The grid pointer taken earlier is reused, so the same grid widget must now hold ZC2's rows.
    // ZC2 was only inserted, so it has a single 新增 row.
    QCOMPARE(column(grid, QStringLiteral("KIND")), QStringList{QStringLiteral("新增")});
}

void TestAuditScreens::documentsShowTheirChanges_data()
{
    QTest::addColumn<QString>("screen");
    QTest::addColumn<QStringList>("setup"); // written by admin: an asset and the stored document
    QTest::addColumn<QString>("key");
    QTest::addColumn<QList<int>>("rights"); // the clerk's: the screen's own
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored"); // part of the insert as shown
    QTest::addColumn<QString>("change"); // in the screen's own caption

    // Builds the ZC1 insert with the given N_STATE and N_JIECHU values, filled into %1 and %2 in
    // that order.
    const auto asset = [](const char *state, const char *lending) {
        return QStringLiteral("insert into T_ENTERPRISE (N_ID, N_M_ID, N_TX_NUM, N_LB_ID, N_BUMEN, N_ADD, N_BAOGUANYUN, "
                              "F_PRICE, N_STATE, N_JIECHU) values ('ZC1', 'M-1', 'TX1', '电子设备', '财务部', '一楼', "
                              "'张三', 500, '%1', '%2')").arg(QString::fromUtf8(state), QString::fromUtf8(lending));
    };
    // Right lists shared by screens that need the same set. They are passed to logInAsClerk
    // unchanged.
    const QList<int> requests = {8, 9, 17, 18, 23, 30, 67, 76};
    const QList<int> lendings = {10, 11, 24, 25};
    const QList<int> upkeep = {13, 14, 15, 27, 28, 29};
    // stored must equal one whole ；-separated part of the insert's text, and change one whole part
    // of the update's text.
    QTest::newRow("purchase request")
        << "资产申购登记"
        << QStringList{"insert into T_ZC_SG (N_SG_ID, N_SG_M_ID, N_LEIB_ID, N_SG_STATE, I_SG_NUM, F_DANJ, N_SGZ, D_SG_DATE, "
                       "N_SG_LIYOU) values ('ZCSG1', 'ZCSG1', '电子设备', '审核中', 2, 10, '张三', '2026-12-05', '旧电脑')"}
        << "ZCSG1" << QList<int>{4, 5, 21, 63} << "扩编" << "申请理由：旧电脑" << "申请理由：旧电脑 → 扩编";
    // The screen says 变更部门 where the usual caption is 部门, and 保管员
    // both before and after the change: those two read as usual.
    QTest::newRow("change request")
        << "资产变更申请"
        << QStringList{asset("变更中", "未借出"),
                       "insert into T_ZC_ZYSQ (N_ZYSQ_ID, N_ZC_ID, N_STATE, N_BUMEN, N_ADD, N_BGYUAN, N_BUMEN_Old, N_ADD_Old, "
                       "N_BGYUAN_Old, N_CZ_REN, D_ZR_DATE) values ('ZCBG1', 'ZC1', '审核中', '技术部', '二楼', '李四', "
                       "'财务部', '一楼', '张三', '王五', '2026-12-05')"}
        << "ZCBG1" << requests << "行政部" << "变更后保管员：李四" << "变更部门：技术部 → 行政部";
    // Besides the document, each row inserts the asset it refers to, in the state that document's
    // screen expects.
    QTest::newRow("disposal request")
        << "资产清理申请"
        << QStringList{asset("清理中", "未借出"),
                       "insert into T_ZC_BFSQ (N_BFSQ_ID, N_ZC_ID, N_STATE, N_BF_TYPE, N_JS_REN, D_BF_DATE, F_Y_PRICE, "
                       "N_BF_YJ) values ('ZCQL1', 'ZC1', '审核中', '报废', '王五', '2026-12-05', 500, '出售')"}
        << "ZCQL1" << requests << "捐赠" << "处理建议：出售" << "处理建议：出售 → 捐赠";
    QTest::newRow("lending")
        << "资产借出"
        << QStringList{asset("使用中", "已借出"),
                       "insert into T_ZC_JC (N_JC_ID, N_ZC_ID, N_JS_REN_ID, N_JG_REN, N_JC_TYPE, D_JC_DATE, D_GH_DATE, "
                       "N_JC_ADD) values ('ZCJC1', 'ZC1', '张三', '李四', '借出', '2026-12-01', '2026-12-20', '一楼')"}
        << "ZCJC1" << lendings << "二楼" << "借出地址：一楼" << "借出地址：一楼 → 二楼";
    // The return screen edits MemoBeiZhu, which its history captions as 备注. The stored part is
    // checked through 借给人 instead.
    QTest::newRow("return")
        << "资产归还"
        << QStringList{asset("使用中", "未借出"),
                       "insert into T_ZC_JC (N_JC_ID, N_ZC_ID, N_JS_REN_ID, N_JG_REN, N_JC_TYPE, D_JC_DATE, D_GH_DATE, "
                       "D_GH_Z_DATE, B_YQ, I_YQ_DATE, N_GH_REMARK) values ('ZCJC1', 'ZC1', '张三', '李四', '已归还', "
                       "'2026-12-01', '2026-12-20', '2026-12-10', 0, 0, '完好')"}
        << "ZCJC1" << lendings << "划伤" << "借给人：李四" << "备注：完好 → 划伤";
    QTest::newRow("repair request")
        << "资产请修"
        << QStringList{asset("维修中", "未借出"),
                       "insert into T_ZC_SQXL (N_SQXL_ID, N_ZC_ID_FK, N_SQXL_FZ_REN, N_SQXL_BUMEN, D_SJ_DATE, D_WC_DATE, "
                       "N_CPCS) values ('ZCQX1', 'ZC1', '张三', '财务部', '2026-12-01', '2026-12-20', '维修站')"}
        << "ZCQX1" << upkeep << "原厂" << "维修承办单位：维修站" << "维修承办单位：维修站 → 原厂";
    QTest::newRow("maintenance")
        << "资产保养"
        << QStringList{asset("保养中", "未借出"),
                       "insert into T_ZC_BY (N_BY_ID, N_ZC_ID, N_BY_FZ_REN, D_QY_DATE, D_BY_DATE, N_BY_SHUOMING) "
                       "values ('ZCBY1', 'ZC1', '张三', '2026-12-01', '2026-12-09', '清洁')"}
        << "ZCBY1" << upkeep << "换油" << "保养说明：清洁" << "保养说明：清洁 → 换油";
    QTest::newRow("overhaul")
        << "资产检修"
        << QStringList{asset("检修中", "未借出"),
                       "insert into T_ZC_JX (N_JX_ID, N_JX_SB_ID, N_WXH_STATE, N_FZ_REN, N_ZR_REN, N_WX_DANWEI, "
                       "N_JX_DANWEI, D_PG_DATE, D_FS_DATE, D_WX_DATE) values ('ZCJX1', 'ZC1', '使用中', '张三', '钱七', "
                       "'维修站', '主板', '2026-12-01', '2026-12-02', '2026-12-09')"}
        << "ZCJX1" << upkeep << "赵六" << "检修人员：钱七" << "检修人员：钱七 → 赵六";
    // This name is not in showDocument's list, so it reaches the TFrmGDZCPanDian fallback.
    QTest::newRow("stock-take")
        << "固定资产盘点"
        << QStringList{"insert into T_ZC_PD (N_PD_ID, N_PD_M_ID, N_BUMEN, N_BD_REN, N_REG_REMARK) "
                       "values ('ZCPD1', 'ZCPD1', '财务部', '张三', '月末')"}
        << "ZCPD1" << QList<int>{19, 31} << "年末" << "盘点人：张三" << "备注：月末 → 年末";
}

// Each document screen shows its own row's history: admin stored the
// document, the clerk changed one field through the screen.
void TestAuditScreens::documentsShowTheirChanges()
{
    QFETCH(QString, screen);
    QFETCH(QStringList, setup);
    QFETCH(QString, key);
    QFETCH(QList<int>, rights);
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    QFETCH(QString, change);
    // The setup runs through exec, before the clerk logs in. That is why the insert row is
    // expected under admin.
    for (const QString &statement : setup)
        exec(statement);
    m_fixture->logInAsClerk(rights);

    // Opens through the same caption that names the data row. A null screen means the document
    // could not be opened.
    ShownDocument shown = showDocument(screen, key);
    QVERIFY(shown.screen);
    shown.screen->show();
    QVERIFY(QTest::qWaitForWindowExposed(shown.screen.get()));
    // Modify, type, then Save. This is the one update the history should show as the clerk's.
    shown.modify->click();
    typeInto(shown.field, typed);
    shown.save->click();
    QVERIFY2(m_fixture->prompt.messages.isEmpty(), qPrintable(m_fixture->prompt.lastText()));
    // A disabled Save after saving shows the screen has left editing.
    QVERIFY(!shown.save->isEnabled());

    // The history widget is reached through its tab ancestor, not through a member of the screen.
    QTabWidget *tabs = tabsHolding(shown.history);
    QVERIFY(tabs);
    QCOMPARE(tabs->tabText(tabs->indexOf(shown.history)), QStringLiteral("变动记录"));
    // The fields' tab is current before the switch, so opening a document must not land on the
    // history.
    QVERIFY(tabs->currentWidget()->isAncestorOf(shown.field)); // the fields come first
    tabs->setCurrentWidget(shown.history);
    const DataGrid *grid = shown.history->grid();
    QCOMPARE(shown.history->problem(), QString());
    QCOMPARE(column(grid, QStringLiteral("KIND")), (QStringList{"新增", "修改"}));
    QCOMPARE(column(grid, QStringLiteral("USER")), (QStringList{"admin", "clerk"}));
    // The insert's text is split on ；, so stored must match one part exactly, not a substring.
    const QStringList inserted = column(grid, QStringLiteral("CHANGES")).first().split(QStringLiteral("；"));
    QVERIFY2(inserted.contains(stored), qPrintable(inserted.join(u'|')));
    const QStringList changed = column(grid, QStringLiteral("CHANGES")).last().split(QStringLiteral("；"));
    QVERIFY2(changed.contains(change), qPrintable(changed.join(u'|')));

    // A new document has no history yet, and its fields are in sight.
    shown.newButton->click();
    // After New, the fields' tab is brought back to the front.
    QVERIFY(tabs->currentWidget()->isAncestorOf(shown.field));
    tabs->setCurrentWidget(shown.history);
    // A new document has no stored row yet, so the same grid must be empty.
    QCOMPARE(column(grid, QStringLiteral("KIND")), QStringList());
}

// Each row sets the list's filters and gives the ROW_KEY values expected after the query, in
// order.
void TestAuditScreens::screenFilters_data()
{
    QTest::addColumn<QString>("table"); // as the list shows it
    QTest::addColumn<QString>("asset");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QStringList>("keys");
    // ZC1 was inserted and then updated, which gives two rows keyed ZC1.
    QTest::newRow("one asset's rows") << "资产登记" << "ZC1" << "" << QStringList{"ZC1", "ZC1"};
    // The asset filter matches the asset code N_M_ID too. Here A-2 finds ZC2's registration row
    // and not its lending.
    QTest::newRow("found by its asset code too") << "资产登记" << "A-2" << "" << QStringList{"ZC2"};
    // The table filter alone keeps just the lending row.
    QTest::newRow("a table") << "资产借出" << "" << "" << QStringList{"ZCJC00000001"};
    // An unknown user gives no rows and a footer count of 0.
    QTest::newRow("a user nobody is") << "" << "" << "nobody" << QStringList{};
}

void TestAuditScreens::screenFilters()
{
    QFETCH(QString, table);
    QFETCH(QString, asset);
    QFETCH(QString, user);
    QFETCH(QStringList, keys);
    // Four audited writes: two asset inserts, one update on ZC1 and a lending on ZC2.
    exec(QStringLiteral("insert into T_ENTERPRISE (N_ID, N_M_ID, N_STATE) values ('ZC1', 'A-1', '使用中')"));
    exec(QStringLiteral("insert into T_ENTERPRISE (N_ID, N_M_ID, N_STATE) values ('ZC2', 'A-2', '使用中')"));
    exec(QStringLiteral("update T_ENTERPRISE set N_REMARK = '旧' where N_ID = 'ZC1'"));
    exec(QStringLiteral("insert into T_ZC_JC (N_JC_ID, N_ZC_ID, N_JG_REN) values ('ZCJC00000001', 'ZC2', '钱七')"));
    m_fixture->logInAsAdmin();

    TfrmShenJiJiLu screen;
    screen.start();
    QVERIFY2(m_fixture->prompt.messages.isEmpty(), qPrintable(m_fixture->prompt.lastText()));
    // Opening fills the list with this month's records before any filter is applied.
    QVERIFY(!screen.ADOQryTotal->isEmpty()); // this month's records at opening
    // findText gives -1 for an absent entry, and index -1 leaves currentText empty. So the
    // following compare proves a matching entry only for a non-empty table.
    screen.ComboTable->setCurrentIndex(screen.ComboTable->findText(table));
    QCOMPARE(screen.ComboTable->currentText(), table);
    screen.EditAsset->setText(asset);
    screen.ComboUser->setCurrentText(user);
    screen.ToolBtnQry->click();
    QVERIFY2(m_fixture->prompt.messages.isEmpty(), qPrintable(m_fixture->prompt.lastText()));
    QCOMPARE(column(screen.DBGridTotal, QStringLiteral("ROW_KEY")), keys);
    // TABLE_NAME is checked only when a table was chosen and rows are expected. Every listed row
    // must then carry that table's name.
    if (!table.isEmpty() && !keys.isEmpty())
        QCOMPARE(column(screen.DBGridTotal, QStringLiteral("TABLE_NAME")), QStringList(keys.size(), table));
    // Footer column 1 shows the row count as text.
    QCOMPARE(screen.DBGridTotal->footerText(1), QString::number(keys.size()));
}

void TestAuditScreens::printAndHelpHaveTheirPages()
{
    exec(QStringLiteral("insert into T_ENTERPRISE (N_ID, N_M_ID, F_PRICE, N_STATE) values ('ZC1', 'ZC1', 50000, '使用中')"));
    exec(QStringLiteral("update T_ENTERPRISE set F_PRICE = 1 where N_ID = 'ZC1'"));
    m_fixture->logInAsAdmin();
    TfrmShenJiJiLu screen;
    screen.start();
    QVERIFY(!screen.ADOQryTotal->isEmpty());

    // The layout is copied into a temporary report folder. setLayoutRoot points printing there
    // only for the render and is reset straight after.
    QTemporaryDir layouts;
    QVERIFY(QDir().mkpath(layouts.filePath(QStringLiteral("report"))));
    QVERIFY(QFile::copy(QStringLiteral(REPORT_DIR "/ShenJiJiLu.html"), layouts.filePath(QStringLiteral("report/ShenJiJiLu.html"))));
    setLayoutRoot(layouts.path());
    const QString html = screen.printMenu()->render();
    setLayoutRoot(QString());
    QVERIFY2(html.contains(QStringLiteral("<title>审计记录</title>")), qPrintable(html));
    // The printout uses the same described text as the grid, with the card's captions and amount
    // format.
    QVERIFY2(html.contains(QStringLiteral("购买价格：50,000.00 → 1.00")), qPrintable(html));
    QVERIFY(html.contains(QStringLiteral("<meta name=\"orientation\" content=\"landscape\">")));

    // The help directory is set only around the F1 press. The window it opens is found afterwards
    // as a child of the screen.
    setHelpDir(QStringLiteral(HELP_DIR));
    QTest::keyClick(&screen, Qt::Key_F1);
    setHelpDir(QString());
    HelpWindow *help = screen.findChild<HelpWindow *>();
    QVERIFY(help);
    QVERIFY2(help->currentPage().endsWith(QStringLiteral("/进销存/审计记录.html")), qPrintable(help->currentPage()));
    QVERIFY2(m_fixture->prompt.messages.isEmpty(), qPrintable(m_fixture->prompt.lastText()));
}

void TestAuditScreens::openingFromTheMenuIsLogged()
{
    m_fixture->logInAsAdmin();
    ScreenRegistry registry;
    // Registers the audit screens so that create can build 审计记录 by its menu name.
    registerAuditScreens(registry);
    std::unique_ptr<QDialog> screen(registry.create(QStringLiteral("审计记录"), nullptr));
    QVERIFY(qobject_cast<TfrmShenJiJiLu *>(screen.get()));
    QCOMPARE(screen->windowTitle(), QStringLiteral("审计记录"));
    // Opening through the registry is expected to write exactly one LogFile row with Ting 查看审计记录,
    // under 系统功能 and the admin user.
    const ResultSet logged = m_fixture->server.connectToAccountSet()->open(
        QStringLiteral("DataSetProviderLogFile"), QStringLiteral("select Table_CZ, Person from LogFile where Ting = '查看审计记录'"));
    QCOMPARE(logged.rows.size(), 1);
    QCOMPARE(logged.rows.first(), (QVariantList{QStringLiteral("系统功能"), QStringLiteral("admin")}));
}

void TestAuditScreens::verifyTellsWhetherTheChainHolds_data()
{
    QTest::addColumn<QString>("tampering"); // done behind the server's back
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("text");      // %1: the records listed
    QTest::newRow("untouched") << "" << "提示" << "审计记录完整，共 %1 条";
    // The rewrite goes straight to asset_audit, so the chain check must catch it and name record
    // 2.
    QTest::newRow("a record rewritten") << "update asset_audit set user_name = 'nobody' where id = 2"
                                        << "警告" << "第 2 条审计记录已被改动，审计记录不完整";
}

void TestAuditScreens::verifyTellsWhetherTheChainHolds()
{
    QFETCH(QString, tampering);
    QFETCH(QString, caption);
    QFETCH(QString, text);
    exec(QStringLiteral("insert into T_ENTERPRISE (N_ID, N_M_ID, N_STATE) values ('ZC1', 'ZC1', '使用中')"));
    exec(QStringLiteral("update T_ENTERPRISE set F_PRICE = 9 where N_ID = 'ZC1'"));
    m_fixture->logInAsAdmin();
    TfrmShenJiJiLu screen;
    screen.start();
    screen.ToolBtnClear->click(); // every date
    screen.ToolBtnQry->click();
    // The number of listed records is what the success message reports.
    const int listed = screen.ADOQryTotal->recordCount();
    // The insert and the update give at least two records.
    QVERIFY(listed >= 2);
    if (!tampering.isEmpty())
        QVERIFY(m_fixture->server.runAsOwner(1, tampering));

    screen.ToolBtnVerify->click();
    // Exactly one prompt is raised. %1 becomes the listed count, so with 2 records the expected
    // text reads 审计记录完整，共 2 条.
    QCOMPARE(m_fixture->prompt.texts(), QStringList{text.contains(u"%1") ? text.arg(listed) : text});
    QCOMPARE(m_fixture->prompt.messages.last().caption, caption);
    if (!tampering.isEmpty()) // the changed record is the one shown
        QCOMPARE(screen.ADOQryTotal->integer(QStringLiteral("ID")), 2);
}

// Builds main for this test class. The moc include is needed because the Q_OBJECT class lives in
// this .cpp.
QTEST_MAIN(TestAuditScreens)
#include "tst_auditscreens.moc"
