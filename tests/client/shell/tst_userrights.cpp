// Users, rights and passwords: the rights tree, the user-rights screen and
// the password screen against a real server.
#include <QtTest>

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTableWidget>

#include "clientfixture.h"
#include "datagrid.h"
#include "loginvalues.h"
#include "rights.h"
#include "rightstree.h"
#include "rightstreewidget.h"
#include "tfrmmodpwd.h"
#include "tfrmsetuserrights.h"

using namespace Qt::StringLiterals;
using Answers = QList<QMessageBox::StandardButton>;

// Checks the rights-tree model on its own and, against a server started for each test, the
// user-rights and password screens. Every test except those named "tree..." gets a fresh
// ClientFixture in init, already logged in as the administrator, and loses it again in cleanup.
// The helpers prepare and inspect state behind the screens' backs: addUser writes YH rows and sets
// the default password, user and logRemarks read YH and LogFile back, and logInAs switches the
// client to another user. Confirmations are driven through the fixture's scripted prompt, whose
// queued answers are used in order and whose recorded messages the tests compare. expectedRights
// turns a stored string plus a list of changes into the rights string the tree should save.
class TestUserRights : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void treeLayout();
    void treeToggles_data();
    void treeToggles();

    void screenOpensInBrowseState();
    void addingTakesTheFirstFreeCode_data();
    void addingTakesTheFirstFreeCode();
    void saveRefusals_data();
    void saveRefusals();
    void administratorIsProtected();
    void ownChangesTakeEffectAtOnce();
    void deleteAsks_data();
    void deleteAsks();
    void cancelDropsTheEdit_data();
    void cancelDropsTheEdit();
    void closingAsksWhileUnsaved();
    void raceUserChangedElsewhere_data();
    void raceUserChangedElsewhere();

    void administratorSetsAnotherUsersPassword();
    void ownPasswordRefusals_data();
    void ownPasswordRefusals();
    void quotedNameEndToEnd();

private:
    // Inserts a YH row with the name and rights spliced straight into the SQL text, then sets the
    // password to 407259, so every added user can sign in with the default password. The default
    // rights are 110 '1' characters.
    void addUser(int code, const QString &name, const QString &rights = QString(110, u'1'));
    // Returns the YH row for `code` keyed by upper-cased column name. The map is empty when no
    // such row exists, and the tests use that to check that a row was deleted.
    QVariantMap user(int code);
    // Returns the Remark of every LogFile entry for `action` that belongs to the fixed Table_CZ
    // value.
    QStringList logRemarks(const QString &action);
    // Switches the client's login values to user `code` and signs the shared connection in with
    // the default password.
    void logInAs(int code);
    // Whether user `code` of account set 1 signs in with `password`.
    bool signsInWith(int code, const QString &password);
    // Toggles the node at `position` the way a user would, by clicking its state icon.
    static void clickIcon(RightsTreeWidget *tree, int position);
    // Makes the row with YHCODE `code` current on the screen's grid.
    static void selectUser(TFrmsetUserRights &screen, int code);

    // Stays null for the tree tests, which never start a server.
    std::unique_ptr<ClientFixture> m_fixture;
};

// The expected rights string: the tree's positions from `base` (missing and
// unknown characters "0"), then the listed "position:state" changes.
static QString expectedRights(const QString &base, const QString &changes)
{
    // Starts from SavedLength '0' characters, so positions that neither `base` nor `changes`
    // mention come out as not granted.
    QString rights(RightsTree::SavedLength, u'0');
    // Characters at or beyond LastPosition are never copied, and within that range only '1' and
    // '2' are copied. For example, base "1x2" leaves index 1 at '0' because 'x' is skipped.
    for (int i = 0; i < qMin(int(base.size()), RightsTree::LastPosition); ++i) {
        if (base[i] == u'1' || base[i] == u'2')
            rights[i] = base[i];
    }
    for (const QString &change : changes.split(u',', Qt::SkipEmptyParts))
        rights[change.section(u':', 0, 0).toInt() - 1] = change.section(u':', 1, 1).at(0);
    return rights;
}

// Chooses per test function by name, so a new test must start with "tree" only if it needs no
// fixture.
void TestUserRights::init()
{
    // The tree's own tests need no server.
    if (QByteArray(QTest::currentTestFunction()).startsWith("tree"))
        return;
    m_fixture = std::make_unique<ClientFixture>();
    // If the server does not start, QVERIFY fails the test and returns from init before the
    // administrator login.
    QVERIFY(m_fixture->start());
    m_fixture->logInAsAdmin();
}

void TestUserRights::cleanup()
{
    // Resetting an empty unique_ptr after a tree test does nothing. After a server test it
    // destroys the fixture so the next init builds a new one.
    m_fixture.reset();
}

void TestUserRights::addUser(int code, const QString &name, const QString &rights)
{
    m_fixture->server.connectToAccountSet()->exec(
        QStringLiteral("DataSetProvider1"),
        QStringLiteral("insert into YH (YHCODE, YHMC, YHQX, BZ) values (%1, '%2', '%3', '')")
            .arg(code)
            .arg(name, rights));
    // Passes the code as text together with the default password. Later sign-in checks and logInAs
    // depend on that password.
    m_fixture->server.connectToAccountSet()->call(QStringLiteral("SetUserPassword"),
                                                  {QString::number(code), QStringLiteral("407259")});
}

bool TestUserRights::signsInWith(int code, const QString &password)
{
    // Uses a separate connection, so signing in here leaves the client's own login untouched.
    auto client = m_fixture->server.connect();
    // Looks the name up in the stored row, so renamed users are signed in under their current
    // name. A missing user gives an empty name.
    const QString name = user(code).value(QStringLiteral("YHMC")).toString();
    // The SignIn reply is read as a bool: true means the server accepted the name and password.
    return client->call(QStringLiteral("SignIn"), {QStringLiteral("1"), name, password}).toBool();
}

QVariantMap TestUserRights::user(int code)
{
    // Reads straight from the account set with its own connection, not through the screen's data
    // set.
    const ResultSet result = m_fixture->server.connectToAccountSet()->open(
        QStringLiteral("DataSetProvider1"), QStringLiteral("select * from YH where YHCODE = %1").arg(code));
    QVariantMap row;
    // No matching row gives an empty map rather than a map of nulls.
    if (result.rows.isEmpty())
        return row;
    for (int i = 0; i < result.columns.size(); ++i)
        row.insert(result.columns[i].name.toUpper(), result.rows.first()[i]);
    return row;
}

QStringList TestUserRights::logRemarks(const QString &action)
{
    const ResultSet result = m_fixture->server.connectToAccountSet()->open(
        QStringLiteral("DataSetProviderLogFile"),
        QStringLiteral("select Remark from LogFile where Ting = '%1' and Table_CZ = '系统功能'").arg(action));
    QStringList remarks;
    // Remarks keep the order in which the server returns the rows.
    for (const QVariantList &row : result.rows)
        remarks << row.first().toString();
    return remarks;
}

void TestUserRights::logInAs(int code)
{
    const QVariantMap row = user(code);
    LoginValues &login = loginValues();
    login.CurUserName = row.value(QStringLiteral("YHMC")).toString();
    login.CurUserCode = QString::number(code);
    // The same padRights call is repeated in ownChangesTakeEffectAtOnce's expected value, so both
    // sides are padded alike.
    login.CurUserRights = padRights(row.value(QStringLiteral("YHQX")).toString(), login.CurUserName);
    login.CurPassword = QStringLiteral("407259");
    // Signs in the connection the screens use, so later screen actions run as this user. A failed
    // QVERIFY here returns only from this helper.
    QVERIFY(dataModule().SocketConnection1.call(QStringLiteral("SignIn"), {QStringLiteral("1"), login.CurUserName, login.CurPassword}).toBool());
}

void TestUserRights::clickIcon(RightsTreeWidget *tree, int position)
{
    // Scrolls first because a node lying outside the viewport would have an icon rect the click
    // cannot reach.
    tree->scrollToItem(tree->nodeItem(position));
    // Clicks the icon's centre, since clicks on the node's text do not toggle it (see
    // addingTakesTheFirstFreeCode).
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->iconRect(position).center());
}

void TestUserRights::selectUser(TFrmsetUserRights &screen, int code)
{
    // As a click on the row would.
    QAbstractItemModel *model = screen.grid()->view()->model();
    // Looks for the code as exact display text in column 0 and takes the first hit only.
    const QModelIndexList found = model->match(model->index(0, 0), Qt::DisplayRole, QString::number(code), 1, Qt::MatchExactly);
    QVERIFY(!found.isEmpty());
    // Changing the current index is what makes the screen load that user into the name, remark and
    // tree widgets.
    screen.grid()->view()->setCurrentIndex(found.first());
}

void TestUserRights::treeLayout()
{
    RightsTree tree;
    // 56 nodes. Only positions 1 and 42 have no parent.
    QCOMPARE(tree.count(), 56);
    QList<int> roots;
    for (int i = 0; i < tree.count(); ++i) {
        if (tree.node(i).parent < 0)
            roots << tree.node(i).position;
    }
    QCOMPARE(roots, (QList<int>{1, 42}));

    const auto childPositions = [&](int position) {
        QList<int> positions;
        // Children keep their tree order, not their position order, which is why 52 sits between 6
        // and 7 and why 34 is listed under 35.
        for (int child : tree.node(tree.indexOfPosition(position)).children)
            positions << tree.node(child).position;
        return positions;
    };
    QCOMPARE(childPositions(1), (QList<int>{2, 20, 32, 35}));
    QCOMPARE(childPositions(2), (QList<int>{3, 6, 52, 7, 10, 11, 12, 16, 19}));
    QCOMPARE(childPositions(20), (QList<int>{21, 22, 23, 24, 25, 26, 30, 31}));
    QCOMPARE(childPositions(26), (QList<int>{27, 28, 29}));
    QCOMPARE(childPositions(32), (QList<int>{33, 53, 54, 56}));
    QCOMPARE(childPositions(35), (QList<int>{34, 36, 37, 38, 39, 40, 41, 55}));
    QCOMPARE(childPositions(42), (QList<int>{43, 45, 46, 48, 47, 49, 50, 44, 51}));
    QCOMPARE(tree.node(tree.indexOfPosition(35)).text, QStringLiteral("资产维护设置"));
    QCOMPARE(tree.node(tree.indexOfPosition(34)).text, QStringLiteral("通信档案设置"));
    QCOMPARE(tree.node(tree.indexOfPosition(51)).text, QStringLiteral("数据库连接设置"));
    // The text lookup must land on the same node as position 12.
    QCOMPARE(tree.indexOfText(QStringLiteral("资产维护")), tree.indexOfPosition(12));
}

void TestUserRights::treeToggles_data()
{
    QTest::addColumn<QString>("before");   // a user shown earlier
    QTest::addColumn<QString>("stored");   // the shown user's YHQX
    QTest::addColumn<QList<int>>("toggles");
    QTest::addColumn<QString>("changes");  // over `stored`
    // 110 '1' characters: more than the tree saves, so the extra positions must be dropped.
    const QString all(110, u'1');
    // expectedRights cuts `stored` at LastPosition, so this row passes only if rightsString drops
    // everything beyond that position.
    QTest::newRow("stored string shown as it is, only 51 positions saved") << "" << all << QList<int>{} << "";
    QTest::newRow("short string: missing positions not granted") << "" << "1211" << QList<int>{} << "";
    // `before` grants position 2, and the 'x' stored there keeps that state, which is why the
    // expected result has "2:1" where the stored string alone would give '0'.
    QTest::newRow("unknown character keeps the node as it was")
        << QString(51, u'1') << "1x2" << QList<int>{} << "2:1";
    // Unchecking one leaf turns its group 12 and the ancestors 2 and 1 into partly granted ('2').
    QTest::newRow("unchecking a leaf under 资产维护") << "" << all << QList<int>{13} << "13:0,12:2,2:2,1:2";
    // Unchecking a group clears all of its leaves 13 to 15 and leaves its ancestors partly
    // granted.
    QTest::newRow("unchecking 资产维护 itself") << "" << all << QList<int>{12} << "12:0,13:0,14:0,15:0,2:2,1:2";
    QTest::newRow("checking 资产信息查询 grants all its leaves") << "" << "" << QList<int>{20}
        << "20:1,21:1,22:1,23:1,24:1,25:1,26:1,27:1,28:1,29:1,30:1,31:1,1:2";
    // 13, 14 and 15 are all of 12's children, so granting them grants 12, while 2 and 1 stay
    // partly granted.
    QTest::newRow("all leaves of a group grant the group") << "" << "" << QList<int>{13, 14, 15}
        << "13:1,14:1,15:1,12:1,2:2,1:2";
    // Clicking a partly granted group grants it fully, filling in the leaves 14 and 15 that were
    // not clicked.
    QTest::newRow("a partly granted group becomes granted") << "" << "" << QList<int>{13, 12}
        << "13:1,14:1,15:1,12:1,2:2,1:2";
    QTest::newRow("通信档案设置 belongs to 资产维护设置") << "" << "" << QList<int>{34} << "34:1,35:2,1:2";
    QTest::newRow("toggling twice restores every ancestor") << "" << all << QList<int>{51, 51} << "";
    // Only 42's subtree changes. Root 1 and its branch keep their '1's.
    QTest::newRow("unchecking a root clears its subtree only") << "" << all << QList<int>{42}
        << "42:0,43:0,44:0,45:0,46:0,47:0,48:0,49:0,50:0,51:0";
}

void TestUserRights::treeToggles()
{
    QFETCH(QString, before);
    QFETCH(QString, stored);
    QFETCH(QList<int>, toggles);
    QFETCH(QString, changes);
    RightsTree tree;
    // The earlier string is applied first so that state carried over from a previously shown user
    // can be observed.
    tree.setFromRights(before);
    tree.setFromRights(stored);
    for (int position : toggles)
        tree.toggle(position);
    // The expected string is built from the stored string, so only the listed changes may differ.
    QCOMPARE(tree.rightsString(), expectedRights(stored, changes));
}

void TestUserRights::screenOpensInBrowseState()
{
    // Bob's rights grant position 1 and leave position 2 partly granted, and everything after
    // those stays '0'.
    addUser(2, QStringLiteral("bob"), expectedRights(QStringLiteral("12"), QString()));
    TFrmsetUserRights screen;
    QCOMPARE(screen.windowTitle(), QStringLiteral("用户及权限设置"));
    QCOMPARE(screen.statusBar()->findChild<QLabel *>()->text(),
             QStringLiteral("说明：默认密码为：407259，用户登入后可对密码做修改。"));
    QCOMPARE(screen.grid()->visibleCaptions(), (QStringList{QStringLiteral("No"), QStringLiteral("姓名"), QStringLiteral("备注")}));
    const QList<QStringList> rows = screen.grid()->visibleRowsAsText();
    // One row for the administrator and one for bob.
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows[0].value(1), QStringLiteral("admin"));
    QCOMPARE(rows[0].value(2), QStringLiteral("系统管理员"));

    // "0" is the browse state. Adding reports "TRUE" and modifying reports "FALSE".
    QCOMPARE(screen.editMode(), QStringLiteral("0"));
    QVERIFY(screen.newButton()->isEnabled() && screen.deleteButton()->isEnabled() && screen.modifyButton()->isEnabled());
    QVERIFY(!screen.saveButton()->isEnabled() && !screen.cancelButton()->isEnabled());
    QVERIFY(screen.nameEdit()->isReadOnly() && screen.remarkEdit()->isReadOnly());
    QCOMPARE(screen.nameEdit()->text(), QStringLiteral("admin"));
    // The administrator's stored rights are all '1', so position 51 shows as granted.
    QCOMPARE(screen.rightsTree()->rights().state(51), RightsTree::Granted);

    // Another row shows that user; a toggle in browse state is dropped.
    screen.show();
    selectUser(screen, 2);
    QCOMPARE(screen.nameEdit()->text(), QStringLiteral("bob"));
    QCOMPARE(screen.rightsTree()->rights().state(2), RightsTree::PartlyGranted);
    QCOMPARE(screen.rightsTree()->rights().state(3), RightsTree::NotGranted);
    // In browse state the click still changes the tree, but nothing becomes saveable.
    clickIcon(screen.rightsTree(), 3);
    QCOMPARE(screen.rightsTree()->rights().state(3), RightsTree::Granted);
    QVERIFY(!screen.saveButton()->isEnabled());
    // Selecting another row and then coming back reloads bob from the data set, dropping the
    // unsaved toggle.
    selectUser(screen, 1);
    selectUser(screen, 2);
    QCOMPARE(screen.rightsTree()->rights().state(3), RightsTree::NotGranted);
    // A toggle on a user other than the administrator raises no prompt.
    QVERIFY(m_fixture->prompt.messages.isEmpty());
}

void TestUserRights::addingTakesTheFirstFreeCode_data()
{
    QTest::addColumn<QList<int>>("existing");
    QTest::addColumn<int>("expected");
    // The administrator holds code 1, so with 2 and 4 taken the first free code is 3.
    QTest::newRow("gap at 3") << QList<int>{2, 4} << 3;
    QTest::newRow("no gap") << QList<int>{2, 3, 4} << 5;
}

void TestUserRights::addingTakesTheFirstFreeCode()
{
    QFETCH(QList<int>, existing);
    QFETCH(int, expected);
    for (int code : existing)
        addUser(code, QStringLiteral("user%1").arg(code));
    TFrmsetUserRights screen;
    screen.show();
    // The count includes the administrator's row and every existing user.
    const int rows = screen.grid()->dataSet()->recordCount();

    screen.newButton()->trigger();
    QCOMPARE(screen.editMode(), QStringLiteral("TRUE"));
    // Adding appends a row at once, and the grid is locked until the edit is saved or cancelled.
    QCOMPARE(screen.grid()->dataSet()->recordCount(), rows + 1);
    QVERIFY(!screen.grid()->isEnabled() && !screen.newButton()->isEnabled() && screen.saveButton()->isEnabled());
    QVERIFY(!screen.nameEdit()->isReadOnly());
    QVERIFY(screen.nameEdit()->text().isEmpty());
    // A new user starts with no rights at all.
    QCOMPARE(screen.rightsTree()->rights().rightsString(), QString(109, u'0'));

    screen.nameEdit()->setText(QStringLiteral("新用户"));
    screen.remarkEdit()->setText(QStringLiteral("仓库"));
    // Only the image toggles, not the text.
    RightsTreeWidget *tree = screen.rightsTree();
    const QRect text = tree->visualItemRect(tree->nodeItem(20));
    // The click lands near the right end of the node's text, inside its row but outside the icon.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, QPoint(text.right() - 2, text.center().y()));
    QCOMPARE(tree->rights().state(20), RightsTree::NotGranted);
    // Granting 20 grants its whole subtree. Granting 49 then leaves 42 partly granted.
    clickIcon(tree, 20);
    clickIcon(tree, 49);
    screen.saveButton()->trigger();

    QVERIFY(m_fixture->prompt.messages.isEmpty());
    const QVariantMap row = user(expected);
    QCOMPARE(row.value(QStringLiteral("YHMC")).toString(), QStringLiteral("新用户"));
    QCOMPARE(row.value(QStringLiteral("BZ")).toString(), QStringLiteral("仓库"));
    QVERIFY(signsInWith(expected, QStringLiteral("407259")));
    // The expected string traces the two clicks: 20 with each node under it set to '1', root 1
    // partly granted, then 49 set to '1' and 42 partly granted.
    QCOMPARE(row.value(QStringLiteral("YHQX")).toString(),
             expectedRights(QString(), QStringLiteral("20:1,21:1,22:1,23:1,24:1,25:1,26:1,27:1,28:1,29:1,30:1,31:1,1:2,"
                                                      "49:1,42:2")));
    // Exactly one "新增" entry, naming the new user.
    QCOMPARE(logRemarks(QStringLiteral("新增")), QStringList{QStringLiteral("新增用户：新用户")});

    QCOMPARE(screen.editMode(), QStringLiteral("0"));
    QVERIFY(screen.grid()->isEnabled() && !screen.saveButton()->isEnabled());
    // After saving, the appended row stays and no second row appears.
    QCOMPARE(screen.grid()->dataSet()->recordCount(), rows + 1);
    QCOMPARE(screen.nameEdit()->text(), QStringLiteral("新用户"));
}

void TestUserRights::saveRefusals_data()
{
    QTest::addColumn<int>("code");         // 0: a new user
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("clickTree");   // a right toggled before saving
    QTest::addColumn<QString>("message");  // empty: saved
    // A name of only spaces counts as empty.
    QTest::newRow("new user without name") << 0 << "  " << false << "用户名不能为空!";
    QTest::newRow("new user with a taken name") << 0 << "bob" << false << "该用户名已经被占用，请重新选择!";
    // Names are compared without regard to letter case.
    QTest::newRow("taken in other letter case") << 0 << "BOB" << false << "该用户名已经被占用，请重新选择!";
    QTest::newRow("rename to another user's name") << 3 << "bob" << false << "该用户名已经被占用，请重新选择!";
    QTest::newRow("rename to another user's name, then a right")
        << 3 << "bob" << true << "该用户名已经被占用，请重新选择!";
    // Keeping one's own name is not a clash with oneself.
    QTest::newRow("own name unchanged") << 2 << "bob" << true << "";
    QTest::newRow("own name in other letter case") << 2 << "Bob" << false << "";
    QTest::newRow("rename to a free name") << 3 << "dave" << true << "";
}

void TestUserRights::saveRefusals()
{
    QFETCH(int, code);
    QFETCH(QString, name);
    QFETCH(bool, clickTree);
    QFETCH(QString, message);
    addUser(2, QStringLiteral("bob"));
    addUser(3, QStringLiteral("carol"));
    TFrmsetUserRights screen;
    screen.show();
    if (code == 0) {
        screen.newButton()->trigger();
    } else {
        selectUser(screen, code);
        // Modifying requires a selected row, so the user is selected first.
        screen.modifyButton()->trigger();
        QCOMPARE(screen.editMode(), QStringLiteral("FALSE"));
    }
    screen.nameEdit()->setText(name);
    if (clickTree)
        clickIcon(screen.rightsTree(), 13);
    screen.saveButton()->trigger();

    if (message.isEmpty()) {
        QVERIFY(m_fixture->prompt.messages.isEmpty());
        QCOMPARE(screen.editMode(), QStringLiteral("0"));
        QCOMPARE(user(code).value(QStringLiteral("YHMC")).toString(), name);
        QCOMPARE(screen.nameEdit()->text(), name); // the saved user is shown
        // Added users hold every right, so clicking 13 unchecks it and turns 12, 2 and 1 partly
        // granted.
        const QString changes = clickTree ? QStringLiteral("13:0,12:2,2:2,1:2") : QString();
        QCOMPARE(user(code).value(QStringLiteral("YHQX")).toString(), expectedRights(QString(110, u'1'), changes));
        QCOMPARE(logRemarks(QStringLiteral("修改")), QStringList{QStringLiteral("修改用户信息及权限：") + name});
        return;
    }
    // Exactly one prompt, carrying the expected refusal text.
    QCOMPARE(m_fixture->prompt.texts(), QStringList{message});
    QCOMPARE(m_fixture->prompt.messages.first().caption, QStringLiteral("提示"));
    // A refused save leaves the screen in the same edit state, so the user can correct the input.
    QCOMPARE(screen.editMode(), code == 0 ? QStringLiteral("TRUE") : QStringLiteral("FALSE"));
    QVERIFY(screen.saveButton()->isEnabled());
    // After a name clash the name field is cleared. For an empty name the field is not checked.
    if (message != u"用户名不能为空!")
        QVERIFY(screen.nameEdit()->text().isEmpty());
    QCOMPARE(user(2).value(QStringLiteral("YHMC")).toString(), QStringLiteral("bob"));
    QCOMPARE(user(3).value(QStringLiteral("YHMC")).toString(), QStringLiteral("carol"));
    // A refused add would have taken code 4, so that row must not exist.
    QVERIFY(user(4).isEmpty());
}

void TestUserRights::administratorIsProtected()
{
    TFrmsetUserRights screen;
    screen.show();
    QCOMPARE(screen.nameEdit()->text(), QStringLiteral("admin"));

    clickIcon(screen.rightsTree(), 13);
    // Clicking the administrator's tree is refused with a prompt.
    QCOMPARE(m_fixture->prompt.texts(), QStringList{QStringLiteral("系统管理员的权限不能修改！")});
    QCOMPARE(m_fixture->prompt.messages.first().caption, QStringLiteral("提示"));
    // The refused click must leave the node's state as it was.
    QCOMPARE(screen.rightsTree()->rights().state(13), RightsTree::Granted);

    m_fixture->prompt.messages.clear();
    // Deleting the administrator is ignored without any prompt.
    screen.deleteButton()->trigger();
    QVERIFY(m_fixture->prompt.messages.isEmpty());
    // The grid still holds only the administrator's row.
    QCOMPARE(screen.grid()->dataSet()->recordCount(), 1);

    // Name and remark may change; the stored rights, also those the tree
    // does not show, stay.
    QSignalSpy changed(&screen, &TFrmsetUserRights::currentUserChanged);
    screen.modifyButton()->trigger();
    // The click's prompt is not checked here. What matters is that the stored rights stay
    // unchanged.
    clickIcon(screen.rightsTree(), 13);
    screen.remarkEdit()->setText(QStringLiteral("负责人"));
    screen.saveButton()->trigger();
    QCOMPARE(user(1).value(QStringLiteral("BZ")).toString(), QStringLiteral("负责人"));
    QCOMPARE(user(1).value(QStringLiteral("YHQX")).toString(), QString(110, u'1'));
    // The administrator is the logged-in user, so saving that user's record emits the signal once.
    QCOMPARE(changed.count(), 1);
    // The login rights still hold the full string of 110 '1' characters.
    QCOMPARE(loginValues().CurUserRights, QString(110, u'1'));
}

void TestUserRights::ownChangesTakeEffectAtOnce()
{
    addUser(2, QStringLiteral("bob"));
    addUser(3, QStringLiteral("carol"));
    logInAs(2);
    TFrmsetUserRights screen;
    screen.show();
    QSignalSpy changed(&screen, &TFrmsetUserRights::currentUserChanged);

    // Someone else's change leaves the login values alone.
    selectUser(screen, 3);
    screen.modifyButton()->trigger();
    clickIcon(screen.rightsTree(), 49);
    screen.saveButton()->trigger();
    QCOMPARE(changed.count(), 0);
    // Index 48 is position 49: carol's change must not touch bob's login rights.
    QCOMPARE(loginValues().CurUserRights.at(48), u'1');

    selectUser(screen, 2);
    screen.modifyButton()->trigger();
    screen.nameEdit()->setText(QStringLiteral("bobby"));
    clickIcon(screen.rightsTree(), 49);
    screen.saveButton()->trigger();
    QCOMPARE(changed.count(), 1);
    QCOMPARE(loginValues().CurUserName, QStringLiteral("bobby"));
    // The name and the new rights both reach the login values, padded the same way as at sign-in.
    QCOMPARE(loginValues().CurUserRights, padRights(expectedRights(QString(110, u'1'), QStringLiteral("49:0,42:2")),
                                                    QStringLiteral("bobby")));
    // No prompt has appeared before the right checks below.
    QVERIFY(m_fixture->prompt.messages.isEmpty());
    // NoRight now sees position 49 withdrawn. This call is what raises the refusal checked at the
    // end.
    QVERIFY(NoRight(49));
    // Position 50 is still granted, so it adds no second prompt.
    QVERIFY(!NoRight(50));
    QCOMPARE(m_fixture->prompt.texts(), QStringList{QStringLiteral("您的权限不够，请与管理员联系！")});
}

void TestUserRights::deleteAsks_data()
{
    QTest::addColumn<QMessageBox::StandardButton>("answer");
    QTest::newRow("OK deletes") << QMessageBox::Ok;
    QTest::newRow("Cancel keeps") << QMessageBox::Cancel;
}

void TestUserRights::deleteAsks()
{
    QFETCH(QMessageBox::StandardButton, answer);
    addUser(2, QStringLiteral("bob"));
    addUser(3, QStringLiteral("carol"));
    TFrmsetUserRights screen;
    screen.show();
    selectUser(screen, 2);
    // The single queued answer is used for the delete confirmation.
    m_fixture->prompt.answers = {answer};
    screen.deleteButton()->trigger();

    QCOMPARE(m_fixture->prompt.texts(), QStringList{QStringLiteral("确实要删除该操作员吗?")});
    QCOMPARE(m_fixture->prompt.messages.first().caption, QString());
    // The confirmation has no caption and offers OK and Cancel.
    QCOMPARE(m_fixture->prompt.messages.first().buttons, QMessageBox::Ok | QMessageBox::Cancel);
    const bool deleted = answer == QMessageBox::Ok;
    QCOMPARE(user(2).isEmpty(), deleted);
    // Three rows are admin, bob and carol. After the delete the next row, carol, is shown.
    QCOMPARE(screen.grid()->dataSet()->recordCount(), deleted ? 2 : 3);
    QCOMPARE(screen.nameEdit()->text(), deleted ? QStringLiteral("carol") : QStringLiteral("bob"));
    // A kept user leaves no "删除" entry.
    QCOMPARE(logRemarks(QStringLiteral("删除")), deleted ? QStringList{QStringLiteral("删除用户：bob")} : QStringList{});
    QVERIFY(!user(3).isEmpty());
}

void TestUserRights::cancelDropsTheEdit_data()
{
    QTest::addColumn<bool>("adding");
    QTest::newRow("adding") << true;
    QTest::newRow("modifying") << false;
}

void TestUserRights::cancelDropsTheEdit()
{
    QFETCH(bool, adding);
    addUser(2, QStringLiteral("bob"));
    addUser(3, QStringLiteral("carol"));
    TFrmsetUserRights screen;
    screen.show();
    selectUser(screen, 2);
    if (adding) {
        screen.newButton()->trigger();
    } else {
        screen.modifyButton()->trigger();
        // The edit also unchecks root 1, which cancelling must undo.
        clickIcon(screen.rightsTree(), 1);
    }
    screen.nameEdit()->setText(QStringLiteral("zed"));

    // The first cancel is answered No, so the edit goes on with the typed name.
    m_fixture->prompt.answers = {QMessageBox::No};
    screen.cancelButton()->trigger();
    QCOMPARE(screen.editMode(), adding ? QStringLiteral("TRUE") : QStringLiteral("FALSE"));
    QCOMPARE(screen.nameEdit()->text(), QStringLiteral("zed"));

    // This second cancel is not scripted, and its default answer goes ahead with cancelling.
    screen.cancelButton()->trigger();
    QCOMPARE(m_fixture->prompt.messages.size(), 2);
    for (const ScriptedPrompt::Message &message : m_fixture->prompt.messages) {
        QCOMPARE(message.caption, QStringLiteral("系统提示"));
        QCOMPARE(message.text, QStringLiteral("   您确定要取消吗？"));
        QCOMPARE(message.buttons, QMessageBox::Yes | QMessageBox::No);
    }
    QCOMPARE(screen.editMode(), QStringLiteral("0"));
    QVERIFY(screen.grid()->isEnabled() && !screen.saveButton()->isEnabled());
    // A cancelled add drops its appended row, leaving admin, bob and carol.
    QCOMPARE(screen.grid()->dataSet()->recordCount(), 3);
    // After a cancelled add the grid shows its first row, the administrator. After a cancelled
    // modify it returns to bob.
    QCOMPARE(screen.nameEdit()->text(), adding ? QStringLiteral("admin") : QStringLiteral("bob"));
    // The reload shows the stored rights again, so root 1 is granted once more.
    QCOMPARE(screen.rightsTree()->rights().state(1), RightsTree::Granted);
    QVERIFY(user(4).isEmpty());
    QCOMPARE(user(2).value(QStringLiteral("YHMC")).toString(), QStringLiteral("bob"));
}

void TestUserRights::closingAsksWhileUnsaved()
{
    TFrmsetUserRights screen;
    screen.show();
    screen.newButton()->trigger();
    m_fixture->prompt.answers = {QMessageBox::No};
    // With unsaved input, closing asks first, and the scripted No keeps the window open.
    screen.closeButton()->trigger();
    QVERIFY(screen.isVisible());
    QVERIFY(screen.close()); // the unscripted answer is Yes
    QVERIFY(!screen.isVisible());
    QCOMPARE(m_fixture->prompt.messages.size(), 2);
    QCOMPARE(m_fixture->prompt.messages.first().text, QStringLiteral("数据没有保存,是否退出窗体!"));
    QCOMPARE(m_fixture->prompt.messages.first().caption, QStringLiteral("提示"));
    QCOMPARE(m_fixture->prompt.messages.first().buttons, QMessageBox::Yes | QMessageBox::No);

    TFrmsetUserRights browsing;
    browsing.show();
    browsing.closeButton()->trigger();
    QVERIFY(!browsing.isVisible());
    // Closing in browse state adds no prompt to the two already recorded.
    QCOMPARE(m_fixture->prompt.messages.size(), 2);
}

void TestUserRights::raceUserChangedElsewhere_data()
{
    QTest::addColumn<QString>("elsewhere"); // what the other administrator's workstation wrote
    QTest::addColumn<bool>("deleting");     // this one then deletes, else saves its change
    QTest::addColumn<QString>("message");
    // Grants 109 '1' characters to the user, whose stored string starts as 109 '0' characters.
    const QString granted = u"update YH set YHQX = '"_s + QString(109, u'1') + u"' where YHCODE = 2"_s;
    const QString renamed = u"update YH set YHMC = 'robert' where YHCODE = 2"_s;
    const QString deleted = u"delete from YH where YHCODE = 2"_s;
    const QString changedMessage = u"该资料已被其他用户修改，请刷新后重试！"_s;
    const QString deletedMessage = u"该资料已被其他用户删除！"_s;
    QTest::newRow("save after rights granted") << granted << false << changedMessage;
    QTest::newRow("save after a rename") << renamed << false << changedMessage;
    QTest::newRow("save after a delete") << deleted << false << deletedMessage;
    QTest::newRow("delete after rights granted") << granted << true << changedMessage;
    QTest::newRow("delete after a delete") << deleted << true << deletedMessage;
}

// Two administrators show the same user; what the other one stored meanwhile
// stays, this one is told why, keeps its input and logs nothing.
void TestUserRights::raceUserChangedElsewhere()
{
    QFETCH(QString, elsewhere);
    QFETCH(bool, deleting);
    QFETCH(QString, message);
    // Bob starts with no rights, so both the granting update and the click on 22 change something.
    addUser(2, u"bob"_s, QString(109, u'0'));
    TFrmsetUserRights screen;
    screen.show();
    selectUser(screen, 2);
    if (!deleting) {
        screen.modifyButton()->trigger();
        clickIcon(screen.rightsTree(), 22);
        screen.nameEdit()->setText(u"bobby"_s);
    }
    // The row is read after the screen has loaded bob, just before the other workstation's write.
    const QVariantMap before = user(2);
    m_fixture->server.connectToAccountSet()->exec(u"DataSetProvider1"_s, elsewhere);
    const QVariantMap stored = user(2);
    // Makes sure the other write really changed the stored row, since an unchanged row would not
    // test the race.
    QVERIFY(stored != before);

    if (deleting)
        screen.deleteButton()->trigger();
    else
        screen.saveButton()->trigger();
    // Only the last prompt is compared, so any confirmation shown before the refusal does not
    // matter.
    QCOMPARE(m_fixture->prompt.lastText(), message);
    // The row must still hold the other workstation's values, or be gone in the same way.
    QCOMPARE(user(2), stored);
    QVERIFY(logRemarks(u"修改"_s).isEmpty());
    QVERIFY(logRemarks(u"删除"_s).isEmpty());
    if (!deleting) {
        // After a refused save the screen keeps modifying, with bob's new name and the click still
        // in place.
        QCOMPARE(screen.editMode(), u"FALSE"_s);
        QCOMPARE(screen.nameEdit()->text(), u"bobby"_s);
        QCOMPARE(screen.rightsTree()->rights().state(22), RightsTree::Granted);
        // Cancelling with Yes leaves edit mode, and the data set is then read again.
        m_fixture->prompt.answers = {QMessageBox::Yes};
        screen.cancelButton()->trigger();
    }
    // Read again: the screen shows what is stored.
    QCOMPARE(screen.grid()->dataSet()->recordCount(), stored.isEmpty() ? 1 : 2);
    if (!stored.isEmpty())
        QCOMPARE(screen.nameEdit()->text(), stored.value(u"YHMC"_s).toString());
}

void TestUserRights::administratorSetsAnotherUsersPassword()
{
    addUser(2, QStringLiteral("bob"));
    TfrmModPwd screen;
    QCOMPARE(screen.windowTitle(), QStringLiteral("修改密码"));
    QCOMPARE(screen.statusBar()->findChild<QLabel *>()->text(), QStringLiteral("注：系统管理员可以修改其它用户密码！"));
    QVERIFY(screen.userBox()->isEnabled());
    QCOMPARE(screen.userBox()->currentText(), QStringLiteral("admin"));
    // The administrator can choose among every user: admin and bob.
    QCOMPARE(screen.userBox()->count(), 2);
    QVERIFY(screen.oldPassword()->isEnabled() && screen.confirmPassword()->isEnabled());

    screen.userBox()->setCurrentText(QStringLiteral("bob"));
    // For another user the old password and its confirmation are not asked for.
    QVERIFY(!screen.oldPassword()->isEnabled() && !screen.confirmPassword()->isEnabled());
    screen.okButton()->click();
    // Without a new password nothing is stored.
    QCOMPARE(m_fixture->prompt.texts(), QStringList{QStringLiteral("请输入新密码!")});

    screen.newPassword()->setText(QStringLiteral("s3cret"));
    screen.okButton()->click();
    // The success text names the user whose password changed.
    QCOMPARE(m_fixture->prompt.lastText(), QStringLiteral("用户bob的密码成功修改!"));
    for (const ScriptedPrompt::Message &message : m_fixture->prompt.messages) {
        QCOMPARE(message.caption, QString());
        QCOMPARE(message.buttons, QMessageBox::Ok);
    }
    // The dialog closes as accepted once the password has been stored.
    QCOMPARE(screen.result(), int(QDialog::Accepted));
    QVERIFY(signsInWith(2, QStringLiteral("s3cret")));
    // The old password no longer works, and the administrator's own password is untouched.
    QVERIFY(!signsInWith(2, QStringLiteral("407259")));
    QVERIFY(signsInWith(1, QStringLiteral("407259")));
    QCOMPARE(logRemarks(QStringLiteral("修改")), QStringList{QStringLiteral("修改用户：bob密码")});

    // Back on the own name, the old password is asked again.
    TfrmModPwd again;
    again.userBox()->setCurrentText(QStringLiteral("bob"));
    again.userBox()->setCurrentText(QStringLiteral("admin"));
    // Choosing another user and then the own name again re-enables both fields.
    QVERIFY(again.oldPassword()->isEnabled() && again.confirmPassword()->isEnabled());
}

void TestUserRights::ownPasswordRefusals_data()
{
    QTest::addColumn<QString>("oldPassword");
    QTest::addColumn<QString>("newPassword");
    QTest::addColumn<QString>("confirmation");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("newAfter");
    QTest::addColumn<QString>("confirmationAfter");
    // The required fields are checked in the order old, new, confirmation, and only then is the
    // old password checked, followed by the match.
    QTest::newRow("no old password") << "" << "n" << "n" << "请输入原密码!" << "n" << "n";
    QTest::newRow("no new password") << "407259" << "" << "n" << "请输入新密码!" << "" << "n";
    QTest::newRow("no confirmation") << "407259" << "n" << "" << "请再次确认新密码!" << "n" << "";
    // A wrong old password clears both new fields but keeps the old one.
    QTest::newRow("wrong old password") << "40725" << "n" << "n" << "原密码错误,请重新输入!" << "" << "";
    // A mismatch clears only the confirmation.
    QTest::newRow("confirmation differs") << "407259" << "n" << "m" << "两次输入的新密码不一致，请重新输入!" << "n" << "";
}

void TestUserRights::ownPasswordRefusals()
{
    QFETCH(QString, oldPassword);
    QFETCH(QString, newPassword);
    QFETCH(QString, confirmation);
    QFETCH(QString, message);
    QFETCH(QString, newAfter);
    QFETCH(QString, confirmationAfter);
    addUser(2, QStringLiteral("bob"));
    addUser(3, QStringLiteral("carol"));
    logInAs(2);
    TfrmModPwd screen;
    // A user other than the administrator sees only their own name and cannot pick another.
    QVERIFY(!screen.userBox()->isEnabled());
    QCOMPARE(screen.userBox()->count(), 1);
    QCOMPARE(screen.userBox()->currentText(), QStringLiteral("bob"));

    screen.oldPassword()->setText(oldPassword);
    screen.newPassword()->setText(newPassword);
    screen.confirmPassword()->setText(confirmation);
    screen.okButton()->click();
    QCOMPARE(m_fixture->prompt.texts(), QStringList{message});
    QCOMPARE(m_fixture->prompt.messages.first().caption, QString());
    QCOMPARE(screen.newPassword()->text(), newAfter);
    QCOMPARE(screen.confirmPassword()->text(), confirmationAfter);
    QCOMPARE(screen.oldPassword()->text(), oldPassword);
    // Each refusal leaves the dialog open and the stored password unchanged.
    QCOMPARE(screen.result(), int(QDialog::Rejected));
    QVERIFY(signsInWith(2, QStringLiteral("407259")));
}

void TestUserRights::quotedNameEndToEnd()
{
    TFrmsetUserRights screen;
    screen.show();
    // The first free code after the administrator is 2, which is the row the checks below read.
    screen.newButton()->trigger();
    screen.nameEdit()->setText(QStringLiteral("O'Brien"));
    screen.remarkEdit()->setText(QStringLiteral("it's me"));
    // Position 49 is granted along with 47 when the user is created.
    clickIcon(screen.rightsTree(), 49);
    clickIcon(screen.rightsTree(), 47); // renames itself below in 用户及权限
    screen.saveButton()->trigger();
    QVERIFY(m_fixture->prompt.messages.isEmpty());
    QCOMPARE(user(2).value(QStringLiteral("YHMC")).toString(), QStringLiteral("O'Brien"));
    QCOMPARE(user(2).value(QStringLiteral("BZ")).toString(), QStringLiteral("it's me"));

    // The duplicate check finds the quoted name too.
    screen.newButton()->trigger();
    // The lower-case spelling must clash with the stored name that contains the quote.
    screen.nameEdit()->setText(QStringLiteral("o'brien"));
    screen.saveButton()->trigger();
    QCOMPARE(m_fixture->prompt.texts(), QStringList{QStringLiteral("该用户名已经被占用，请重新选择!")});
    m_fixture->prompt.messages.clear();
    // The cancel prompt is not scripted, and its default answer drops the add.
    screen.cancelButton()->trigger();
    m_fixture->prompt.messages.clear();

    // O'Brien logs in and changes the own password.
    logInAs(2);
    {
        TfrmModPwd password;
        QCOMPARE(password.userBox()->currentText(), QStringLiteral("O'Brien"));
        password.oldPassword()->setText(QStringLiteral("407259"));
        // The new password contains a quote too, and signing in with it below must work.
        password.newPassword()->setText(QStringLiteral("it's"));
        password.confirmPassword()->setText(QStringLiteral("it's"));
        password.okButton()->click();
        QCOMPARE(m_fixture->prompt.texts(), QStringList{QStringLiteral("用户O'Brien的密码成功修改!")});
        QVERIFY(signsInWith(2, QStringLiteral("it's")));
    }

    // Renamed by itself, then deleted.
    selectUser(screen, 2);
    screen.modifyButton()->trigger();
    // O'Brien edits their own record, so the new name reaches the login values at once.
    screen.nameEdit()->setText(QStringLiteral("O'Brien-Smith"));
    screen.saveButton()->trigger();
    QCOMPARE(loginValues().CurUserName, QStringLiteral("O'Brien-Smith"));
    QCOMPARE(user(2).value(QStringLiteral("YHMC")).toString(), QStringLiteral("O'Brien-Smith"));
    // The confirmation is not scripted, and the empty row below shows that the delete went ahead.
    screen.deleteButton()->trigger();
    QVERIFY(user(2).isEmpty());
    QCOMPARE(logRemarks(QStringLiteral("删除")), QStringList{QStringLiteral("删除用户：O'Brien-Smith")});
}

// Runs each private slot as a test, with init before it and cleanup after it.
QTEST_MAIN(TestUserRights)
#include "tst_userrights.moc"
