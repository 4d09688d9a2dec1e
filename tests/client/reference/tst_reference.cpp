// Reference data: asset types, departments, suppliers, dictionaries and
// their pickers, against a real server.
#include <QtTest>

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTextBrowser>
#include <QToolBar>

#include <functional>
#include <optional>

#include "clientfixture.h"
#include "datagrid.h"
#include "help.h"
#include "helpwindow.h"
#include "loginvalues.h"
#include "pickers.h"
#include "referencescreens.h"
#include "referencetree.h"
#include "screenregistry.h"
#include "sqlroutines.h"
#include "tfrmgdzcgyshang.h"
#include "tfrmgdzcset.h"
#include "tfrmgdzctype.h"
#include "tfrmselect_depart.h"
#include "tfrmselect_gdzcgyshang.h"
#include "tfrmset_depart.h"
#include "tfrmset_name.h"

using namespace Qt::StringLiterals;

namespace {

// Every captioned action of the screen's toolbar has an icon, shown over the caption.
bool toolbarShowsIcons(QWidget *screen)
{
    // Takes the first QToolBar under the screen and requires the text-under-icon style before it
    // looks at any action.
    auto *toolBar = screen->findChild<QToolBar *>();
    if (!toolBar || toolBar->toolButtonStyle() != Qt::ToolButtonTextUnderIcon)
        return false;
    // Counts the captioned actions, so a toolbar that holds only separators or uncaptioned actions
    // still returns false at the end.
    int captioned = 0;
    for (QAction *action : toolBar->actions()) {
        if (action->isSeparator() || action->text().isEmpty())
            continue;
        ++captioned;
        if (action->icon().isNull())
            return false;
    }
    return captioned > 0;
}

// The caption that most prompts in these tests are expected to carry; the close question in
// closingAsksBeforeDroppingInput expects an empty caption instead.
const QString Hint = QStringLiteral("提示");

// Scans the top-level widgets and returns the first visible one of the requested type, or null.
// Hidden instances that are still alive are skipped.
template <typename Dialog>
Dialog *openDialog()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        auto *dialog = qobject_cast<Dialog *>(widget);
        if (dialog && dialog->isVisible())
            return dialog;
    }
    return nullptr;
}

// Compares the button caption exactly. When nothing matches, QFAIL marks the test failed and
// returns only from this helper, so the caller keeps running.
void clickButton(QWidget *parent, const QString &text)
{
    for (QPushButton *button : parent->findChildren<QPushButton *>()) {
        if (button->text() == text) {
            button->click();
            return;
        }
    }
    QFAIL("button not found");
}

// Runs `action` and lets `answer` handle the modal dialog of that type it
// opens; false when no such dialog opened.
template <typename Dialog>
bool withDialog(const std::function<void(Dialog *)> &answer, const std::function<void()> &action)
{
    // The zero-interval single-shot timer is started before `action` runs. If `action` opens a
    // modal dialog, the timeout is delivered inside that dialog's own event loop, where `answer`
    // can close it.
    bool shown = false;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (Dialog *dialog = openDialog<Dialog>()) {
            shown = true;
            answer(dialog);
        }
    });
    // Starting the timer after `action` would be too late, because a modal `action` blocks until
    // its dialog is closed.
    timer.start(0);
    action();
    // When `action` opened nothing modal, this lets the pending timeout fire now; openDialog then
    // finds no dialog and `shown` stays false.
    QCoreApplication::processEvents();
    return shown;
}

// Answers the name dialog `action` opens: types `answer` and confirms, or
// cancels when the answer is empty. Gives the text the dialog opened with,
// or nothing when no dialog opened.
std::optional<QString> withNameDialog(const QString &answer, const std::function<void()> &action)
{
    // The text is read before anything is typed, so the result is the text the dialog opened with,
    // for example the old name on a rename.
    std::optional<QString> shown;
    withDialog<TfrmSet_Name>(
        [&](TfrmSet_Name *dialog) {
            shown = dialog->nameEdit()->text();
            // An empty answer cancels the dialog. The tests use this to check that a cancelled
            // dialog writes nothing.
            if (answer.isEmpty()) {
                clickButton(dialog, QStringLiteral("取消"));
            } else {
                dialog->nameEdit()->setText(answer);
                clickButton(dialog, QStringLiteral("确定"));
            }
        },
        action);
    return shown;
}

// Looks the action up by object name. When the action is missing, QVERIFY2 fails with that name as
// the message and returns from this helper without triggering anything.
void trigger(QWidget *screen, const char *name)
{
    auto *action = screen->findChild<QAction *>(QLatin1String(name));
    QVERIFY2(action, name);
    action->trigger();
}

// A missing action counts as disabled.
bool enabled(QWidget *screen, const char *name)
{
    auto *action = screen->findChild<QAction *>(QLatin1String(name));
    return action && action->isEnabled();
}

// Rows of a query as "a|b|c" texts, read on a dataset no screen uses.
QStringList rows(const QString &sql)
{
    // A NULL field is written as "<null>" so it stays distinct from an empty string. At 825, an
    // empty phone shows as "||" while a NULL state shows "<null>".
    ClientDataSet &query = dataModule().ADOQryComm2;
    OpenSql(query, sql);
    QStringList result;
    // Walks the result from first to eof, joining each row's columns in select order with '|'.
    for (query.first(); !query.eof(); query.next()) {
        QStringList fields;
        for (int i = 0; i < query.columns().size(); ++i)
            fields << (query.valueAt(query.currentRow(), i).isNull() ? QStringLiteral("<null>")
                                                                     : query.valueAt(query.currentRow(), i).toString());
        result << fields.join(u'|');
    }
    return result;
}

// Runs statements on the same dataset as rows(), so the data that tests seed goes through the same
// client path.
void exec(const QString &sql)
{
    ExecSql(dataModule().ADOQryComm2, sql);
}

// Log rows as "module|action|remark", oldest first.
QStringList logRows()
{
    // Ordering by NO gives the log rows in the order they were written, which the expected lists
    // rely on.
    ClientDataSet &log = dataModule().ClientDataSetLogFile;
    OpenSql(log, QStringLiteral("select Table_CZ, Ting, Remark from LogFile order by NO"));
    QStringList result;
    for (log.first(); !log.eof(); log.next()) {
        result << log.text(QStringLiteral("Table_CZ")) + u'|' + log.text(QStringLiteral("Ting")) + u'|'
                      + log.text(QStringLiteral("Remark"));
    }
    return result;
}

// Returns the dh column of the DH row for `table`. When there is no such row it returns an empty
// QString, because QStringList::value out of range yields a default.
QString dh(const QString &table)
{
    const QStringList found = rows(QStringLiteral("select dh from DH where tableName = '%1'").arg(table));
    return found.value(0);
}

// The tree as indented lines, the root "全部" first.
QStringList treeLines(QTreeWidget *tree)
{
    // Walks the tree depth first with two spaces per level. For example, the root is "全部", a child
    // is "  电子设备" and a grandchild is "    电脑".
    QStringList lines;
    std::function<void(QTreeWidgetItem *, int)> walk = [&](QTreeWidgetItem *node, int depth) {
        lines << QString(depth * 2, u' ') + node->text(0);
        for (int i = 0; i < node->childCount(); ++i)
            walk(node->child(i), depth + 1);
    };
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        walk(tree->topLevelItem(i), 0);
    return lines;
}

// Finds the first item whose text matches exactly, at any depth, or returns null. With duplicate
// names only the first match is returned, which is why typeEqualNamesStayApart reaches its second
// node through the parent.
QTreeWidgetItem *node(QTreeWidget *tree, const QString &text)
{
    const QList<QTreeWidgetItem *> found = tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
    return found.value(0);
}

} // namespace

// Each slot runs against a fresh fixture created in init and destroyed in cleanup. Screens built
// inside a slot read whatever that slot has seeded with exec.
class TestReference : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void registeredUnderMenuNames_data();
    void registeredUnderMenuNames();

    void typeTreeBuildsThreeLevelsOnly();
    void typeDeleteAndRename();
    void typeEqualNamesStayApart();
    void treeInsertFailureLeavesNothing_data();
    void treeInsertFailureLeavesNothing();
    void treeRenameAndDeleteFailures();
    void raceTreeNodeChangedElsewhere_data();
    void raceTreeNodeChangedElsewhere();
    void raceSupplierChangedElsewhere_data();
    void raceSupplierChangedElsewhere();

    void departmentsAnyDepthUnderBM();
    void departmentDeleteAndRename();
    void departmentPicker_data();
    void departmentPicker();
    void pickersAnswerTheirCallers();
    void pickerToolbarsShowIcons();

    void supplierAddModifyDelete();
    void supplierNameChecks();
    void supplierCancelAndFailedSave();
    void closingAsksBeforeDroppingInput();
    void supplierPicker();

    void dictionaryKindsStayApart();
    void dictionaryEditing();
    void dictionaryCancelSkipsANumber();

private:
    // Owns the running client fixture for one test. Prompts it records are read through `prompt`,
    // and its `server` gives owner access and second connections.
    std::unique_ptr<ClientFixture> m_fixture;
};

void TestReference::init()
{
    // A fixture that fails to start fails the test here. The tests then expect empty reference
    // tables, for example a type tree with only its root.
    m_fixture = std::make_unique<ClientFixture>();
    QVERIFY(m_fixture->start());
    m_fixture->logInAsAdmin();
}

void TestReference::cleanup()
{
    // Destroying the fixture here ends each test's client before init builds the next one.
    m_fixture.reset();
}

void TestReference::registeredUnderMenuNames_data()
{
    // Columns: the menu name the screen is registered under, the expected class name, the window
    // title, the first visible grid column (empty means no grid check), and the help page file.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("className");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("columnTitle");
    QTest::addColumn<QString>("helpPage");

    QTest::newRow("types") << u"资产类型设置"_s << u"TFrmGDZCType"_s << u"资产类型管理"_s << QString()
                           << u"资产类型维护.html"_s;
    QTest::newRow("departments") << u"部门设置"_s << u"TfrmSet_Depart"_s << u"部门设置"_s << QString()
                                 << u"部门维护.html"_s;
    QTest::newRow("locations") << u"位置管理"_s << u"TFrmGDZCSet"_s << u"位置管理"_s << u"位置名称"_s
                               << u"位置管理.html"_s;
    QTest::newRow("sources") << u"来源管理"_s << u"TFrmGDZCSet"_s << u"来源管理"_s << u"来源名称"_s
                             << u"来源管理.html"_s;
    QTest::newRow("uses") << u"用途管理"_s << u"TFrmGDZCSet"_s << u"用途管理"_s << u"用途名称"_s
                          << u"用途管理.html"_s;
    QTest::newRow("suppliers") << u"供应商管理"_s << u"TFrmGDZCGYShang"_s << u"固定资产供应商"_s
                               << u"供应商名称"_s << u"固定资产供应商.html"_s;
}

void TestReference::registeredUnderMenuNames()
{
    QFETCH(QString, name);
    QFETCH(QString, className);
    QFETCH(QString, caption);
    QFETCH(QString, columnTitle);
    QFETCH(QString, helpPage);

    // A fresh registry per row, filled by registerReferenceScreens, so only the reference screens
    // are known to it.
    ScreenRegistry registry;
    registerReferenceScreens(registry);
    // The screen is created with no parent and owned by the unique_ptr, so it is destroyed at the
    // end of each row.
    std::unique_ptr<QDialog> screen(registry.create(name, nullptr));
    QVERIFY(screen);
    QCOMPARE(QString::fromLatin1(screen->metaObject()->className()), className);
    QCOMPARE(screen->windowTitle(), caption);
    // The toolbar looks as the document screens' do: an icon over each caption.
    QVERIFY(toolbarShowsIcons(screen.get()));
    // The tree screens have an empty columnTitle and skip the grid check.
    if (!columnTitle.isEmpty()) {
        auto *grid = screen->findChild<DataGrid *>();
        QVERIFY(grid);
        QCOMPARE(grid->visibleCaptions().value(0), columnTitle);
    }

    // Help opens the screen's own page, which exists among the help pages.
    setHelpDir(QStringLiteral(HELP_SOURCE_DIR));
    trigger(screen.get(), "ToolBtnHelp");
    // No prompt means the help action found its page and did not report an error.
    QCOMPARE(m_fixture->prompt.messages.size(), 0);
    HelpWindow *help = nullptr;
    // Keeps the last HelpWindow among the top-level widgets, in case more than one exists.
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *window = qobject_cast<HelpWindow *>(widget))
            help = window;
    }
    QVERIFY(help);
    // The page path must end in the asset-maintenance help folder followed by the row's page. The
    // navigation page is also checked to exist among the help sources.
    QVERIFY2(help->currentPage().endsWith(u"/固定资产/zcwhsz/"_s + helpPage), qPrintable(help->currentPage()));
    QVERIFY(QFileInfo::exists(QStringLiteral(HELP_SOURCE_DIR "/固定资产/zcwhsz/资产维护设置导航.html")));
    // Esc closes the help window as it closes a screen.
    const QPointer<HelpWindow> shown = help;
    QVERIFY(QTest::qWaitForWindowExposed(help));
    QTest::keyClick(help->browser(), Qt::Key_Escape);
    QTRY_VERIFY(shown.isNull());
}

void TestReference::typeTreeBuildsThreeLevelsOnly()
{
    // With an empty T_ZC_TYPE, the screen shows only the root "全部" and selects it.
    TFrmGDZCType screen;
    ReferenceTree *tree = screen.tree();
    QCOMPARE(treeLines(tree), QStringList{u"全部"_s});
    QVERIFY(tree->isRoot(tree->currentItem()));

    // A sibling of the root is never asked for.
    QVERIFY(!withNameDialog(u"x"_s, [&] { trigger(&screen, "ToolBtnTongJi"); }));

    // Each ToolBtnZiJi adds a child of the current node and makes the new node current, so three
    // calls build three nested levels; 328 confirms that "笔记本" is current.
    QVERIFY(withNameDialog(u"电子设备"_s, [&] { trigger(&screen, "ToolBtnZiJi"); }));
    QVERIFY(withNameDialog(u"电脑"_s, [&] { trigger(&screen, "ToolBtnZiJi"); }));
    QVERIFY(withNameDialog(u"笔记本"_s, [&] { trigger(&screen, "ToolBtnZiJi"); }));
    QCOMPARE(tree->currentItem()->text(0), u"笔记本"_s);

    // A fourth level is refused before any name is asked for.
    QVERIFY(!withNameDialog(u"x"_s, [&] { trigger(&screen, "ToolBtnZiJi"); }));
    QCOMPARE(m_fixture->prompt.messages.size(), 1);
    QCOMPARE(m_fixture->prompt.messages[0].caption, Hint);
    QCOMPARE(m_fixture->prompt.messages[0].text, u"资产类型树，不能超过3级！"_s);

    // ToolBtnTongJi adds a sibling of the current node, so "台式机" goes under "电脑" next to "笔记本".
    QVERIFY(withNameDialog(u"台式机"_s, [&] { trigger(&screen, "ToolBtnTongJi"); }));
    tree->setCurrentItem(node(tree, u"电子设备"_s));
    // From a top-level node, a sibling is another top-level type.
    QVERIFY(withNameDialog(u"家具"_s, [&] { trigger(&screen, "ToolBtnTongJi"); }));
    // A cancelled name writes nothing.
    QVERIFY(withNameDialog(QString(), [&] { trigger(&screen, "ToolBtnZiJi"); }));

    // The first two ID columns are equal, and the third holds the parent's ID, or '0' for a
    // top-level type. There are five rows because the cancelled add at 340 wrote none.
    QCOMPARE(rows(u"select N_TYPE_ID, N_TYPE_Z_ID, N_TYPE_F_ID, N_TYPE_CODE from T_ZC_TYPE order by N_TYPE_ID"_s),
             (QStringList{u"00000001|00000001|0|电子设备"_s, u"00000002|00000002|00000001|电脑"_s,
                          u"00000003|00000003|00000002|笔记本"_s, u"00000004|00000004|00000002|台式机"_s,
                          u"00000005|00000005|0|家具"_s}));
    // One log row per stored add, in the order the types were added.
    QCOMPARE(logRows(),
             (QStringList{u"固定资产|新增|资产类型,新增资产类型：电子设备"_s, u"固定资产|新增|资产类型,新增资产类型：电脑"_s,
                          u"固定资产|新增|资产类型,新增资产类型：笔记本"_s, u"固定资产|新增|资产类型,新增资产类型：台式机"_s,
                          u"固定资产|新增|资产类型,新增资产类型：家具"_s}));

    const QStringList expected{u"全部"_s,          u"  电子设备"_s, u"    电脑"_s,
                               u"      笔记本"_s, u"      台式机"_s, u"  家具"_s};
    QCOMPARE(treeLines(tree), expected);
    // A second screen reads the tree back from the table, so the stored parents must rebuild the
    // same shape, with the root selected again.
    TFrmGDZCType reopened;
    QCOMPARE(treeLines(reopened.tree()), expected);
    QVERIFY(reopened.tree()->isRoot(reopened.tree()->currentItem()));
}

void TestReference::typeDeleteAndRename()
{
    // Seed: "办公设备" with child "打印机", and a separate top-level "车辆".
    exec(u"insert into T_ZC_TYPE(N_TYPE_ID, N_TYPE_Z_ID, N_TYPE_F_ID, N_TYPE_CODE) values('00000001','00000001','0','办公设备')"_s);
    exec(u"insert into T_ZC_TYPE(N_TYPE_ID, N_TYPE_Z_ID, N_TYPE_F_ID, N_TYPE_CODE) values('00000002','00000002','00000001','打印机')"_s);
    exec(u"insert into T_ZC_TYPE(N_TYPE_ID, N_TYPE_Z_ID, N_TYPE_F_ID, N_TYPE_CODE) values('00000003','00000003','0','车辆')"_s);
    TFrmGDZCType screen;
    ReferenceTree *tree = screen.tree();

    // The root and a node with children are never deleted.
    trigger(&screen, "ToolBtnDel");
    tree->setCurrentItem(node(tree, u"办公设备"_s));
    trigger(&screen, "ToolBtnDel");
    QCOMPARE(m_fixture->prompt.texts(), QStringList{u"该资产类型底下还有子资产类型，不允许删除!"_s});
    QCOMPARE(rows(u"select N_TYPE_ID from T_ZC_TYPE"_s).size(), 3);

    tree->setCurrentItem(node(tree, u"打印机"_s));
    // Deleting a leaf removes its row and moves the selection to its parent.
    trigger(&screen, "ToolBtnDel");
    QCOMPARE(rows(u"select N_TYPE_ID from T_ZC_TYPE order by N_TYPE_ID"_s),
             (QStringList{u"00000001"_s, u"00000003"_s}));
    QCOMPARE(tree->currentItem()->text(0), u"办公设备"_s);

    // Rename: the dialog shows the old name; a quote is stored as typed.
    tree->setCurrentItem(node(tree, u"车辆"_s));
    // The returned value is the dialog's initial text, which is the old name. The stored name
    // keeps its single quote unescaped.
    QCOMPARE(withNameDialog(u"O'Brien 车辆"_s, [&] { trigger(&screen, "ToolBtnEdit"); }), u"车辆"_s);
    QCOMPARE(tree->currentItem()->text(0), u"O'Brien 车辆"_s);
    // Cancelling returns the current name and changes nothing; the log at 392 has no row for it.
    QCOMPARE(withNameDialog(QString(), [&] { trigger(&screen, "ToolBtnEdit"); }), u"O'Brien 车辆"_s);
    // The root keeps its text and its (missing) row; only the log row is written.
    tree->setCurrentItem(tree->root());
    QCOMPARE(withNameDialog(u"所有类型"_s, [&] { trigger(&screen, "ToolBtnEdit"); }), u"全部"_s);
    QCOMPARE(tree->root()->text(0), u"全部"_s);

    QCOMPARE(rows(u"select N_TYPE_ID, N_TYPE_F_ID, N_TYPE_CODE from T_ZC_TYPE order by N_TYPE_ID"_s),
             (QStringList{u"00000001|0|办公设备"_s, u"00000003|0|O'Brien 车辆"_s}));
    QCOMPARE(logRows(), (QStringList{u"固定资产|删除|资产类型,删除资产类型：打印机"_s,
                                     u"固定资产|修改|资产类型,修改资产类型：O'Brien 车辆"_s,
                                     u"固定资产|修改|资产类型,修改资产类型：全部"_s}));
    TFrmGDZCType reopened;
    QCOMPARE(treeLines(reopened.tree()), (QStringList{u"全部"_s, u"  办公设备"_s, u"  O'Brien 车辆"_s}));
}

void TestReference::typeEqualNamesStayApart()
{
    // Two types of the same name: each node acts on its own row.
    exec(u"insert into T_ZC_TYPE(N_TYPE_ID, N_TYPE_Z_ID, N_TYPE_F_ID, N_TYPE_CODE) values('00000001','00000001','0','其他')"_s);
    exec(u"insert into T_ZC_TYPE(N_TYPE_ID, N_TYPE_Z_ID, N_TYPE_F_ID, N_TYPE_CODE) values('00000002','00000002','0','车辆')"_s);
    exec(u"insert into T_ZC_TYPE(N_TYPE_ID, N_TYPE_Z_ID, N_TYPE_F_ID, N_TYPE_CODE) values('00000003','00000003','00000002','其他')"_s);
    exec(u"insert into T_ZC_TYPE(N_TYPE_ID, N_TYPE_Z_ID, N_TYPE_F_ID, N_TYPE_CODE) values('00000004','00000004','00000001','杂项')"_s);
    exec(u"insert into DH(tableName, dh) values('T_ZC_TYPE','00000004')"_s);
    TFrmGDZCType screen;
    ReferenceTree *tree = screen.tree();
    // The second "其他" is reached as the first child of "车辆", since node() returns only the first
    // match.
    QTreeWidgetItem *second = node(tree, u"车辆"_s)->child(0);
    QCOMPARE(second->text(0), u"其他"_s);

    tree->setCurrentItem(second);
    // The child of ID 3 takes 5, and the sibling of that new node takes 6. Both must record parent
    // 00000003 rather than the other "其他".
    QVERIFY(withNameDialog(u"拖车"_s, [&] { trigger(&screen, "ToolBtnZiJi"); }));
    QVERIFY(withNameDialog(u"轿车"_s, [&] { trigger(&screen, "ToolBtnTongJi"); }));
    QCOMPARE(rows(u"select N_TYPE_F_ID from T_ZC_TYPE where N_TYPE_ID in ('00000005','00000006') order by N_TYPE_ID"_s),
             (QStringList{u"00000003"_s, u"00000003"_s}));

    // The rename and the delete each act on their own row: ID 3 becomes "特种车" and ID 5 is removed,
    // while ID 1 keeps its name.
    tree->setCurrentItem(second);
    QVERIFY(withNameDialog(u"特种车"_s, [&] { trigger(&screen, "ToolBtnEdit"); }));
    tree->setCurrentItem(node(tree, u"拖车"_s));
    trigger(&screen, "ToolBtnDel");
    QCOMPARE(rows(u"select N_TYPE_ID, N_TYPE_CODE from T_ZC_TYPE order by N_TYPE_ID"_s),
             (QStringList{u"00000001|其他"_s, u"00000002|车辆"_s, u"00000003|特种车"_s, u"00000004|杂项"_s,
                          u"00000006|轿车"_s}));
}

void TestReference::treeInsertFailureLeavesNothing_data()
{
    // Whether to use the department screen, whether the failing add is a child or a sibling, and
    // the expected prompt. Types report child and sibling differently; departments use one
    // message.
    QTest::addColumn<bool>("departments");
    QTest::addColumn<bool>("asChild");
    QTest::addColumn<QString>("message");

    QTest::newRow("type sibling") << false << false << u"新增同级失败！"_s;
    QTest::newRow("type child") << false << true << u"新增子级失败！"_s;
    QTest::newRow("department sibling") << true << false << u"新增失败！"_s;
    QTest::newRow("department child") << true << true << u"新增失败！"_s;
}

void TestReference::treeInsertFailureLeavesNothing()
{
    QFETCH(bool, departments);
    QFETCH(bool, asChild);
    QFETCH(QString, message);

    // The counter lags behind the table, so the next key is taken: the insert fails.
    const QString table = departments ? u"JCGL_BMWH"_s : u"T_ZC_TYPE"_s;
    if (departments) {
        exec(u"insert into JCGL_BMWH(BMCODE, BMMC, PARENTCODE) values('BM00000001','总部','BM')"_s);
        exec(u"insert into JCGL_BMWH(BMCODE, BMMC, PARENTCODE) values('BM00000002','仓库','BM')"_s);
    } else {
        exec(u"insert into T_ZC_TYPE(N_TYPE_ID, N_TYPE_Z_ID, N_TYPE_F_ID, N_TYPE_CODE) values('00000001','00000001','0','总类')"_s);
        exec(u"insert into T_ZC_TYPE(N_TYPE_ID, N_TYPE_Z_ID, N_TYPE_F_ID, N_TYPE_CODE) values('00000002','00000002','0','仓库')"_s);
    }
    exec(u"insert into DH(tableName, dh) values('%1','00000001')"_s.arg(table));
    // Both screens derive from ReferenceTreeScreen, so the rest of the test runs the same for
    // either table.
    std::unique_ptr<ReferenceTreeScreen> screen;
    if (departments)
        screen = std::make_unique<TfrmSet_Depart>();
    else
        screen = std::make_unique<TFrmGDZCType>();
    ReferenceTree *tree = screen->tree();
    const QStringList before = treeLines(tree);
    QTreeWidgetItem *first = node(tree, departments ? u"总部"_s : u"总类"_s);
    tree->setCurrentItem(first);

    // The name dialog still opens; the failure comes only when the row is written.
    QVERIFY(withNameDialog(u"新的"_s, [&] { trigger(screen.get(), asChild ? "ToolBtnZiJi" : "ToolBtnTongJi"); }));
    QCOMPARE(m_fixture->prompt.messages.size(), 1);
    QCOMPARE(m_fixture->prompt.messages[0].caption, Hint);
    QCOMPARE(m_fixture->prompt.messages[0].text, message);
    QCOMPARE(rows(u"select * from %1"_s.arg(table)).size(), 2);
    QCOMPARE(dh(table), u"00000001"_s); // the number went back with the transaction
    QVERIFY(logRows().isEmpty());
    // The tree and its selection are unchanged, so no node was added for the failed row.
    QCOMPARE(treeLines(tree), before);
    QCOMPARE(tree->currentItem(), first);

    // Nothing stays open: the next add succeeds with the following number.
    exec(u"update DH set dh = '00000002' where tableName = '%1'"_s.arg(table));
    QVERIFY(withNameDialog(u"新的"_s, [&] { trigger(screen.get(), "ToolBtnZiJi"); }));
    QCOMPARE(rows(u"select * from %1"_s.arg(table)).size(), 3);
    QCOMPARE(logRows().size(), 1);
}

void TestReference::treeRenameAndDeleteFailures()
{
    exec(u"insert into T_ZC_TYPE(N_TYPE_ID, N_TYPE_Z_ID, N_TYPE_F_ID, N_TYPE_CODE) values('00000001','00000001','0','总类')"_s);
    exec(u"insert into JCGL_BMWH(BMCODE, BMMC, PARENTCODE) values('BM00000001','总部','BM')"_s);
    TFrmGDZCType types;
    TfrmSet_Depart departments;
    // The tables vanish under the open screens: every write fails. Client
    // statements may not drop tables; the database's owner does.
    QVERIFY(m_fixture->server.runAsOwner(1, u"drop table T_ZC_TYPE; drop table JCGL_BMWH"_s));

    types.tree()->setCurrentItem(node(types.tree(), u"总类"_s));
    // The dialog opens, but the write fails, so the node keeps its old text.
    QVERIFY(withNameDialog(u"改名"_s, [&] { trigger(&types, "ToolBtnEdit"); }));
    QCOMPARE(types.tree()->currentItem()->text(0), u"总类"_s);
    trigger(&types, "ToolBtnDel"); // fails silently
    QCOMPARE(types.tree()->currentItem()->text(0), u"总类"_s);

    departments.tree()->setCurrentItem(node(departments.tree(), u"总部"_s));
    QVERIFY(withNameDialog(u"改名"_s, [&] { trigger(&departments, "ToolBtnEdit"); }));
    QCOMPARE(departments.tree()->currentItem()->text(0), u"总部"_s);
    // The department delete on a dropped table prompts its employee message. The type delete at
    // 495 adds no prompt, so the expected list is type rename, department rename, then this.
    trigger(&departments, "ToolBtnDel");
    QCOMPARE(departments.tree()->currentItem()->text(0), u"总部"_s);

    QCOMPARE(m_fixture->prompt.texts(),
             (QStringList{u"修改失败！"_s, u"修改失败！"_s, u"该部门底下还有员工，不允许删除!"_s}));
    QVERIFY(logRows().isEmpty());
}

void TestReference::raceTreeNodeChangedElsewhere_data()
{
    QTest::addColumn<QString>("first"); // what the first workstation does: "rename" or "delete"
    QTest::addColumn<QString>("late");  // then the one that read the tree before: "rename" or "delete"
    QTest::addColumn<QStringList>("stored");
    QTest::addColumn<QString>("message");
    // Both rows where the first workstation renamed expect the "modified" message; the
    // delete-first row expects the "deleted" message and no stored rows.
    const QString changed = u"该资料已被其他用户修改，请刷新后重试！"_s;
    QTest::newRow("rename after a rename") << "rename" << "rename" << QStringList{u"00000001|办公用品"_s} << changed;
    QTest::newRow("delete after a rename") << "rename" << "delete" << QStringList{u"00000001|办公用品"_s} << changed;
    QTest::newRow("rename after a delete") << "delete" << "rename" << QStringList() << u"该资料已被其他用户删除！"_s;
}

// Two workstations show the type tree; the first renames or deletes a
// type, the second, from the tree as it read it, changes nothing and sees
// the tree as stored.
void TestReference::raceTreeNodeChangedElsewhere()
{
    QFETCH(QString, first);
    QFETCH(QString, late);
    QFETCH(QStringList, stored);
    QFETCH(QString, message);
    exec(u"insert into T_ZC_TYPE(N_TYPE_ID, N_TYPE_Z_ID, N_TYPE_F_ID, N_TYPE_CODE) values('00000001','00000001','0','办公设备')"_s);
    // `stale` is built before the change, so its tree holds the type as it was first read.
    TFrmGDZCType stale;
    TFrmGDZCType earlier;
    earlier.tree()->setCurrentItem(node(earlier.tree(), u"办公设备"_s));
    if (first == u"rename")
        QVERIFY(withNameDialog(u"办公用品"_s, [&] { trigger(&earlier, "ToolBtnEdit"); }));
    else
        trigger(&earlier, "ToolBtnDel");
    // The first workstation's change succeeds without any prompt.
    QVERIFY(m_fixture->prompt.messages.isEmpty());

    stale.tree()->setCurrentItem(node(stale.tree(), u"办公设备"_s));
    QStringList asked; // the texts the name dialogs opened with
    if (late == u"rename") {
        // The refused name is offered again for the type as stored ("取消" there).
        QTimer answering;
        answering.setInterval(0);
        QObject::connect(&answering, &QTimer::timeout, [&] {
            if (auto *dialog = openDialog<TfrmSet_Name>()) {
                asked << dialog->nameEdit()->text();
                if (asked.size() == 1) {
                    dialog->nameEdit()->setText(u"设备"_s);
                    clickButton(dialog, u"确定"_s);
                } else {
                    clickButton(dialog, u"取消"_s);
                }
            }
        });
        answering.start();
        trigger(&stale, "ToolBtnEdit");
        answering.stop();
        // After a rename elsewhere, a second dialog opens with the name just typed. After a delete
        // elsewhere, only the first dialog opens.
        QCOMPARE(asked, first == u"rename" ? (QStringList{u"办公设备"_s, u"设备"_s}) : QStringList{u"办公设备"_s});
    } else {
        trigger(&stale, "ToolBtnDel");
    }
    QCOMPARE(m_fixture->prompt.texts(), QStringList{message});
    QCOMPARE(rows(u"select N_TYPE_ID, N_TYPE_CODE from T_ZC_TYPE"_s), stored);
    // The late screen ends up showing the tree the earlier screen shows, read back from the table.
    QCOMPARE(treeLines(stale.tree()), treeLines(earlier.tree()));
    // Only the first workstation's change is logged; the refused change writes no log row.
    QCOMPARE(logRows().size(), 1);
}

void TestReference::raceSupplierChangedElsewhere_data()
{
    QTest::addColumn<bool>("deleting"); // the late workstation deletes, else saves its change
    QTest::newRow("save after a save") << false;
    QTest::newRow("delete after a save") << true;
}

// A supplier saved by another workstation after this one read it: this
// one's save or delete is refused and the other's change stays. (The list
// screens share the browse dataset, so the other workstation is a second
// connection writing what its screen writes.)
void TestReference::raceSupplierChangedElsewhere()
{
    QFETCH(bool, deleting);
    // The seeded supplier starts at version 0; the guarded update at 592 affects one row only
    // because of that.
    exec(u"insert into T_ZC_GONGYINGS(N_GYS_ID, N_GYS_NAME) values('00000001','甲')"_s);
    TFrmGDZCGYShang screen;
    auto *name = screen.findChild<QLineEdit *>(u"LabeledEditName"_s);
    if (!deleting) {
        // The edit starts before the other connection writes, so the screen holds the row at
        // version 0.
        trigger(&screen, "ToolBtnEdit");
        name->setText(u"后改的"_s);
    }
    // A second connection whose exec returns the number of affected rows. It raises the version
    // and then renames, in two statements.
    auto other = m_fixture->server.connectToAccountSet();
    QCOMPARE(other->exec(u"DataSetProvider1"_s, u"update T_ZC_GONGYINGS set I_VERSION = I_VERSION + 1 "
                                                u"where N_GYS_ID = '00000001' and I_VERSION = 0"_s),
             1);
    QCOMPARE(other->exec(u"DataSetProvider1"_s, u"update T_ZC_GONGYINGS set N_GYS_NAME = '先改的' where N_GYS_ID = '00000001'"_s), 1);

    trigger(&screen, deleting ? "ToolBtnDel" : "ToolBtnSave");
    QCOMPARE(m_fixture->prompt.lastText(), u"该资料已被其他用户修改，请刷新后重试！"_s);
    // The NULL state shows that the refused delete did not mark the row, and the name is the other
    // connection's.
    QCOMPARE(rows(u"select N_GYS_NAME, N_STATE from T_ZC_GONGYINGS"_s), QStringList{u"先改的|<null>"_s});
    QVERIFY(logRows().isEmpty());
    if (!deleting) {
        // The input stays until "取消", which reads the supplier again.
        QVERIFY(screen.isEditing());
        QCOMPARE(name->text(), u"后改的"_s);
        trigger(&screen, "ToolBtnCancel");
    }
    // In both rows the field ends up showing the other connection's name: after "取消" when saving,
    // and right after the refused delete when deleting.
    QCOMPARE(name->text(), u"先改的"_s);
}

void TestReference::departmentsAnyDepthUnderBM()
{
    TfrmSet_Depart screen;
    ReferenceTree *tree = screen.tree();
    // ToolBtnTongJi on the root opens no dialog, and no prompt appears either (checked at 619).
    // ToolBtnZiJi on the root adds a top-level department.
    QVERIFY(!withNameDialog(u"x"_s, [&] { trigger(&screen, "ToolBtnTongJi"); }));
    QVERIFY(withNameDialog(u"总部"_s, [&] { trigger(&screen, "ToolBtnZiJi"); }));
    QVERIFY(withNameDialog(u"O'Brien 分部"_s, [&] { trigger(&screen, "ToolBtnTongJi"); }));
    // Each name is a child of the one before. Departments have no depth limit, unlike types.
    for (const QString &name : {u"一级"_s, u"二级"_s, u"三级"_s, u"四级"_s})
        QVERIFY(withNameDialog(name, [&] { trigger(&screen, "ToolBtnZiJi"); }));
    QVERIFY(m_fixture->prompt.messages.isEmpty());

    // Codes are "BM" followed by the eight-digit number. Top-level departments have PARENTCODE
    // 'BM'.
    QCOMPARE(rows(u"select BMCODE, BMMC, PARENTCODE from JCGL_BMWH order by BMCODE"_s),
             (QStringList{u"BM00000001|总部|BM"_s, u"BM00000002|O'Brien 分部|BM"_s,
                          u"BM00000003|一级|BM00000002"_s, u"BM00000004|二级|BM00000003"_s,
                          u"BM00000005|三级|BM00000004"_s, u"BM00000006|四级|BM00000005"_s}));
    // The second add's log row keeps the single quote as typed.
    QCOMPARE(logRows().value(1), u"固定资产|新增|部门维护,新增部门：O'Brien 分部"_s);
    // DH holds the last number used, 00000006 after six adds.
    QCOMPARE(dh(u"JCGL_BMWH"_s), u"00000006"_s);

    TfrmSet_Depart reopened;
    QCOMPARE(treeLines(reopened.tree()), treeLines(tree));
    QCOMPARE(treeLines(tree),
             (QStringList{u"全部"_s, u"  总部"_s, u"  O'Brien 分部"_s, u"    一级"_s, u"      二级"_s,
                          u"        三级"_s, u"          四级"_s}));
}

void TestReference::departmentDeleteAndRename()
{
    exec(u"insert into JCGL_BMWH(BMCODE, BMMC, PARENTCODE) values('BM00000001','总部','BM')"_s);
    exec(u"insert into JCGL_BMWH(BMCODE, BMMC, PARENTCODE) values('BM00000002','财务科','BM00000001')"_s);
    exec(u"insert into JCGL_BMWH(BMCODE, BMMC, PARENTCODE) values('BM00000003','后勤','BM')"_s);
    TfrmSet_Depart screen;
    ReferenceTree *tree = screen.tree();

    // The root is neither renamed nor deleted, and nothing is asked.
    QVERIFY(!withNameDialog(u"x"_s, [&] { trigger(&screen, "ToolBtnEdit"); }));
    trigger(&screen, "ToolBtnDel");
    tree->setCurrentItem(node(tree, u"总部"_s));
    trigger(&screen, "ToolBtnDel");
    QCOMPARE(m_fixture->prompt.messages.size(), 1);
    QCOMPARE(m_fixture->prompt.messages[0].caption, Hint);
    QCOMPARE(m_fixture->prompt.messages[0].text, u"该部门底下还有子部门，不允许删除!"_s);

    tree->setCurrentItem(node(tree, u"后勤"_s));
    // The cancelled rename writes nothing; the log holds only the later rename.
    QVERIFY(withNameDialog(QString(), [&] { trigger(&screen, "ToolBtnEdit"); }));
    QCOMPARE(withNameDialog(u"O'Brien 后勤"_s, [&] { trigger(&screen, "ToolBtnEdit"); }), u"后勤"_s);
    tree->setCurrentItem(node(tree, u"财务科"_s));
    trigger(&screen, "ToolBtnDel");

    QCOMPARE(rows(u"select BMCODE, BMMC, PARENTCODE from JCGL_BMWH order by BMCODE"_s),
             (QStringList{u"BM00000001|总部|BM"_s, u"BM00000003|O'Brien 后勤|BM"_s}));
    QCOMPARE(logRows(), (QStringList{u"固定资产|修改|部门维护,修改部门：O'Brien 后勤"_s,
                                     u"固定资产|删除|部门维护,删除部门：财务科"_s}));
    QCOMPARE(treeLines(tree), (QStringList{u"全部"_s, u"  总部"_s, u"  O'Brien 后勤"_s}));
}

void TestReference::departmentPicker_data()
{
    QTest::addColumn<QString>("chosen"); // node text; empty: the root
    QTest::addColumn<QString>("how");    // "select", "double-click" or "close"
    QTest::addColumn<bool>("dialogOK");
    QTest::addColumn<QStringList>("left");

    // The quoted name is inserted with a doubled quote at 696 and read back with a single one.
    QTest::newRow("department") << u"O'Brien 科"_s << u"select"_s << true
                                << QStringList{u"BM00000002|O'Brien 科"_s};
    QTest::newRow("double-click") << u"总部"_s << u"double-click"_s << true
                                  << QStringList{u"BM00000001|总部"_s};
    QTest::newRow("root") << QString() << u"select"_s << true << QStringList();
    QTest::newRow("closed") << u"总部"_s << u"close"_s << false << QStringList();
}

void TestReference::pickerToolbarsShowIcons()
{
    TfrmSelect_Depart departments;
    QVERIFY(toolbarShowsIcons(&departments));
    TFrmselect_GDZCGYShang suppliers;
    QVERIFY(toolbarShowsIcons(&suppliers));
}

void TestReference::departmentPicker()
{
    QFETCH(QString, chosen);
    QFETCH(QString, how);
    QFETCH(bool, dialogOK);
    QFETCH(QStringList, left);

    exec(u"insert into JCGL_BMWH(BMCODE, BMMC, PARENTCODE) values('BM00000001','总部','BM')"_s);
    exec(u"insert into JCGL_BMWH(BMCODE, BMMC, PARENTCODE) values('BM00000002','O''Brien 科','BM00000001')"_s);
    // Setting the flag first shows that constructing the picker clears it.
    loginValues().DialogOK = true;
    TfrmSelect_Depart picker;
    QCOMPARE(picker.windowTitle(), u"请选择部门"_s);
    QVERIFY(!loginValues().DialogOK);
    QCOMPARE(treeLines(picker.tree()), (QStringList{u"全部"_s, u"  总部"_s, u"    O'Brien 科"_s}));

    // An empty `chosen` selects the root.
    QTreeWidgetItem *item = chosen.isEmpty() ? picker.tree()->root() : node(picker.tree(), chosen);
    picker.tree()->setCurrentItem(item);
    // The double-click is simulated by emitting the tree's signal for the chosen item.
    if (how == u"double-click")
        emit picker.tree()->itemDoubleClicked(item, 0);
    else
        trigger(&picker, how == u"close" ? "ToolBtnClose" : "ToolBtnSelect");

    // DialogOK follows the dialog's result: true with Accepted, false with Rejected.
    QCOMPARE(loginValues().DialogOK, dialogOK);
    if (dialogOK) {
        QCOMPARE(picker.result(), int(QDialog::Accepted));
        // The chosen department is read from ADOQryComm. Choosing the root still accepts but
        // leaves that dataset empty.
        ClientDataSet &query = dataModule().ADOQryComm;
        QStringList found;
        for (query.first(); !query.eof(); query.next())
            found << query.text(u"BMCODE"_s) + u'|' + query.text(u"BMMC"_s);
        QCOMPARE(found, left);
    } else {
        QCOMPARE(picker.result(), int(QDialog::Rejected));
    }
}

void TestReference::pickersAnswerTheirCallers()
{
    exec(u"insert into JCGL_BMWH(BMCODE, BMMC, PARENTCODE) values('BM00000001','总部','BM')"_s);
    exec(u"insert into T_ZC_GONGYINGS(N_GYS_ID, N_GYS_NAME) values('00000007','O''Brien')"_s);
    // pickers::clear() runs at both the start and the end of this test.
    pickers::clear();
    ScreenRegistry registry;
    registerReferenceScreens(registry);

    std::optional<QVariantMap> row;
    // pick() shows its picker modally and returns the chosen row, or nullopt; withDialog answers
    // that picker.
    const auto pickDepartment = [&] { row = pickers::pick(pickers::Department, nullptr); };
    // Builds an answer that selects the named node, or the root for an empty text, then presses
    // select.
    const auto chooseDepartment = [](const QString &text) {
        return std::function<void(TfrmSelect_Depart *)>([text](TfrmSelect_Depart *picker) {
            ReferenceTree *tree = picker->tree();
            tree->setCurrentItem(text.isEmpty() ? tree->root() : node(tree, text));
            trigger(picker, "ToolBtnSelect");
        });
    };
    QVERIFY(withDialog(chooseDepartment(u"总部"_s), pickDepartment));
    QVERIFY(row);
    QCOMPARE(row->value(u"BMMC"_s).toString(), u"总部"_s);
    QCOMPARE(row->value(u"BMCODE"_s).toString(), u"BM00000001"_s);
    QVERIFY(!loginValues().DialogOK);
    // The root chooses no department: the caller's field stays as it was.
    QVERIFY(withDialog(chooseDepartment(QString()), pickDepartment));
    QVERIFY(!row);
    QVERIFY(!loginValues().DialogOK);

    const auto pickSupplier = [&] { row = pickers::pick(pickers::Supplier, nullptr); };
    // Closing the supplier picker returns no row, and selecting returns the only seeded supplier
    // with its quoted name.
    QVERIFY(withDialog(std::function<void(TFrmselect_GDZCGYShang *)>(
                           [](TFrmselect_GDZCGYShang *picker) { trigger(picker, "ToolBtnClose"); }),
                       pickSupplier));
    QVERIFY(!row);
    QVERIFY(withDialog(std::function<void(TFrmselect_GDZCGYShang *)>(
                           [](TFrmselect_GDZCGYShang *picker) { trigger(picker, "ToolBtnSelect"); }),
                       pickSupplier));
    QVERIFY(row);
    QCOMPARE(row->value(u"N_GYS_ID"_s).toString(), u"00000007"_s);
    QCOMPARE(row->value(u"N_GYS_NAME"_s).toString(), u"O'Brien"_s);
    QVERIFY(!loginValues().DialogOK);
    pickers::clear();
}

void TestReference::supplierAddModifyDelete()
{
    TFrmGDZCGYShang screen;
    auto *name = screen.findChild<QLineEdit *>(u"LabeledEditName"_s);
    auto *phone = screen.findChild<QLineEdit *>(u"LabeledEditTel"_s);
    auto *contact = screen.findChild<QLineEdit *>(u"LabeledEditLXR"_s);
    auto *remark = screen.findChild<QPlainTextEdit *>(u"MemoBeiZhu"_s);
    QVERIFY(name && phone && contact && remark);
    // The grid shows four captions in this order.
    QCOMPARE(screen.grid()->visibleCaptions(), (QStringList{u"供应商名称"_s, u"电话"_s, u"联系人"_s, u"备注"_s}));

    // Browse state; "修改" and "删除" on an empty list do nothing.
    QVERIFY(enabled(&screen, "ToolBtnNew") && !enabled(&screen, "ToolBtnSave") && !enabled(&screen, "ToolBtnCancel"));
    QVERIFY(name->isReadOnly() && remark->isReadOnly() && screen.grid()->isEnabled());
    // Edit and delete on an empty list stay in browse state and prompt nothing.
    trigger(&screen, "ToolBtnEdit");
    trigger(&screen, "ToolBtnDel");
    QVERIFY(!screen.isEditing());
    QVERIFY(m_fixture->prompt.messages.isEmpty());

    // New switches to edit state. The fields become writable, the grid is disabled and the ID is
    // assigned at once, 00000001 with no DH row.
    trigger(&screen, "ToolBtnNew");
    QVERIFY(!enabled(&screen, "ToolBtnNew") && enabled(&screen, "ToolBtnSave") && enabled(&screen, "ToolBtnCancel"));
    QVERIFY(!name->isReadOnly() && !remark->isReadOnly() && !screen.grid()->isEnabled());
    QCOMPARE(screen.currentId(), u"00000001"_s);
    name->setText(u"O'Brien 公司"_s);
    phone->setText(u"010-1234"_s);
    contact->setText(u"张三"_s);
    remark->setPlainText(u"第一行\n第二行"_s);
    // Saving returns to browse state. The multi-line remark is stored with its newline, and
    // N_STATE stays NULL.
    trigger(&screen, "ToolBtnSave");
    QVERIFY(!screen.isEditing());
    QVERIFY(name->isReadOnly());
    QCOMPARE(rows(u"select N_GYS_ID, N_GYS_NAME, N_GYS_TEL, N_GYS_LX_REN, N_REMARK, N_STATE from T_ZC_GONGYINGS"_s),
             QStringList{u"00000001|O'Brien 公司|010-1234|张三|第一行\n第二行|<null>"_s});
    QCOMPARE(screen.grid()->dataSet()->recordCount(), 1);

    trigger(&screen, "ToolBtnNew");
    name->setText(u"华北供应"_s);
    trigger(&screen, "ToolBtnSave");
    QCOMPARE(name->text(), u"华北供应"_s);

    // Back to the first supplier: the fields follow the grid.
    QVERIFY(screen.grid()->dataSet()->locate(u"N_GYS_ID"_s, u"00000001"_s));
    QCOMPARE(name->text(), u"O'Brien 公司"_s);
    QCOMPARE(remark->toPlainText(), u"第一行\n第二行"_s);
    trigger(&screen, "ToolBtnEdit");
    QVERIFY(screen.isEditing());
    phone->setText(u"020-5678"_s);
    trigger(&screen, "ToolBtnSave");
    // After saving an edit, the same row stays current.
    QCOMPARE(screen.currentId(), u"00000001"_s);
    QCOMPARE(phone->text(), u"020-5678"_s);

    // The first delete is answered No and removes nothing; the test expects the second delete to
    // go ahead once the queued answer is used.
    m_fixture->prompt.answers = {QMessageBox::No};
    trigger(&screen, "ToolBtnDel");
    QCOMPARE(rows(u"select N_GYS_ID from T_ZC_GONGYINGS where N_STATE is null"_s).size(), 2);
    trigger(&screen, "ToolBtnDel");
    QCOMPARE(m_fixture->prompt.messages.size(), 2);
    QCOMPARE(m_fixture->prompt.messages[1].caption, Hint);
    QCOMPARE(m_fixture->prompt.messages[1].text, u"确实要删除吗？"_s);
    QCOMPARE(m_fixture->prompt.messages[1].buttons, QMessageBox::Yes | QMessageBox::No);

    // The row stays, marked; the list no longer shows it.
    QCOMPARE(rows(u"select N_GYS_ID, N_GYS_TEL, N_STATE from T_ZC_GONGYINGS order by N_GYS_ID"_s),
             (QStringList{u"00000001|020-5678|已删除"_s, u"00000002||<null>"_s}));
    QCOMPARE(screen.grid()->dataSet()->recordCount(), 1);
    QCOMPARE(screen.currentId(), u"00000002"_s);
    QCOMPARE(logRows(), (QStringList{u"固定资产|新增|新增固定资产供应商：O'Brien 公司"_s,
                                     u"固定资产|新增|新增固定资产供应商：华北供应"_s,
                                     u"固定资产|修改|修改固定资产供应商：O'Brien 公司"_s,
                                     u"固定资产|删除|删除固定资产供应商：O'Brien 公司"_s}));
}

void TestReference::supplierNameChecks()
{
    // Two suppliers share a name, and DH at 2 makes the next new ID 00000003.
    exec(u"insert into T_ZC_GONGYINGS(N_GYS_ID, N_GYS_NAME) values('00000001','同名')"_s);
    exec(u"insert into T_ZC_GONGYINGS(N_GYS_ID, N_GYS_NAME) values('00000002','同名')"_s);
    exec(u"insert into DH(tableName, dh) values('T_ZC_GONGYINGS','00000002')"_s);
    TFrmGDZCGYShang screen;
    auto *name = screen.findChild<QLineEdit *>(u"LabeledEditName"_s);

    trigger(&screen, "ToolBtnNew");
    // A name of blanks only is refused with a hinted prompt; the screen stays editing and nothing
    // is written.
    name->setText(u"   "_s);
    trigger(&screen, "ToolBtnSave");
    QCOMPARE(m_fixture->prompt.texts(), QStringList{u"名称不能为空，请输入！"_s});
    QCOMPARE(m_fixture->prompt.messages[0].caption, Hint);
    QVERIFY(screen.isEditing());
    QCOMPARE(rows(u"select * from T_ZC_GONGYINGS"_s).size(), 2);

    // Leading blanks are kept, and the grid shows the saved row.
    name->setText(u"  前导空格"_s);
    trigger(&screen, "ToolBtnSave");
    QCOMPARE(rows(u"select N_GYS_NAME from T_ZC_GONGYINGS where N_GYS_ID = '00000003'"_s),
             QStringList{u"  前导空格"_s});
    QCOMPARE(screen.currentId(), u"00000003"_s);

    // Saving either of two equal names shows the first of them.
    QVERIFY(screen.grid()->dataSet()->locate(u"N_GYS_ID"_s, u"00000002"_s));
    trigger(&screen, "ToolBtnEdit");
    trigger(&screen, "ToolBtnSave");
    QCOMPARE(screen.currentId(), u"00000001"_s);
}

void TestReference::closingAsksBeforeDroppingInput()
{
    // The screen is shown so that Escape and close act on a visible window.
    TFrmGDZCGYShang screen;
    screen.show();
    trigger(&screen, "ToolBtnNew");
    screen.findChild<QLineEdit *>(u"LabeledEditName"_s)->setText(u"未保存"_s);

    // Escape, answered No: the screen stays with the input.
    m_fixture->prompt.answers = {QMessageBox::No};
    QTest::keyClick(&screen, Qt::Key_Escape);
    QCOMPARE(m_fixture->prompt.texts(), QStringList{u"当前信息未保存，确定要关闭吗?"_s});
    QCOMPARE(m_fixture->prompt.messages[0].caption, QString());
    QVERIFY(screen.isVisible());
    QCOMPARE(screen.findChild<QLineEdit *>(u"LabeledEditName"_s)->text(), u"未保存"_s);

    // The close box asks the same; Yes closes.
    m_fixture->prompt.answers = {QMessageBox::Yes};
    // close() returns true once Yes is answered. Exactly one more prompt was shown, so there are
    // two in total.
    QVERIFY(screen.close());
    QCOMPARE(m_fixture->prompt.messages.size(), 2);
    QVERIFY(!screen.isVisible());

    // In browse state nothing is asked.
    TFrmGDZCGYShang browsing;
    browsing.show();
    QVERIFY(browsing.close());
    QCOMPARE(m_fixture->prompt.messages.size(), 2);
}

void TestReference::supplierCancelAndFailedSave()
{
    exec(u"insert into T_ZC_GONGYINGS(N_GYS_ID, N_GYS_NAME) values('00000001','甲')"_s);
    exec(u"insert into T_ZC_GONGYINGS(N_GYS_ID, N_GYS_NAME) values('00000002','乙')"_s);
    exec(u"insert into DH(tableName, dh) values('T_ZC_GONGYINGS','00000002')"_s);
    TFrmGDZCGYShang screen;
    auto *name = screen.findChild<QLineEdit *>(u"LabeledEditName"_s);
    QVERIFY(screen.grid()->dataSet()->locate(u"N_GYS_ID"_s, u"00000002"_s));

    // "取消" after "修改" restores the row's texts.
    trigger(&screen, "ToolBtnEdit");
    name->setText(u"改了"_s);
    trigger(&screen, "ToolBtnCancel");
    QCOMPARE(name->text(), u"乙"_s);
    QVERIFY(!screen.isEditing());

    // "取消" after "新增" drops the local row, but its number is used up.
    trigger(&screen, "ToolBtnNew");
    QCOMPARE(screen.grid()->dataSet()->recordCount(), 3);
    QCOMPARE(screen.currentId(), u"00000003"_s);
    name->setText(u"丙"_s);
    // Cancel drops the local row and selects an existing one, but writes nothing.
    trigger(&screen, "ToolBtnCancel");
    QCOMPARE(screen.grid()->dataSet()->recordCount(), 2);
    QVERIFY(!screen.currentId().isEmpty());
    QCOMPARE(name->text(), screen.grid()->dataSet()->text(u"N_GYS_NAME"_s));
    QCOMPARE(rows(u"select * from T_ZC_GONGYINGS"_s).size(), 2);
    // The next new takes 00000004, so the cancelled 00000003 stays used.
    trigger(&screen, "ToolBtnNew");
    QCOMPARE(screen.currentId(), u"00000004"_s);

    // A failed insert is rolled back and reported; the list is read again.
    exec(u"insert into T_ZC_GONGYINGS(N_GYS_ID, N_GYS_NAME, N_STATE) values('00000004','旧','已删除')"_s);
    name->setText(u"丁"_s);
    trigger(&screen, "ToolBtnSave");
    QCOMPARE(m_fixture->prompt.texts(), QStringList{u"新增失败！"_s});
    QVERIFY(!screen.isEditing());
    // After the failure the list is read again: two records, no unsaved row, and the existing row
    // 4 keeps its name.
    QCOMPARE(screen.grid()->dataSet()->recordCount(), 2);
    QCOMPARE(rows(u"select N_GYS_NAME from T_ZC_GONGYINGS where N_GYS_ID = '00000004'"_s), QStringList{u"旧"_s});
    QVERIFY(logRows().isEmpty());
}

void TestReference::supplierPicker()
{
    exec(u"insert into T_ZC_GONGYINGS(N_GYS_ID, N_GYS_NAME) values('00000001','甲')"_s);
    exec(u"insert into T_ZC_GONGYINGS(N_GYS_ID, N_GYS_NAME, N_GYS_TEL) values('00000002','O''Brien','110')"_s);
    {
        // Deleting in the screen hides the supplier from the picker.
        TFrmGDZCGYShang screen;
        QVERIFY(screen.grid()->dataSet()->locate(u"N_GYS_ID"_s, u"00000001"_s));
        trigger(&screen, "ToolBtnDel");
    }
    loginValues().DialogOK = true;
    TFrmselect_GDZCGYShang picker;
    QCOMPARE(picker.windowTitle(), u"选择固定资产供应商"_s);
    QVERIFY(!loginValues().DialogOK);
    // The picker lists only unmarked suppliers, so the one deleted above is left out.
    QCOMPARE(picker.dataSet().recordCount(), 1);
    // Close leaves DialogOK false. Activating a row afterwards still accepts and makes that row
    // current.
    trigger(&picker, "ToolBtnClose");
    QVERIFY(!loginValues().DialogOK);
    emit picker.grid()->rowActivated(0);
    QVERIFY(loginValues().DialogOK);
    QCOMPARE(picker.result(), int(QDialog::Accepted));
    QCOMPARE(picker.dataSet().text(u"N_GYS_NAME"_s), u"O'Brien"_s);

    // An empty list chooses nothing.
    exec(u"update T_ZC_GONGYINGS set N_STATE = '已删除'"_s);
    TFrmselect_GDZCGYShang empty;
    trigger(&empty, "ToolBtnSelect");
    QVERIFY(!loginValues().DialogOK);
    QCOMPARE(empty.result(), int(QDialog::Rejected));
}

void TestReference::dictionaryKindsStayApart()
{
    ScreenRegistry registry;
    registerReferenceScreens(registry);
    for (const QString &kind : {u"位置管理"_s, u"来源管理"_s, u"用途管理"_s}) {
        std::unique_ptr<QDialog> screen(registry.create(kind, nullptr));
        // For these three names the registry creates TFrmGDZCSet, as registeredUnderMenuNames
        // checks, so the cast reaches its grid.
        DataGrid *grid = static_cast<TFrmGDZCSet *>(screen.get())->grid();
        QCOMPARE(grid->dataSet()->recordCount(), 0);
        trigger(screen.get(), "ToolBtnNew");
        // The first two characters of the menu name plus "一", for example "位置管理" gives "位置一".
        screen->findChild<QLineEdit *>(u"LabeledEditName"_s)->setText(kind.left(2) + u"一"_s);
        trigger(screen.get(), "ToolBtnSave");
        QCOMPARE(grid->dataSet()->recordCount(), 1);
    }
    // Each kind stores its own N_KEY_FK, but the IDs come from one sequence across kinds, 1 to 3.
    // I_ORDEY is 0 and the remark is an empty string rather than NULL.
    QCOMPARE(rows(u"select N_DIC_MR_ID, N_KEY_FK, N_DIC_INFO, I_ORDEY, N_REMARK from T_DIC_M "
                  "where N_KEY_FK in ('22','23','24') order by N_DIC_MR_ID"_s),
             (QStringList{u"00000001|22|位置一|0|"_s, u"00000002|23|来源一|0|"_s, u"00000003|24|用途一|0|"_s}));
    // The delivered kinds are untouched.
    QCOMPARE(rows(u"select * from T_DIC_M where N_KEY_FK = '25'"_s).size(), 6);
    QCOMPARE(logRows(), (QStringList{u"固定资产|新增|新增位置管理：位置一"_s, u"固定资产|新增|新增来源管理：来源一"_s,
                                     u"固定资产|新增|新增用途管理：用途一"_s}));
}

void TestReference::dictionaryEditing()
{
    // The screen is built directly from a caption, a column title, the N_KEY_FK value and a
    // number.
    TFrmGDZCSet screen({u"位置管理"_s, u"位置名称"_s, u"22"_s, 1132});
    auto *name = screen.findChild<QLineEdit *>(u"LabeledEditName"_s);
    QVERIFY(name->isReadOnly());

    // A blank name is refused and cleared.
    trigger(&screen, "ToolBtnNew");
    QVERIFY(!name->isReadOnly() && !screen.grid()->isEnabled());
    // A blank name is refused, the field is emptied, and the screen stays editing.
    name->setText(u"  "_s);
    trigger(&screen, "ToolBtnSave");
    QCOMPARE(m_fixture->prompt.texts(), QStringList{u"名称不能为空，请输入！"_s});
    QVERIFY(name->text().isEmpty());
    QVERIFY(screen.isEditing());

    // Saved trimmed; the log shows the field as typed.
    name->setText(u" O'Brien 仓库 "_s);
    trigger(&screen, "ToolBtnSave");
    QVERIFY(!screen.isEditing());
    // The stored and shown name is trimmed; 1022 shows that the log keeps the surrounding spaces.
    QCOMPARE(name->text(), u"O'Brien 仓库"_s);
    // Enter in the field saves as "保存" does.
    trigger(&screen, "ToolBtnNew");
    name->setText(u"二号库"_s);
    // Return in the name field saves and leaves edit state.
    QTest::keyClick(name, Qt::Key_Return);
    QVERIFY(!screen.isEditing());

    QVERIFY(screen.grid()->dataSet()->locate(u"N_DIC_INFO"_s, u"O'Brien 仓库"_s));
    trigger(&screen, "ToolBtnEdit");
    name->setText(u"一号库"_s);
    trigger(&screen, "ToolBtnSave");
    // Saving the rename keeps ID 1 current.
    QCOMPARE(screen.currentId(), u"00000001"_s);

    m_fixture->prompt.answers = {QMessageBox::No};
    // The first delete is answered No. The second removes the row from T_DIC_M entirely, unlike a
    // supplier, which keeps a marked row. The list then moves to the remaining "二号库".
    trigger(&screen, "ToolBtnDel");
    trigger(&screen, "ToolBtnDel");
    QCOMPARE(rows(u"select N_DIC_MR_ID, N_DIC_INFO from T_DIC_M where N_KEY_FK = '22'"_s), QStringList{u"00000002|二号库"_s});
    QCOMPARE(screen.grid()->dataSet()->recordCount(), 1);
    QCOMPARE(name->text(), u"二号库"_s);
    QCOMPARE(logRows(), (QStringList{u"固定资产|新增|新增位置管理： O'Brien 仓库 "_s, u"固定资产|新增|新增位置管理：二号库"_s,
                                     u"固定资产|修改|修改位置管理：一号库"_s, u"固定资产|删除|删除位置管理：一号库"_s}));
}

void TestReference::dictionaryCancelSkipsANumber()
{
    // One existing entry of kind '24', with DH at 1, so new takes 2.
    exec(u"insert into T_DIC_M(N_DIC_MR_ID, N_KEY_FK, N_DIC_INFO) values('00000001','24','办公')"_s);
    exec(u"insert into DH(tableName, dh) values('T_DIC_M','00000001')"_s);
    TFrmGDZCSet screen({u"用途管理"_s, u"用途名称"_s, u"24"_s, 1133});
    auto *name = screen.findChild<QLineEdit *>(u"LabeledEditName"_s);

    trigger(&screen, "ToolBtnNew");
    QCOMPARE(screen.currentId(), u"00000002"_s);
    name->setText(u"生产"_s);
    // Cancel drops the local row: one record, ID 1 current, its name shown, and the table
    // unchanged.
    trigger(&screen, "ToolBtnCancel");
    QCOMPARE(screen.grid()->dataSet()->recordCount(), 1);
    QCOMPARE(screen.currentId(), u"00000001"_s);
    QCOMPARE(name->text(), u"办公"_s);
    QCOMPARE(rows(u"select N_DIC_MR_ID from T_DIC_M where N_KEY_FK = '24'"_s), QStringList{u"00000001"_s});

    trigger(&screen, "ToolBtnNew");
    // The next new takes 3, so the cancelled 2 is never reused, and the saved row is 3.
    QCOMPARE(screen.currentId(), u"00000003"_s);
    name->setText(u"生产"_s);
    trigger(&screen, "ToolBtnSave");
    QCOMPARE(rows(u"select N_DIC_MR_ID, N_DIC_INFO from T_DIC_M where N_KEY_FK = '24' order by N_DIC_MR_ID"_s),
             (QStringList{u"00000001|办公"_s, u"00000003|生产"_s}));

}

// QTEST_MAIN supplies main(), which builds the application object and runs every private slot with
// init and cleanup around each one.
QTEST_MAIN(TestReference)
#include "tst_reference.moc"
