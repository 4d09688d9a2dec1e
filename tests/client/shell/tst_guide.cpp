// The operation guide: its setting, and boxes that run the main window's
// entries with their right test.
#include <QtTest>

#include <QCheckBox>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>

#include "clientfixture.h"
#include "guidediagram.h"
#include "guidescreens.h"
#include "loginvalues.h"
#include "mainmenu.h"
#include "screenregistry.h"
#include "serverini.h"
#include "tfrm_gdzc_caozxd.h"
#include "tfrmgudingzichan.h"

using namespace Qt::StringLiterals;

namespace {

// Counts every run of a probe factory registered below; init sets it back to zero after
// registering, so each test counts only its own openings.
int g_opened = 0;

// Registers under name a factory that counts the call and returns a dialog set to accept itself on
// the next event-loop turn, so a screen opened modally returns at once instead of stalling the
// test.
void registerProbe(const QString &name)
{
    ScreenRegistry::instance().add(name, [](QWidget *parent) -> QDialog * {
        ++g_opened;
        auto *dialog = new QDialog(parent);
        QTimer::singleShot(0, dialog, &QDialog::accept);
        return dialog;
    });
}

// Clicks the diagram at the centre of the box it reports for target, rounded to whole pixels, as a
// user pointing at that entry would.
void click(GuideDiagram *diagram, const QString &target)
{
    QTest::mouseClick(diagram, Qt::LeftButton, {}, diagram->boxOf(target).center().toPoint());
}

} // namespace

class TestGuide : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void settingIsWrittenOnClose_data();
    void settingIsWrittenOnClose();
    void boxesRunTheirEntryWithItsRight_data();
    void boxesRunTheirEntryWithItsRight();
    void entriesWithoutScreenAreDisabled();
    void wheelScrollsOneLinePerNotch();

private:
    // Built and started afresh by init and dropped by cleanup, so no test sees the client or
    // server state of another.
    std::unique_ptr<ClientFixture> m_fixture;
};

// The fixture must be started and logged in before the login values are changed; the registry is
// cleared before the guide's screens and the 资产登记 probe are added, so only these are registered
// when a test begins.
void TestGuide::init()
{
    m_fixture = std::make_unique<ClientFixture>();
    QVERIFY(m_fixture->start());
    m_fixture->logInAsAdmin();
    loginValues().GuideFlag = u"0"_s;
    ScreenRegistry::instance().clear();
    registerGuideScreens(ScreenRegistry::instance());
    registerProbe(u"资产登记"_s);
    g_opened = 0;
}

void TestGuide::cleanup()
{
    // Clearing the shared registry removes the probe added during entriesWithoutScreenAreDisabled
    // as well, so it cannot make 部门设置 available in a later test.
    ScreenRegistry::instance().clear();
    m_fixture.reset();
}

void TestGuide::settingIsWrittenOnClose_data()
{
    // Row "off, switched on" traced: the key holds "0", the box opens ticked, one click unticks
    // it, and closing must write "1"; a ticked box thus stands for "0".
    QTest::addColumn<QString>("stored");  // before; empty: no key
    QTest::addColumn<bool>("ticked");     // as the box shows it at opening
    QTest::addColumn<bool>("toggle");
    QTest::addColumn<QString>("written");
    // With no key at all the box opens unticked and an untouched close writes "1".
    QTest::newRow("no key, left alone") << QString() << false << false << u"1"_s;
    QTest::newRow("shown, switched off") << u"1"_s << false << true << u"0"_s;
    QTest::newRow("off, left alone") << u"0"_s << true << false << u"0"_s;
    QTest::newRow("off, switched on") << u"0"_s << true << true << u"1"_s;
}

void TestGuide::settingIsWrittenOnClose()
{
    QFETCH(QString, stored);
    QFETCH(bool, ticked);
    QFETCH(bool, toggle);
    QFETCH(QString, written);
    // An empty value means the key is never written, which is how the first row tests a fresh
    // setting.
    if (!stored.isEmpty())
        serverIni().setValue(u"caoz"_s, u"GDZC_xd"_s, stored);
    TFrm_GDZC_CaoZXD guide;
    QCOMPARE(guide.windowTitle(), u"操作向导"_s);
    QCOMPARE(guide.tabs()->currentIndex(), 0);
    QCOMPARE(guide.tabs()->tabText(0), u"准备工作"_s);
    QCOMPARE(guide.tabs()->tabText(1), u"资产管理"_s);
    QCOMPARE(guide.dontShowAgain()->isChecked(), ticked);
    if (toggle)
        guide.dontShowAgain()->click();
    guide.show();
    QVERIFY(guide.close());
    // The setting must land both in the server's ini and in the in-memory GuideFlag.
    QCOMPARE(serverIni().value(u"caoz"_s, u"GDZC_xd"_s), written);
    QCOMPARE(loginValues().GuideFlag, written);
}

void TestGuide::boxesRunTheirEntryWithItsRight_data()
{
    QTest::addColumn<bool>("granted");
    QTest::newRow("without the right") << false;
    QTest::newRow("with the right") << true;
}

void TestGuide::boxesRunTheirEntryWithItsRight()
{
    QFETCH(bool, granted);
    // rightOf gives a 1-based position in the rights string, hence the index right - 1 below; zero
    // or less would mean the entry has no right to test.
    const int right = rightOf(u"资产登记"_s);
    QVERIFY(right > 0);
    // All 110 positions are '0', so at most the entry's own right is granted.
    QString rights(110, u'0');
    if (granted)
        rights[right - 1] = u'1';
    loginValues().CurUserRights = rights;

    Tfrmgudingzichan window;
    // Built through the registry with the main window as parent, as the window itself would; the
    // cast confirms the factory makes the guide.
    std::unique_ptr<QDialog> screen(ScreenRegistry::instance().create(u"操作向导"_s, &window));
    auto *guide = qobject_cast<TFrm_GDZC_CaoZXD *>(screen.get());
    QVERIFY(guide);
    guide->show();
    // Index 1 is the asset tab, as checked by its title in settingIsWrittenOnClose; the window
    // must be exposed before the click can reach the diagram.
    guide->tabs()->setCurrentIndex(1);
    QVERIFY(QTest::qWaitForWindowExposed(guide));
    click(guide->assetDiagram(), u"资产登记"_s);

    // Granted: the probe opens once and nothing is prompted. Refused: nothing opens and exactly
    // the permission message is shown. In both cases the guide stays open.
    QCOMPARE(g_opened, granted ? 1 : 0);
    QCOMPARE(m_fixture->prompt.texts(),
             granted ? QStringList() : QStringList({u"您的权限不够，请与管理员联系！"_s}));
    QVERIFY(guide->isVisible());
}

void TestGuide::entriesWithoutScreenAreDisabled()
{
    Tfrmgudingzichan window;
    std::unique_ptr<QDialog> screen(ScreenRegistry::instance().create(u"操作向导"_s, &window));
    auto *guide = qobject_cast<TFrm_GDZC_CaoZXD *>(screen.get());
    QVERIFY(guide);
    guide->show();
    QVERIFY(QTest::qWaitForWindowExposed(guide));
    GuideDiagram *diagram = guide->preparationDiagram();
    QCOMPARE(diagram->targets(), QStringList({u"资产类型设置"_s, u"部门设置"_s, u"位置管理"_s, u"来源管理"_s,
                                              u"用途管理"_s, u"供应商管理"_s, u"通信档案设置"_s}));
    // After init no screen is registered for 部门设置, so its box is unavailable and clicking it emits
    // no entryChosen.
    QVERIFY(!diagram->isAvailable(u"部门设置"_s));
    QSignalSpy chosen(guide, &TFrm_GDZC_CaoZXD::entryChosen);
    click(diagram, u"部门设置"_s);
    QCOMPARE(chosen.size(), 0);
    // Registering afterwards makes the same box work without rebuilding the guide, so availability
    // is looked up at click time.
    registerProbe(u"部门设置"_s);
    click(diagram, u"部门设置"_s);
    QCOMPARE(chosen.size(), 1);
    QCOMPARE(g_opened, 1);
}

void TestGuide::wheelScrollsOneLinePerNotch()
{
    TFrm_GDZC_CaoZXD guide;
    // A height of 300 makes the asset tab overflow; the check below leaves room for two notches
    // down without reaching the maximum.
    guide.resize(guide.width(), 300);
    guide.show();
    guide.tabs()->setCurrentIndex(1);
    QVERIFY(QTest::qWaitForWindowExposed(&guide));
    QScrollBar *bar = guide.assetScroller()->verticalScrollBar();
    QVERIFY(bar->maximum() > 3 * bar->singleStep());
    const auto wheel = [&](int delta) {
        QWidget *viewport = guide.assetScroller()->viewport();
        const QPointF at = viewport->rect().center();
        // Only angleDelta is set; a delta of -120 is one notch scrolling down, +120 one notch up.
        QWheelEvent event(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(viewport, &event);
    };
    // Each notch must move exactly one singleStep, 0 to step to 2·step and back to step, not the
    // application's wheelScrollLines steps.
    wheel(-120);
    QCOMPARE(bar->value(), bar->singleStep());
    wheel(-120);
    QCOMPARE(bar->value(), 2 * bar->singleStep());
    wheel(120);
    QCOMPARE(bar->value(), bar->singleStep());
}

QTEST_MAIN(TestGuide)
#include "tst_guide.moc"
