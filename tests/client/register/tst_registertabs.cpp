// The asset card's tabs against a real server: depreciation schedule,
// accessory items and picture.
#include <QtTest>

#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>

#include <functional>

#include "accessorytab.h"
#include "amount.h"
#include "clientdataset.h"
#include "clientfixture.h"
#include "datagrid.h"
#include "depreciation.h"
#include "depreciationtab.h"
#include "environment.h"
#include "loginvalues.h"
#include "operationlog.h"
#include "picturetab.h"
#include "sqlroutines.h"
#include "tfrmdatamodule.h"
#include "tfrmgdzcdengjifushu.h"

// Tests the fixed-asset card's three tabs against a running server: depreciation arithmetic and
// its schedule, accessory items, and the stored picture. Each test begins from a fresh
// ClientFixture logged in as admin, with a temporary directory for files and "today" fixed ten
// days after the asset's start date. Private helpers seed T_ENTERPRISE rows with SQL, then read
// back the asset row, its T_ZC_ZHEJIOU schedule, its T_ZC_FS items and its picture, always through
// ADOQryComm2, so the tab's own queries are left alone. Entry dialogs are driven by a zero-delay
// timer queued before the button click that opens them, and prompts are answered through the
// fixture's scripted prompt.
Q_DECLARE_METATYPE(DepreciationMethod)

namespace {

// Key of the asset under test; OtherKey is a second card used to check that a write touches only
// AssetKey.
const QString AssetKey = QStringLiteral("ZCXX20250101001");
const QString OtherKey = QStringLiteral("ZCXX20250101002");
// Start date written into every seeded asset; init() fixes today relative to it, and
// amountOfTheCurrentYear() moves today from it.
const QDate Start(2024, 3, 1);

// One T_ZC_ZHEJIOU row as read back. The period stays text because the tests compare it with
// strings.
struct StoredRow
{
    QString period;
    double amount;
    double accumulated;
    double remaining;
};

// Absolute tolerance for doubles, so values such as 2000.0 / 3 compare equal to the computed ones.
bool near(double a, double b)
{
    return std::abs(a - b) < 1e-6;
}

// Finds a named child widget of the given type. A missing name stops the whole run through qFatal,
// so a renamed widget fails loudly instead of crashing on a null pointer.
template<typename T>
T *child(QWidget *parent, const char *name)
{
    T *found = parent->findChild<T *>(QString::fromLatin1(name));
    if (!found)
        qFatal("no child %s", name);
    return found;
}

} // namespace

class TestRegisterTabs : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void methodNames();
    void schedule_data();
    void schedule();

    void rebuildWritesRowsAndParameters_data();
    void rebuildWritesRowsAndParameters();
    void refusalWritesNothing_data();
    void refusalWritesNothing();
    void failedRebuildLeavesEverything();
    void noDepreciationEmptiesTheSchedule();
    void amountOfTheCurrentYear();
    void labelsAndKeysFollowTheMethod();
    void workloadCardSavesItsStoredWork();

    void addModifyDeleteItems();
    void raceItemChangedElsewhere_data();
    void raceItemChangedElsewhere();
    void cancelledDialogChangesNothing_data();
    void cancelledDialogChangesNothing();

    void picturesRoundTrip_data();
    void picturesRoundTrip();
    void otherFilesAreRefused_data();
    void otherFilesAreRefused();
    void noAssetNoAction();

private:
    // Inserts an in-use, not-lent asset row whose N_ID and N_M_ID are both key and whose start
    // date is Start. The depreciation fields are passed as text, exactly as the card stores them.
    void insertAsset(const QString &key, double price, const QString &method, const QString &salvage,
                     const QString &life, const QString &used);
    // Reads the asset row back into the AssetFigures that DepreciationTab::showAsset takes.
    AssetFigures figures(const QString &key);
    // Schedule rows of one asset in key order, which the tests expect to match period order.
    QList<StoredRow> storedSchedule(const QString &key);
    QStringList scheduleKeys(const QString &key);
    QStringList parameters(const QString &key);
    // The I_IMG column as bytes; empty when the asset has no picture.
    QByteArray storedPicture(const QString &key);
    // Runs a query that must name its single result column "n" and returns that value.
    int count(const QString &sql);
    // Runs `act` on the entry dialog once it is open; false when none opened.
    void onDialog(QWidget *owner, std::function<void(TFrmGDZCDengJiFuShu *)> act, bool *opened = nullptr);
    // Writes raw bytes into the temporary directory and returns the path; a short write stops the
    // run.
    QString writeFile(const QString &name, const QByteArray &bytes);
    // Saves a generated image of the given size and format into the temporary directory and
    // returns the path.
    QString writeImage(const QString &name, const char *format, QSize size);

    // Rebuilt for every test in init() and dropped in cleanup(), so no server state or login
    // carries over between tests.
    std::unique_ptr<ClientFixture> m_fixture;
    std::unique_ptr<QTemporaryDir> m_files;
};

// Runs before each test function and before each data row.
void TestRegisterTabs::init()
{
    m_fixture = std::make_unique<ClientFixture>();
    QVERIFY(m_fixture->start());
    m_fixture->logInAsAdmin();
    m_files = std::make_unique<QTemporaryDir>();
    // Today is Start plus 10 days, still inside the first year, so a newly shown card counts zero
    // years used unless a test moves the date.
    environment::setToday([] { return Start.addDays(10); });
}

// The temporary files go first, then the fixture with its server connection.
void TestRegisterTabs::cleanup()
{
    m_files.reset();
    m_fixture.reset();
}

void TestRegisterTabs::insertAsset(const QString &key, double price, const QString &method, const QString &salvage,
                                   const QString &life, const QString &used)
{
    // Values go into the SQL through arg() without quoting, so callers pass only plain keys and
    // numbers. The state and lent columns are fixed for every seeded asset.
    ExecSql(dataModule().ADOQryComm,
            QStringLiteral("insert into T_ENTERPRISE(N_ID, N_M_ID, F_PRICE, D_S_QIYONG, N_ZJ_TYPE, F_JCHAN, I_SY_YEAR, "
                           "I_SY_MONTH, N_STATE, N_JIECHU) values('%1', '%1', '%2', '%3', '%4', '%5', '%6', '%7', "
                           "'使用中', '未借出')")
                .arg(key, QString::number(price), Start.toString(Qt::ISODate), method, salvage, life, used));
}

AssetFigures TestRegisterTabs::figures(const QString &key)
{
    ClientDataSet &q = dataModule().ADOQryComm2;
    OpenSql(q, QStringLiteral("select * from T_ENTERPRISE where N_ID = '%1'").arg(key));
    // The initializer order follows AssetFigures: key, price, start date, method name, salvage,
    // life, used, then the I_VERSION column.
    return {key,
            q.real(QStringLiteral("F_PRICE")),
            q.date(QStringLiteral("D_S_QIYONG")),
            q.text(QStringLiteral("N_ZJ_TYPE")),
            q.text(QStringLiteral("F_JCHAN")),
            q.text(QStringLiteral("I_SY_YEAR")),
            q.text(QStringLiteral("I_SY_MONTH")),
            q.text(QStringLiteral("I_VERSION"))};
}

// Only N_ZJ_DANWEI (the period), F_ZJ_MONEY, F_ZJ_A_MONEY and F_ZJ_Y_MONEY are kept, in that order
// as period, amount, accumulated and remaining.
QList<StoredRow> TestRegisterTabs::storedSchedule(const QString &key)
{
    ClientDataSet &q = dataModule().ADOQryComm2;
    OpenSql(q, QStringLiteral("select * from T_ZC_ZHEJIOU where N_ZC_ID_FK = '%1' order by N_ZJ_ID").arg(key));
    QList<StoredRow> rows;
    // The loop walks the open result from first() until eof(), so an asset with no schedule gives
    // an empty list.
    for (q.first(); !q.eof(); q.next()) {
        rows.append({q.text(QStringLiteral("N_ZJ_DANWEI")), q.real(QStringLiteral("F_ZJ_MONEY")),
                     q.real(QStringLiteral("F_ZJ_A_MONEY")), q.real(QStringLiteral("F_ZJ_Y_MONEY"))});
    }
    return rows;
}

QStringList TestRegisterTabs::scheduleKeys(const QString &key)
{
    ClientDataSet &q = dataModule().ADOQryComm2;
    OpenSql(q, QStringLiteral("select N_ZJ_ID, N_ZJ_TYPE from T_ZC_ZHEJIOU where N_ZC_ID_FK = '%1' order by N_ZJ_ID").arg(key));
    QStringList keys;
    for (q.first(); !q.eof(); q.next())
        keys << q.text(QStringLiteral("N_ZJ_ID"));
    return keys;
}

// Returns method, salvage, life and used as stored text, so a test can compare the whole set
// before and after a save in one QCOMPARE.
QStringList TestRegisterTabs::parameters(const QString &key)
{
    const AssetFigures f = figures(key);
    return {f.method, f.salvage, f.life, f.used};
}

QByteArray TestRegisterTabs::storedPicture(const QString &key)
{
    ClientDataSet &q = dataModule().ADOQryComm2;
    OpenSql(q, QStringLiteral("select I_IMG from T_ENTERPRISE where N_ID = '%1'").arg(key));
    const QVariant value = q.value(QStringLiteral("I_IMG"));
    // The column may come back as a byte array or as a string; a string is turned into UTF-8
    // bytes, so a null value gives an empty array either way.
    return value.typeId() == QMetaType::QByteArray ? value.toByteArray() : value.toString().toUtf8();
}

// Results are read through ADOQryComm2, so the query a tab holds open on another data set is left
// in place.
int TestRegisterTabs::count(const QString &sql)
{
    OpenSql(dataModule().ADOQryComm2, sql);
    return int(dataModule().ADOQryComm2.integer(QStringLiteral("n")));
}

// The timer is queued before the caller clicks the button that opens the dialog. It fires inside
// the event loop that runs while the dialog is open, so act sees the live dialog. If the dialog is
// not shown by then, opened stays false.
void TestRegisterTabs::onDialog(QWidget *owner, std::function<void(TFrmGDZCDengJiFuShu *)> act, bool *opened)
{
    if (opened)
        *opened = false;
    // owner is the timer's context, so the call is dropped if the tab is destroyed first. opened
    // is a caller's local and must outlive the timer.
    QTimer::singleShot(0, owner, [owner, act, opened] {
        auto *dialog = owner->findChild<TFrmGDZCDengJiFuShu *>();
        // A dialog that was created but is hidden, for example left over from an earlier click, is
        // ignored.
        if (!dialog || !dialog->isVisible())
            return;
        if (opened)
            *opened = true;
        act(dialog);
    });
}

// Fails unless the file opens and every byte is written.
QString TestRegisterTabs::writeFile(const QString &name, const QByteArray &bytes)
{
    const QString path = m_files->filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

// A solid fill plus one yellow pixel per column gives a picture that is not uniform. The row wraps
// as x % height, so pixel (0,0) is always yellow and can be compared after a round trip.
QString TestRegisterTabs::writeImage(const QString &name, const char *format, QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor(30, 120, 200));
    for (int x = 0; x < size.width(); ++x)
        image.setPixelColor(x, x % size.height(), Qt::yellow);
    const QString path = m_files->filePath(name);
    if (!image.save(path, format))
        qFatal("cannot save %s", qPrintable(path));
    return path;
}

// ---- depreciation arithmetic -------------------------------------------

void TestRegisterTabs::methodNames()
{
    // The order of names is the order of the enum and of the tab's combo box. An empty name maps
    // to DepreciationMethod::None.
    QCOMPARE(depreciationMethodNames(),
             (std::vector<std::string>{"不计提折旧", "平均年限法", "年数总和法", "工作量法", "双倍余额递减法"}));
    QCOMPARE(depreciationMethodFromName("工作量法"), DepreciationMethod::UnitsOfWork);
    QCOMPARE(depreciationMethodFromName(""), DepreciationMethod::None);
    QCOMPARE(depreciationMethodName(DepreciationMethod::DoubleDeclining), std::string("双倍余额递减法"));
}

// Each row gives the inputs to buildSchedule, the expected amount and remaining value for each
// period, and the refusal text. An empty refusal means the schedule is accepted.
void TestRegisterTabs::schedule_data()
{
    QTest::addColumn<DepreciationMethod>("method");
    QTest::addColumn<double>("price");
    QTest::addColumn<double>("salvage");
    QTest::addColumn<double>("life");
    QTest::addColumn<double>("work");
    QTest::addColumn<QList<double>>("amounts");
    QTest::addColumn<QList<double>>("remaining");
    QTest::addColumn<QString>("refusal");

    using M = DepreciationMethod;
    using L = QList<double>;
    const QString life = QStringLiteral("使用年限不能小于零！");
    // (1000 - 100) / 5 = 180 a year, so the net value falls 820, 640, 460, 280 and ends at the
    // salvage value of 100.
    QTest::newRow("straight line, 5 years") << M::StraightLine << 1000.0 << 100.0 << 5.0 << 0.0
                                            << L{180, 180, 180, 180, 180} << L{820, 640, 460, 280, 100} << "";
    QTest::newRow("straight line, 1 year") << M::StraightLine << 1000.0 << 100.0 << 1.0 << 0.0 << L{900} << L{100} << "";
    // The years add up to 1+2+3+4+5 = 15, so the 900 to depreciate is split 5/15, 4/15, ..., 1/15:
    // 300, 240, 180, 120, 60.
    QTest::newRow("sum of years, 5 years") << M::SumOfYears << 1000.0 << 100.0 << 5.0 << 0.0
                                           << L{300, 240, 180, 120, 60} << L{700, 460, 280, 160, 100} << "";
    // Here life is the total workload and work is the work done: 900 / 5 * 2 = 360, leaving 640.
    // Only one row is built.
    QTest::newRow("units of work, 2 of 5") << M::UnitsOfWork << 1000.0 << 100.0 << 5.0 << 2.0 << L{360} << L{640} << "";
    // (5000 - 1000) / 1000 * 250 = 1000, leaving 4000.
    QTest::newRow("units of work, 250 of 1000") << M::UnitsOfWork << 5000.0 << 1000.0 << 1000.0 << 250.0 << L{1000}
                                                << L{4000} << "";
    // 2/L of the net book value, salvage aside; the last two years share the
    // net value less the salvage value.
    QTest::newRow("double declining, 5 years") << M::DoubleDeclining << 1000.0 << 100.0 << 5.0 << 0.0
                                               << L{400, 240, 144, 58, 58} << L{600, 360, 216, 158, 100} << "";
    // The rate is 2/5: 8800 * 0.4 = 3520, 5280 * 0.4 = 2112, 3168 * 0.4 = 1267.2. The last two
    // years then share (1900.8 - 300) / 2 = 800.4 each.
    QTest::newRow("double declining, 8,800 over 5 years") << M::DoubleDeclining << 8800.0 << 300.0 << 5.0 << 0.0
                                                          << L{3520, 2112, 1267.2, 800.4, 800.4}
                                                          << L{5280, 3168, 1900.8, 1100.4, 300} << "";
    // A year never takes the net value below the salvage value.
    QTest::newRow("double declining, salvage reached early") << M::DoubleDeclining << 1000.0 << 400.0 << 3.0 << 0.0
                                                             << L{600, 0, 0} << L{400, 400, 400} << "";
    // One year: the last phase takes all that is left above the salvage value.
    QTest::newRow("double declining, 1 year") << M::DoubleDeclining << 1000.0 << 100.0 << 1.0 << 0.0 << L{900} << L{100}
                                              << "";
    // With two years both are final years, so they share (1000 - 100) / 2 = 450.
    QTest::newRow("double declining, 2 years") << M::DoubleDeclining << 1000.0 << 100.0 << 2.0 << 0.0 << L{450, 450}
                                               << L{550, 100} << "";
    // Year one takes 1000 * 2/3. The last two years share (1000/3 - 100) / 2 = 350/3 each, which
    // ends on the salvage value of 100.
    QTest::newRow("double declining, 3 years") << M::DoubleDeclining << 1000.0 << 100.0 << 3.0 << 0.0
                                               << L{2000.0 / 3, 350.0 / 3, 350.0 / 3} << L{1000.0 / 3, 650.0 / 3, 100}
                                               << "";
    // No depreciation builds no rows and is not refused.
    QTest::newRow("no depreciation") << M::None << 1000.0 << 100.0 << 5.0 << 0.0 << L{} << L{} << "";
    // A life of zero is refused for each method that divides by years; the negative-life row shows
    // that the same text covers values below zero.
    QTest::newRow("straight line, life 0") << M::StraightLine << 1000.0 << 100.0 << 0.0 << 0.0 << L{} << L{} << life;
    QTest::newRow("sum of years, life 0") << M::SumOfYears << 1000.0 << 100.0 << 0.0 << 0.0 << L{} << L{} << life;
    QTest::newRow("double declining, life 0") << M::DoubleDeclining << 1000.0 << 100.0 << 0.0 << 0.0 << L{} << L{}
                                              << life;
    QTest::newRow("double declining, negative life") << M::DoubleDeclining << 1000.0 << 100.0 << -3.0 << 0.0 << L{}
                                                     << L{} << life;
    // For units of work, a zero total workload is refused with its own text, whatever the work
    // done.
    QTest::newRow("units of work, workload 0") << M::UnitsOfWork << 1000.0 << 100.0 << 0.0 << 10.0 << L{} << L{}
                                               << QStringLiteral("工作量不能小于零！");
    // The upper bound on life: 101 years is refused.
    QTest::newRow("straight line, 101 years") << M::StraightLine << 1000.0 << 100.0 << 101.0 << 0.0 << L{} << L{}
                                              << QStringLiteral("使用年限不能大于100年！");
    // A very large workload still divides cleanly: 900 / 900000 * 1000 = 1, leaving 999.
    QTest::newRow("units of work, large workload") << M::UnitsOfWork << 1000.0 << 100.0 << 900000.0 << 1000.0 << L{1}
                                                   << L{999} << "";
}

// Runs buildSchedule directly, without server or widgets, and checks every row against its data
// row.
void TestRegisterTabs::schedule()
{
    QFETCH(DepreciationMethod, method);
    QFETCH(double, price);
    QFETCH(double, salvage);
    QFETCH(double, life);
    QFETCH(double, work);
    QFETCH(QList<double>, amounts);
    QFETCH(QList<double>, remaining);
    QFETCH(QString, refusal);

    // A refused schedule is expected to carry no rows, so the row count check below also covers
    // refusals.
    const DepreciationSchedule built = buildSchedule(method, price, salvage, life, work);
    QCOMPARE(QString::fromStdString(built.refusal), refusal);
    QCOMPARE(qsizetype(built.rows.size()), amounts.size());
    // The expected accumulated value is the running sum of the expected amounts, so each row's
    // accumulated figure must agree with the rows before it.
    double accumulated = 0;
    for (qsizetype i = 0; i < amounts.size(); ++i) {
        const DepreciationRow &row = built.rows[std::size_t(i)];
        accumulated += amounts[i];
        // Periods are numbered from 1.
        QCOMPARE(row.period, int(i + 1));
        QVERIFY2(near(row.amount, amounts[i]), qPrintable(QStringLiteral("period %1: %2").arg(i + 1).arg(row.amount)));
        QVERIFY(near(row.accumulated, accumulated));
        QVERIFY2(near(row.remaining, remaining[i]), qPrintable(QString::number(row.remaining)));
    }
}

// ---- depreciation tab --------------------------------------------------

void TestRegisterTabs::rebuildWritesRowsAndParameters_data()
{
    QTest::addColumn<double>("price");
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("salvage");
    QTest::addColumn<QString>("life");
    QTest::addColumn<QString>("typedUsed"); // empty: the years the tab fills in
    QTest::addColumn<QStringList>("expected");

    // Each expected entry is "period|amount|accumulated|remaining", matching one stored row.
    QTest::newRow("straight line") << 1000.0 << "平均年限法" << "100" << "5" << ""
                                   << QStringList{"1|180|180|820", "2|180|360|640", "3|180|540|460",
                                                  "4|180|720|280", "5|180|900|100"};
    // The same double-declining figures as in schedule_data, now read back from the server.
    QTest::newRow("double declining") << 1000.0 << "双倍余额递减法" << "100" << "5" << ""
                                      << QStringList{"1|400|400|600", "2|240|640|360", "3|144|784|216",
                                                     "4|58|842|158", "5|58|900|100"};
    // Only this row types a work done value; the other rows leave the used field as the tab fills
    // it in.
    QTest::newRow("units of work") << 5000.0 << "工作量法" << "1000" << "1000" << "250"
                                   << QStringList{"1|1000|1000|4000"};
}

// Saving through the tab writes both the rebuilt schedule and the asset's parameters, and the
// change reaches only AssetKey.
void TestRegisterTabs::rebuildWritesRowsAndParameters()
{
    QFETCH(double, price);
    QFETCH(QString, method);
    QFETCH(QString, salvage);
    QFETCH(QString, life);
    QFETCH(QString, typedUsed);
    QFETCH(QStringList, expected);

    // Both cards start with no depreciation and zeros, so any change to them comes from the save
    // under test.
    insertAsset(AssetKey, price, QStringLiteral("不计提折旧"), QStringLiteral("0"), QStringLiteral("0"),
                QStringLiteral("0"));
    insertAsset(OtherKey, price, QStringLiteral("不计提折旧"), QStringLiteral("0"), QStringLiteral("0"),
                QStringLiteral("0"));
    // A tab created directly, without the register window; showAsset loads the card into the
    // widgets.
    DepreciationTab tab;
    QSignalSpy saved(&tab, &DepreciationTab::parametersSaved);
    tab.showAsset(figures(AssetKey));
    child<QComboBox>(&tab, "ComboBoxZJType")->setCurrentText(method);
    child<QLineEdit>(&tab, "EditJCHAN")->setText(salvage);
    child<QLineEdit>(&tab, "EditSYYear")->setText(life);
    if (!typedUsed.isEmpty())
        child<QLineEdit>(&tab, "EditSYMonth")->setText(typedUsed);
    // Clicking Save starts a rebuild from whatever the widgets hold at that moment.
    child<QPushButton>(&tab, "BtnSave")->click();

    // No prompt of any kind may appear on a successful rebuild.
    QCOMPARE(m_fixture->prompt.texts(), QStringList());
    QCOMPARE(saved.count(), 1);
    // When nothing is typed, the stored used value is expected to be "0", because today lies
    // inside the first year.
    const QString used = typedUsed.isEmpty() ? QStringLiteral("0") : typedUsed;
    QCOMPARE(parameters(AssetKey), (QStringList{method, salvage, life, used}));
    // The other card keeps its seeded values, so the update is limited to the shown key.
    QCOMPARE(parameters(OtherKey), (QStringList{"不计提折旧", "0", "0", "0"}));

    // Read back in key order, so row i must hold period i + 1.
    const QList<StoredRow> rows = storedSchedule(AssetKey);
    QCOMPARE(rows.size(), expected.size());
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const QStringList want = expected[i].split(u'|');
        QCOMPARE(rows[i].period, want[0]);
        QVERIFY2(near(rows[i].amount, want[1].toDouble()), qPrintable(QString::number(rows[i].amount)));
        QVERIFY(near(rows[i].accumulated, want[2].toDouble()));
        QVERIFY(near(rows[i].remaining, want[3].toDouble()));
    }
    // Every schedule key is eight digits.
    for (const QString &key : scheduleKeys(AssetKey))
        QVERIFY2(QRegularExpression(QStringLiteral("^\\d{8}$")).match(key).hasMatch(), qPrintable(key));
    // Looks at the first schedule row in the table; its N_ZJ_TYPE column is expected to hold a
    // single space.
    OpenSql(dataModule().ADOQryComm2, QStringLiteral("select N_ZJ_TYPE from T_ZC_ZHEJIOU"));
    QCOMPARE(dataModule().ADOQryComm2.text(QStringLiteral("N_ZJ_TYPE")), QStringLiteral(" "));

    // The grid shows the new schedule at once, as amounts are shown.
    QCOMPARE(tab.schedule().recordCount(), expected.size());
    // Column 1 of the grid shows the amount through amount::display, the same formatting used
    // everywhere in the client.
    DataGrid *grid = child<DataGrid>(&tab, "DBGridZheJiu");
    QCOMPARE(grid->view()->model()->index(0, 1).data().toString(), amount::display(expected[0].split(u'|')[1].toDouble()));

    // A second rebuild replaces the schedule rather than adding to it.
    child<QPushButton>(&tab, "BtnSave")->click();
    // Still five rows after the second Save, and parametersSaved fires once for each successful
    // save.
    QCOMPARE(storedSchedule(AssetKey).size(), expected.size());
    QCOMPARE(saved.count(), 2);
}

// Each row gives invalid input and the exact message shown in the prompt captioned 提示.
void TestRegisterTabs::refusalWritesNothing_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("life");
    QTest::addColumn<QString>("typedUsed");
    QTest::addColumn<QString>("message");

    QTest::newRow("life 0") << "平均年限法" << "0" << "" << "使用年限不能小于零！";
    QTest::newRow("empty life") << "双倍余额递减法" << "" << "" << "使用年限不能小于零！";
    QTest::newRow("sum of years, life 0") << "年数总和法" << "0" << "" << "使用年限不能小于零！";
    QTest::newRow("workload 0") << "工作量法" << "0" << "10" << "工作量不能小于零！";
    // Units of work with a total workload but an empty used field is refused before anything is
    // built.
    QTest::newRow("no work done") << "工作量法" << "1000" << "" << "已用年数/已工作量不能为空!";
    QTest::newRow("life of 101 years") << "年数总和法" << "101" << "" << "使用年限不能大于100年！";
}

// A refused save leaves the schedule keys, the rows and the parameters exactly as they were, and
// does not emit parametersSaved.
void TestRegisterTabs::refusalWritesNothing()
{
    QFETCH(QString, method);
    QFETCH(QString, life);
    QFETCH(QString, typedUsed);
    QFETCH(QString, message);

    insertAsset(AssetKey, 1000, QStringLiteral("平均年限法"), QStringLiteral("100"), QStringLiteral("5"),
                QStringLiteral("0"));
    DepreciationTab tab;
    QSignalSpy saved(&tab, &DepreciationTab::parametersSaved);
    tab.showAsset(figures(AssetKey));
    // The first save uses the seeded straight-line values, giving five rows that end at the
    // salvage value of 100.
    child<QPushButton>(&tab, "BtnSave")->click();
    QCOMPARE(saved.count(), 1);
    const QStringList keysBefore = scheduleKeys(AssetKey);
    // The keys are kept so that a rewrite under new keys would also show up, not just a change in
    // values.
    QCOMPARE(keysBefore.size(), 5);
    const QStringList parametersBefore = parameters(AssetKey);

    // The salvage value is also changed, to 50, so a partly written save would show in
    // parameters() even where the life stays the same.
    child<QComboBox>(&tab, "ComboBoxZJType")->setCurrentText(method);
    child<QLineEdit>(&tab, "EditJCHAN")->setText(QStringLiteral("50"));
    child<QLineEdit>(&tab, "EditSYYear")->setText(life);
    if (!typedUsed.isEmpty())
        child<QLineEdit>(&tab, "EditSYMonth")->setText(typedUsed);
    child<QPushButton>(&tab, "BtnSave")->click();

    // Exactly one message, so a refusal is not followed by a second prompt.
    QCOMPARE(m_fixture->prompt.messages.size(), 1);
    QCOMPARE(m_fixture->prompt.messages[0].caption, QStringLiteral("提示"));
    QCOMPARE(m_fixture->prompt.messages[0].text, message);
    QCOMPARE(saved.count(), 1);
    QCOMPARE(scheduleKeys(AssetKey), keysBefore);
    // The last stored row still ends at the old salvage value of 100, not at 50.
    QCOMPARE(storedSchedule(AssetKey)[4].remaining, 100.0);
    QCOMPARE(parameters(AssetKey), parametersBefore);
}

// A statement failing halfway rolls the whole rebuild back.
void TestRegisterTabs::failedRebuildLeavesEverything()
{
    // Seeds a straight-line card and saves it once, giving keys 00000001 to 00000005.
    insertAsset(AssetKey, 1000, QStringLiteral("平均年限法"), QStringLiteral("100"), QStringLiteral("5"),
                QStringLiteral("0"));
    DepreciationTab tab;
    QSignalSpy saved(&tab, &DepreciationTab::parametersSaved);
    tab.showAsset(figures(AssetKey));
    child<QPushButton>(&tab, "BtnSave")->click();
    const QStringList keysBefore = scheduleKeys(AssetKey);
    const QStringList parametersBefore = parameters(AssetKey);
    // New rows are expected to take keys after 00000005, so the inserted 00000008 lands on the
    // third row of the next rebuild.
    QCOMPARE(keysBefore.last(), QStringLiteral("00000005"));

    // The third new row will collide with a row that already has its key.
    ExecSql(dataModule().ADOQryComm,
            QStringLiteral("insert into T_ZC_ZHEJIOU(N_ZJ_ID, N_ZC_ID_FK, N_ZJ_TYPE, N_ZJ_DANWEI, F_ZJ_MONEY, "
                           "F_ZJ_A_MONEY, F_ZJ_Y_MONEY) values('00000008', '%1', ' ', '1', '1', '1', '1')")
                .arg(OtherKey));
    // Sum of years over four years would write four rows with keys 00000006 onward, so the failure
    // comes partway through.
    child<QComboBox>(&tab, "ComboBoxZJType")->setCurrentText(QStringLiteral("年数总和法"));
    child<QLineEdit>(&tab, "EditSYYear")->setText(QStringLiteral("4"));
    child<QPushButton>(&tab, "BtnSave")->click();

    // On failure the user sees this one text, and parametersSaved is not emitted.
    QCOMPARE(m_fixture->prompt.texts(), QStringList{QStringLiteral("折旧保存失败，原有数据没有改变!")});
    QCOMPARE(saved.count(), 1);
    QCOMPARE(scheduleKeys(AssetKey), keysBefore);
    QCOMPARE(parameters(AssetKey), parametersBefore);
    // No transaction was left open: a new one can begin.
    RemoteClient &server = m_fixture->data->SocketConnection1;
    // Beginning and then rolling back a transaction on the shared connection would fail if the tab
    // had left its own transaction open.
    server.call(QStringLiteral("Sting"), {QStringLiteral("BeginTrans")});
    server.call(QStringLiteral("Sting"), {QStringLiteral("RollbackTrans")});
}

// Switching a card to no depreciation and saving deletes its schedule and stores the new method.
void TestRegisterTabs::noDepreciationEmptiesTheSchedule()
{
    insertAsset(AssetKey, 1000, QStringLiteral("年数总和法"), QStringLiteral("100"), QStringLiteral("5"),
                QStringLiteral("0"));
    DepreciationTab tab;
    QSignalSpy saved(&tab, &DepreciationTab::parametersSaved);
    tab.showAsset(figures(AssetKey));
    child<QPushButton>(&tab, "BtnSave")->click();
    QCOMPARE(storedSchedule(AssetKey).size(), 5);

    // With no depreciation the tab takes no life or salvage checks into account, so no message
    // appears.
    child<QComboBox>(&tab, "ComboBoxZJType")->setCurrentText(QStringLiteral("不计提折旧"));
    child<QPushButton>(&tab, "BtnSave")->click();
    QCOMPARE(m_fixture->prompt.texts(), QStringList());
    QCOMPARE(saved.count(), 2);
    QCOMPARE(storedSchedule(AssetKey).size(), 0);
    QCOMPARE(figures(AssetKey).method, QStringLiteral("不计提折旧"));
    QCOMPARE(tab.schedule().recordCount(), 0);
}

// The read-only amount field shows the schedule row for the number of whole years used, counted
// from the start date to today.
void TestRegisterTabs::amountOfTheCurrentYear()
{
    insertAsset(AssetKey, 1000, QStringLiteral("年数总和法"), QStringLiteral("100"), QStringLiteral("5"),
                QStringLiteral("0"));
    DepreciationTab tab;
    tab.showAsset(figures(AssetKey));
    child<QPushButton>(&tab, "BtnSave")->click();
    QLineEdit *amount = child<QLineEdit>(&tab, "EditZJE");
    QLineEdit *used = child<QLineEdit>(&tab, "EditSYMonth");
    QVERIFY(amount->isReadOnly());

    // 364 days is less than a year: zero years used, so no row is picked and the amount stays
    // empty.
    environment::setToday([] { return Start.addDays(364); });
    tab.showAsset(figures(AssetKey));
    QCOMPARE(amount->text(), QString());
    QCOMPARE(used->text(), QStringLiteral("0"));

    // 405 days is one whole year, so the amount is period 1's 300 of the sum-of-years schedule.
    environment::setToday([] { return Start.addDays(365 + 40); });
    tab.showAsset(figures(AssetKey));
    QCOMPARE(amount->text(), QStringLiteral("300.00"));
    QCOMPARE(used->text(), QStringLiteral("1"));

    // 1095 days from 2024-03-01 reaches 2027-03-01, three whole years, so period 3's 180 is shown.
    environment::setToday([] { return Start.addDays(3 * 365); });
    tab.showAsset(figures(AssetKey));
    QCOMPARE(amount->text(), QStringLiteral("180.00"));

    // "刷新" reloads the rows only.
    ExecSql(dataModule().ADOQryComm, QStringLiteral("delete from T_ZC_ZHEJIOU where N_ZJ_DANWEI = '5'"));
    // Refresh reloads the grid, now four rows, but the amount still shows period 3, which remains.
    child<QPushButton>(&tab, "BtnRefresh")->click();
    QCOMPARE(tab.schedule().recordCount(), 4);
    QCOMPARE(amount->text(), QStringLiteral("180.00"));

    // clear() empties both the amount field and the grid.
    tab.clear();
    QCOMPARE(amount->text(), QString());
    QCOMPARE(tab.schedule().recordCount(), 0);
}

// The labels, the grid header, the read-only state of the used field and the keys each field
// accepts all depend on the chosen method.
void TestRegisterTabs::labelsAndKeysFollowTheMethod()
{
    insertAsset(AssetKey, 5000, QStringLiteral("工作量法"), QStringLiteral("1000"), QStringLiteral("1000"),
                QStringLiteral("250"));
    DepreciationTab tab;
    QSignalSpy saved(&tab, &DepreciationTab::parametersSaved);
    QComboBox *method = child<QComboBox>(&tab, "ComboBoxZJType");
    QLabel *lifeLabel = child<QLabel>(&tab, "LabelSYYear");
    QLabel *usedLabel = child<QLabel>(&tab, "LabelSYMonth");
    QLineEdit *used = child<QLineEdit>(&tab, "EditSYMonth");
    // The grid's model is kept so the header of column 0 can be read as the method changes.
    QAbstractItemModel *grid = child<DataGrid>(&tab, "DBGridZheJiu")->view()->model();
    QStringList items;
    for (int i = 0; i < method->count(); ++i)
        items << method->itemText(i);
    QCOMPARE(items, (QStringList{"不计提折旧", "平均年限法", "年数总和法", "工作量法", "双倍余额递减法"}));

    tab.showAsset(figures(AssetKey));
    QCOMPARE(method->currentText(), QStringLiteral("工作量法"));
    QCOMPARE(lifeLabel->text(), QStringLiteral("工作量："));
    QCOMPARE(usedLabel->text(), QStringLiteral("已工作量："));
    QCOMPARE(grid->headerData(0, Qt::Horizontal).toString(), QStringLiteral("序数"));
    // Only units of work lets the user type the used value; for the other methods the tab computes
    // it.
    QVERIFY(!used->isReadOnly());
    QCOMPARE(used->text(), QStringLiteral("250")); // the card's stored work done
    QCOMPARE(child<QLineEdit>(&tab, "EditSYYear")->text(), QStringLiteral("1000"));

    // For a method counted in years, the used field turns read-only and is recomputed from today:
    // "0" inside the first year.
    method->setCurrentText(QStringLiteral("平均年限法"));
    QCOMPARE(lifeLabel->text(), QStringLiteral("使用年限："));
    QCOMPARE(usedLabel->text(), QStringLiteral("已用年数："));
    QCOMPARE(grid->headerData(0, Qt::Horizontal).toString(), QStringLiteral("年数"));
    QVERIFY(used->isReadOnly());
    QCOMPARE(used->text(), QStringLiteral("0"));

    // Switching back restores the card's stored work done rather than keeping the computed years.
    method->setCurrentText(QStringLiteral("工作量法"));
    QCOMPARE(lifeLabel->text(), QStringLiteral("工作量："));
    QVERIFY(!used->isReadOnly());
    QCOMPARE(used->text(), QStringLiteral("250"));

    // Keys: digits and one point for the salvage value, digits for the others.
    QLineEdit *salvage = child<QLineEdit>(&tab, "EditJCHAN");
    // Letters and a second point are dropped as typed: "12a.5.x" becomes "12.5".
    salvage->clear();
    QTest::keyClicks(salvage, QStringLiteral("12a.5.x"));
    QCOMPARE(salvage->text(), QStringLiteral("12.5"));
    used->clear();
    // Sign and point are dropped in the used field: "3-0.5" becomes "305".
    QTest::keyClicks(used, QStringLiteral("3-0.5"));
    QCOMPARE(used->text(), QStringLiteral("305"));
    QLineEdit *life = child<QLineEdit>(&tab, "EditSYYear");
    life->clear();
    // The life field accepts digits only, so the exponent letter is lost and "1e2" becomes "12".
    QTest::keyClicks(life, QStringLiteral("1e2"));
    QCOMPARE(life->text(), QStringLiteral("12"));

    QCOMPARE(saved.count(), 0); // showing and switching write nothing
}

// A card kept by 工作量法 shows its stored work done, so "保存" rebuilds
// its schedule without the user typing it again.
void TestRegisterTabs::workloadCardSavesItsStoredWork()
{
    // The card is stored with units of work, a workload of 1000 and 250 done, which gives the
    // one-row schedule of 1000 from schedule_data.
    insertAsset(AssetKey, 5000, QStringLiteral("工作量法"), QStringLiteral("1000"), QStringLiteral("1000"),
                QStringLiteral("250"));
    DepreciationTab tab;
    QSignalSpy saved(&tab, &DepreciationTab::parametersSaved);
    tab.showAsset(figures(AssetKey));
    // Saved without typing anything; a message here would mean the stored work was not shown in
    // the field.
    child<QPushButton>(&tab, "BtnSave")->click();
    QVERIFY2(m_fixture->prompt.messages.isEmpty(), qPrintable(m_fixture->prompt.lastText()));
    QCOMPARE(saved.count(), 1);
    QCOMPARE(parameters(AssetKey).value(3), QStringLiteral("250"));
    QVERIFY(!storedSchedule(AssetKey).isEmpty());

    // Another card without work done leaves the field empty.
    insertAsset(OtherKey, 5000, QStringLiteral("平均年限法"), QStringLiteral("0"), QStringLiteral("5"), QStringLiteral("0"));
    // That card was stored with straight line, so switching it to units of work finds no stored
    // work to show.
    tab.showAsset(figures(OtherKey));
    child<QComboBox>(&tab, "ComboBoxZJType")->setCurrentText(QStringLiteral("工作量法"));
    QCOMPARE(child<QLineEdit>(&tab, "EditSYMonth")->text(), QString());
}

// ---- accessory items ---------------------------------------------------

void TestRegisterTabs::addModifyDeleteItems()
{
    // Covers one accessory item through new, refused save, save, modify, a declined delete, a
    // confirmed delete and the print menu, all for AssetKey.
    insertAsset(AssetKey, 1000, QStringLiteral("不计提折旧"), QStringLiteral("0"), QStringLiteral("0"),
                QStringLiteral("0"));
    AccessoryTab tab;
    tab.showAsset(AssetKey);
    QVERIFY(tab.items().isOpen());
    QCOMPARE(tab.items().recordCount(), 0);
    ScriptedPrompt &prompt = m_fixture->prompt;

    // New: an empty name keeps the dialog open with its message.
    bool stillOpen = false;
    // A whitespace-only name counts as empty. The dialog must still be open after that refused
    // save, and is then filled and saved for real.
    onDialog(&tab, [&](TFrmGDZCDengJiFuShu *dialog) {
        QCOMPARE(dialog->windowTitle(), QStringLiteral("资产附属设备"));
        dialog->LabeledEditName->setText(QStringLiteral("   "));
        dialog->BtnSave->click();
        stillOpen = dialog->isVisible();
        // Apostrophes in the name and remark check that quotes reach the server unchanged.
        dialog->LabeledEditName->setText(QStringLiteral("O'Brien's 主机"));
        dialog->LabeledEditGuiGe->setText(QStringLiteral("X-1"));
        dialog->ComboBoxDanWei->setCurrentText(QStringLiteral("台"));
        dialog->LabeledEditNum->setText(QStringLiteral("2"));
        dialog->MemoBeiZhu->setPlainText(QStringLiteral("备注'一"));
        dialog->BtnSave->click();
    });
    child<QToolButton>(&tab, "ToolBtnNew")->click();
    QVERIFY(stillOpen);
    QCOMPARE(prompt.messages.size(), 1);
    QCOMPARE(prompt.messages[0].caption, QStringLiteral("提示"));
    QCOMPARE(prompt.messages[0].text, QStringLiteral("资产名称不允许为空"));
    // The shared DialogOK flag is expected to be false once the dialog has closed.
    QVERIFY(!loginValues().DialogOK);

    // The registration date comes from the server's clock, not from the fixed test date.
    const QString today = ServerDate(QStringLiteral("Date"));
    ClientDataSet &q = dataModule().ADOQryComm2;
    OpenSql(q, QStringLiteral("select * from T_ZC_FS"));
    QCOMPARE(q.recordCount(), 1);
    // The first item ever written gets key 00000001.
    const QString rowKey = q.text(QStringLiteral("N_ID"));
    QCOMPARE(rowKey, QStringLiteral("00000001"));
    QCOMPARE(q.text(QStringLiteral("N_F_ID")), AssetKey);
    QCOMPARE(q.text(QStringLiteral("N_NAME")), QStringLiteral("O'Brien's 主机"));
    QCOMPARE(q.text(QStringLiteral("N_GUIGE")), QStringLiteral("X-1"));
    QCOMPARE(q.text(QStringLiteral("N_DANWEI")), QStringLiteral("台"));
    QCOMPARE(q.text(QStringLiteral("N_NUM")), QStringLiteral("2"));
    QCOMPARE(q.text(QStringLiteral("N_REG_REMARK")), QStringLiteral("备注'一"));
    QCOMPARE(q.text(QStringLiteral("N_REG_NAME")), QStringLiteral("admin"));
    QCOMPARE(q.text(QStringLiteral("N_REG_ID_FK")), QStringLiteral("1"));
    QCOMPARE(q.date(QStringLiteral("D_REG_DATE")).toString(Qt::ISODate), today);
    QCOMPARE(tab.items().recordCount(), 1);
    QCOMPARE(tab.grid()->view()->model()->index(0, 1).data().toString(), QStringLiteral("O'Brien's 主机"));
    QCOMPARE(tab.grid()->view()->model()->index(0, 0).data().toString(), today);

    // Modify: the dialog comes filled with the row.
    AccessoryItem shown;
    // Captures what the dialog was filled with before the name and quantity are changed.
    onDialog(&tab, [&](TFrmGDZCDengJiFuShu *dialog) {
        shown = dialog->item();
        dialog->LabeledEditName->setText(QStringLiteral("主机'B"));
        dialog->LabeledEditNum->setText(QStringLiteral("3"));
        dialog->BtnSave->click();
    });
    // Modify works on the grid's current row, the only one.
    child<QToolButton>(&tab, "ToolBtnModify")->click();
    QCOMPARE(shown.name, QStringLiteral("O'Brien's 主机"));
    QCOMPARE(shown.specification, QStringLiteral("X-1"));
    QCOMPARE(shown.unit, QStringLiteral("台"));
    QCOMPARE(shown.quantity, QStringLiteral("2"));
    QCOMPARE(shown.remark, QStringLiteral("备注'一"));
    OpenSql(q, QStringLiteral("select * from T_ZC_FS"));
    QCOMPARE(q.recordCount(), 1);
    QCOMPARE(q.text(QStringLiteral("N_ID")), rowKey);
    QCOMPARE(q.text(QStringLiteral("N_NAME")), QStringLiteral("主机'B"));
    QCOMPARE(q.text(QStringLiteral("N_NUM")), QStringLiteral("3"));
    QCOMPARE(q.text(QStringLiteral("N_REG_REMARK")), QStringLiteral("备注'一"));
    QCOMPARE(tab.items().text(QStringLiteral("N_NAME")), QStringLiteral("主机'B"));

    // Delete asks first; "No" keeps the row.
    prompt.answers = {QMessageBox::No};
    // The scripted answer declines the confirmation, so the row stays.
    child<QToolButton>(&tab, "ToolBtnDelete")->click();
    QCOMPARE(prompt.messages.last().text, QStringLiteral("确实要删除吗？"));
    QCOMPARE(prompt.messages.last().caption, QStringLiteral("提示"));
    QCOMPARE(prompt.messages.last().buttons, QMessageBox::Yes | QMessageBox::No);
    QCOMPARE(count(QStringLiteral("select count(*) as n from T_ZC_FS")), 1);
    // With no answer left scripted, the second click goes ahead and deletes the row, and the grid
    // empties with it.
    child<QToolButton>(&tab, "ToolBtnDelete")->click();
    QCOMPARE(count(QStringLiteral("select count(*) as n from T_ZC_FS")), 0);
    QCOMPARE(tab.items().recordCount(), 0);

    // The print button offers the shared print menu.
    QToolButton *print = child<QToolButton>(&tab, "ToolBtnPrint");
    // Checks the menu entries by their text and in order.
    QVERIFY(print->menu());
    QStringList actions;
    for (QAction *action : print->menu()->actions())
        actions << action->text();
    QCOMPARE(actions, (QStringList{"打印预览", "修改打印格式", "恢复默认格式"}));
}

void TestRegisterTabs::raceItemChangedElsewhere_data()
{
    // Every case has one workstation change the item first; the other acts later from an older
    // read.
    QTest::addColumn<bool>("firstDeletes"); // the first workstation deletes the item, else modifies it
    QTest::addColumn<bool>("deleting");     // the late workstation deletes, else modifies
    QTest::addColumn<QString>("message");
    const QString changed = QStringLiteral("该资料已被其他用户修改，请刷新后重试！");
    const QString deleted = QStringLiteral("该资料已被其他用户删除！");
    // A late delete after a modify is refused with the "changed" text, not the "deleted" one.
    QTest::newRow("modify after a modify") << false << false << changed;
    QTest::newRow("delete after a modify") << false << true << changed;
    QTest::newRow("modify after a delete") << true << false << deleted;
}

// Two workstations show one card's items; the one that read them before
// the other changed an item changes nothing and shows the item as stored.
void TestRegisterTabs::raceItemChangedElsewhere()
{
    QFETCH(bool, firstDeletes);
    QFETCH(bool, deleting);
    QFETCH(QString, message);
    insertAsset(AssetKey, 1000, QStringLiteral("不计提折旧"), QStringLiteral("0"), QStringLiteral("0"),
                QStringLiteral("0"));
    ExecSql(dataModule().ADOQryComm2, QStringLiteral("insert into T_ZC_FS (N_ID, N_F_ID, N_NAME, N_NUM) values "
                                                     "('00000001', '%1', '主机', '1')").arg(AssetKey));
    // late reads the items before first changes them, so its copy is out of date.
    AccessoryTab late;
    late.showAsset(AssetKey);
    // Each tab is shown separately, so the two keep separate reads of the same row.
    AccessoryTab first;
    first.showAsset(AssetKey);
    if (firstDeletes) {
        child<QToolButton>(&first, "ToolBtnDelete")->click();
    } else {
        onDialog(&first, [](TFrmGDZCDengJiFuShu *dialog) {
            dialog->LabeledEditNum->setText(QStringLiteral("2"));
            dialog->BtnSave->click();
        });
        child<QToolButton>(&first, "ToolBtnModify")->click();
    }
    // A delete asks one question, answered by the scripted default; a modify through the dialog
    // asks nothing.
    QVERIFY(m_fixture->prompt.messages.size() == (firstDeletes ? 1 : 0)); // the delete's question

    bool keptOpen = false;
    QString kept;
    // The late workstation's attempt must be refused with the case's message and must write
    // nothing.
    if (deleting) {
        child<QToolButton>(&late, "ToolBtnDelete")->click();
    } else {
        // The refused dialog stays open with what was typed.
        onDialog(&late, [&keptOpen, &kept](TFrmGDZCDengJiFuShu *dialog) {
            dialog->LabeledEditName->setText(QStringLiteral("显示器"));
            dialog->BtnSave->click();
            keptOpen = dialog->isVisible();
            kept = dialog->LabeledEditName->text();
            dialog->BtnCancel->click();
        });
        child<QToolButton>(&late, "ToolBtnModify")->click();
        QVERIFY(keptOpen);
        QCOMPARE(kept, QStringLiteral("显示器"));
    }
    // The last prompt holds the refusal.
    QCOMPARE(m_fixture->prompt.lastText(), message);
    ClientDataSet &q = dataModule().ADOQryComm2;
    OpenSql(q, QStringLiteral("select N_NAME, N_NUM from T_ZC_FS"));
    // After the refusal, late's own item list is expected to show the row as stored, deleted or
    // with quantity 2.
    if (firstDeletes) {
        QCOMPARE(q.recordCount(), 0);
        QCOMPARE(late.items().recordCount(), 0);
    } else {
        QCOMPARE(q.recordCount(), 1);
        QCOMPARE(q.text(QStringLiteral("N_NAME")) + u'/' + q.text(QStringLiteral("N_NUM")), QStringLiteral("主机/2"));
        QCOMPARE(late.items().text(QStringLiteral("N_NUM")), QStringLiteral("2"));
    }
}

// Both ways of leaving the dialog, the cancel button and the window's close box, must discard what
// was typed.
void TestRegisterTabs::cancelledDialogChangesNothing_data()
{
    QTest::addColumn<bool>("closeBox");
    QTest::newRow("取消") << false;
    QTest::newRow("close box") << true;
}

void TestRegisterTabs::cancelledDialogChangesNothing()
{
    QFETCH(bool, closeBox);
    insertAsset(AssetKey, 1000, QStringLiteral("不计提折旧"), QStringLiteral("0"), QStringLiteral("0"),
                QStringLiteral("0"));
    ExecSql(dataModule().ADOQryComm,
            QStringLiteral("insert into T_ZC_FS(N_ID, N_F_ID, N_NAME) values('00000009', '%1', '键盘')").arg(AssetKey));
    AccessoryTab tab;
    tab.showAsset(AssetKey);
    // Types a new name and leaves without saving.
    const auto cancel = [closeBox](TFrmGDZCDengJiFuShu *dialog) {
        dialog->LabeledEditName->setText(QStringLiteral("鼠标"));
        if (closeBox)
            dialog->close();
        else
            dialog->BtnCancel->click();
    };
    // onDialog resets opened each time, so the second check proves that Modify opened its own
    // dialog.
    bool opened = false;
    onDialog(&tab, cancel, &opened);
    child<QToolButton>(&tab, "ToolBtnNew")->click();
    QVERIFY(opened);
    // Modify works on the seeded row 00000009.
    onDialog(&tab, cancel, &opened);
    child<QToolButton>(&tab, "ToolBtnModify")->click();
    QVERIFY(opened);

    // Neither cancel adds, renames or prompts, and the grid still holds one row.
    QVERIFY(!loginValues().DialogOK);
    QCOMPARE(count(QStringLiteral("select count(*) as n from T_ZC_FS")), 1);
    QCOMPARE(count(QStringLiteral("select count(*) as n from T_ZC_FS where N_NAME = '键盘'")), 1);
    QCOMPARE(tab.items().recordCount(), 1);
    QCOMPARE(m_fixture->prompt.messages.size(), 0);
}

// ---- pictures ----------------------------------------------------------

void TestRegisterTabs::picturesRoundTrip_data()
{
    // Each row gives a file name, the Qt image format used to write it, and the leading bytes the
    // stored picture must start with.
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QByteArray>("format");
    QTest::addColumn<QByteArray>("header");
    // The JPEG header row; the bitmap row below starts with "BM".
    QTest::newRow("JPEG") << "photo.jpg" << QByteArray("JPEG") << QByteArray("\xFF\xD8\xFF");
    QTest::newRow("bitmap") << "photo.bmp" << QByteArray("BMP") << QByteArray("BM");
}

void TestRegisterTabs::picturesRoundTrip()
{
    QFETCH(QString, fileName);
    QFETCH(QByteArray, format);
    QFETCH(QByteArray, header);

    insertAsset(AssetKey, 1000, QStringLiteral("不计提折旧"), QStringLiteral("0"), QStringLiteral("0"),
                QStringLiteral("0"));
    insertAsset(OtherKey, 1000, QStringLiteral("不计提折旧"), QStringLiteral("0"), QStringLiteral("0"),
                QStringLiteral("0"));
    // A 40 by 30 image; its size is checked again after it is shown and reloaded.
    const QString path = writeImage(fileName, format.constData(), QSize(40, 30));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray original = file.readAll();

    PictureTab tab;
    QSignalSpy changed(&tab, &PictureTab::pictureChanged);
    QVERIFY(child<QCheckBox>(&tab, "CheckBoxStretch")->isChecked());
    tab.showAsset(AssetKey, {});
    // The scripted prompt answers the next file dialog with this path.
    m_fixture->prompt.fileAnswers = {path};
    child<QPushButton>(&tab, "BtnUpload")->click();
    QCOMPARE(m_fixture->prompt.texts(), QStringList());
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed[0][0].toString(), AssetKey);
    // The stored bytes are the file's bytes unchanged, so the picture is not re-encoded on upload.
    const QByteArray stored = storedPicture(AssetKey);
    QVERIFY(stored.startsWith(header));
    QCOMPARE(stored, original);
    // The upload writes only AssetKey's row.
    QVERIFY(storedPicture(OtherKey).isEmpty());
    QCOMPARE(tab.shownPicture().size(), QSize(40, 30));

    // Shown again from the stored bytes, by their header.
    PictureTab again;
    // A second tab given the stored bytes must decode them to the same size and the same corner
    // pixel.
    again.showAsset(AssetKey, stored);
    QCOMPARE(again.shownPicture().size(), QSize(40, 30));
    QCOMPARE(again.shownPicture().toImage().pixelColor(0, 0).rgb(), tab.shownPicture().toImage().pixelColor(0, 0).rgb());

    // Exported as the stored file, byte for byte.
    const QString exported = m_files->filePath(QStringLiteral("out.") + QFileInfo(fileName).suffix());
    // The export's save dialog is answered with a path in the temporary directory, with the same
    // suffix as the source file.
    m_fixture->prompt.fileAnswers = {exported};
    child<QPushButton>(&again, "BtnExport")->click();
    QFile out(exported);
    QVERIFY(out.open(QIODevice::ReadOnly));
    QCOMPARE(out.readAll(), original);

    // Deleted: nothing stored, nothing shown, nothing to export.
    child<QPushButton>(&again, "BtnDelete")->click();
    // Delete clears I_IMG on the server and the shown pixmap.
    QVERIFY(storedPicture(AssetKey).isEmpty());
    QVERIFY(again.shownPicture().isNull());
    // The spy is attached only now, so an export attempt with no picture is shown not to emit
    // pictureChanged.
    QSignalSpy changedAgain(&again, &PictureTab::pictureChanged);
    child<QPushButton>(&again, "BtnExport")->click();
    QCOMPARE(m_fixture->prompt.messages.size(), 1);
    QCOMPARE(m_fixture->prompt.messages[0].caption, QStringLiteral("提示"));
    QCOMPARE(m_fixture->prompt.messages[0].text, QStringLiteral("没有图片！"));
    QCOMPARE(changedAgain.count(), 0);
}

void TestRegisterTabs::otherFilesAreRefused_data()
{
    // Each row names the file to offer, the kind of content written into it, and the message
    // expected in the 提示 prompt.
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("message");
    const QString onlyThese = QStringLiteral("只支持JPEG和BMP格式的图片！");
    QTest::newRow("GIF") << "photo.gif" << "gif" << onlyThese;
    QTest::newRow("PNG") << "photo.png" << "png" << onlyThese;
    QTest::newRow("text") << "notes.txt" << "text" << onlyThese;
    QTest::newRow("text named .jpg") << "fake.jpg" << "text" << onlyThese;
    QTest::newRow("broken JPEG") << "broken.jpg" << "broken" << QStringLiteral("无法读取图片文件！");
    // The file is 33 MiB, one MiB over the limit the message names.
    QTest::newRow("too large") << "huge.bmp" << "huge" << QStringLiteral("图片文件太大，不能超过32MB！");
}

void TestRegisterTabs::otherFilesAreRefused()
{
    QFETCH(QString, fileName);
    QFETCH(QString, kind);
    QFETCH(QString, message);

    insertAsset(AssetKey, 1000, QStringLiteral("不计提折旧"), QStringLiteral("0"), QStringLiteral("0"),
                QStringLiteral("0"));
    PictureTab tab;
    tab.showAsset(AssetKey, {});
    // A valid JPEG is stored first, so a refused change can be seen to leave it in place.
    const QString jpeg = writeImage(QStringLiteral("first.jpg"), "JPEG", QSize(20, 10));
    m_fixture->prompt.fileAnswers = {jpeg};
    child<QPushButton>(&tab, "BtnUpload")->click();
    const QByteArray before = storedPicture(AssetKey);
    QVERIFY(before.startsWith("\xFF\xD8\xFF"));

    QString path;
    // The kinds are chosen by the data row's kind column, not by the file name, so a text file can
    // carry a .jpg name.
    if (kind == u"gif") {
        // A 1x1 GIF image.
        path = writeFile(fileName, QByteArray::fromBase64("R0lGODlhAQABAIAAAAAAAP///yH5BAEAAAAALAAAAAABAAEAAAIBRAA7"));
        QVERIFY(!QImage(path).isNull());
    } else if (kind == u"png") {
        path = writeImage(fileName, "PNG", QSize(20, 10));
    } else if (kind == u"text") {
        path = writeFile(fileName, "just some notes\n");
    } else if (kind == u"broken") {
        // Starts with a JPEG header but holds no image after it, so reading it fails.
        path = writeFile(fileName, QByteArray("\xFF\xD8\xFF\xE0") + QByteArray(20, '\0'));
    } else {
        // A bitmap header followed by zeros, only to reach the size limit.
        path = writeFile(fileName, QByteArray("BM") + QByteArray(33 * 1024 * 1024, '\0'));
    }

    // The dialog offers none of these in the first place.
    static const QRegularExpression offered(QStringLiteral(R"(\*\.(\w+))"));
    QStringList extensions;
    // Collects each extension named as "*.ext" in the filter; duplicates are removed before the
    // comparison.
    for (const QRegularExpressionMatch &match : offered.globalMatch(PictureTab::fileFilter()))
        extensions << match.captured(1);
    // Only JPEG and BMP extensions may appear, so the upload check below is the second line of
    // defence.
    extensions.removeDuplicates();
    QCOMPARE(extensions, QStringList({"jpg", "jpeg", "bmp"}));

    QSignalSpy changed(&tab, &PictureTab::pictureChanged);
    m_fixture->prompt.fileAnswers = {path};
    // Change goes through the same file check as Upload.
    child<QPushButton>(&tab, "BtnChange")->click();
    QCOMPARE(m_fixture->prompt.messages.size(), 1);
    QCOMPARE(m_fixture->prompt.messages[0].caption, QStringLiteral("提示"));
    QCOMPARE(m_fixture->prompt.messages[0].text, message);
    QCOMPARE(changed.count(), 0);
    // The stored bytes and the shown 20 by 10 picture both stay as they were before the refused
    // file.
    QCOMPARE(storedPicture(AssetKey), before);
    QCOMPARE(tab.shownPicture().size(), QSize(20, 10));
}

// Nothing is shown before the card has a saved asset; no button acts.
void TestRegisterTabs::noAssetNoAction()
{
    insertAsset(AssetKey, 1000, QStringLiteral("不计提折旧"), QStringLiteral("0"), QStringLiteral("0"),
                QStringLiteral("0"));
    ExecSql(dataModule().ADOQryComm,
            QStringLiteral("insert into T_ZC_FS(N_ID, N_F_ID, N_NAME) values('00000009', '', '无主')"));

    // Showing a key and then an empty key must close the item list rather than list the orphan row
    // with an empty N_F_ID.
    AccessoryTab accessories;
    accessories.showAsset(AssetKey);
    accessories.showAsset(QString());
    QVERIFY(!accessories.items().isOpen());
    // Starts as true so the test can see onDialog reset it and the timer leave it false.
    bool opened = true;
    onDialog(&accessories, [](TFrmGDZCDengJiFuShu *dialog) { dialog->reject(); }, &opened);
    child<QToolButton>(&accessories, "ToolBtnNew")->click();
    child<QToolButton>(&accessories, "ToolBtnModify")->click();
    child<QToolButton>(&accessories, "ToolBtnDelete")->click();
    // Lets the queued timer run even though no dialog opened; opened must stay false after it has
    // run.
    QCoreApplication::processEvents();
    QVERIFY(!opened);
    QCOMPARE(count(QStringLiteral("select count(*) as n from T_ZC_FS")), 1);

    PictureTab picture;
    QSignalSpy changed(&picture, &PictureTab::pictureChanged);
    // Given an empty key but some bytes, the picture tab must still ignore all four buttons.
    picture.showAsset(QString(), QByteArray("BM"));
    m_fixture->prompt.fileAnswers = {writeImage(QStringLiteral("p.jpg"), "JPEG", QSize(8, 8))};
    for (const char *button : {"BtnUpload", "BtnChange", "BtnDelete", "BtnExport"})
        child<QPushButton>(&picture, button)->click();
    // No file dialog was even offered, so the scripted file answer is never used.
    QCOMPARE(m_fixture->prompt.fileDialogs, QStringList());
    QCOMPARE(m_fixture->prompt.messages.size(), 0);
    QCOMPARE(changed.count(), 0);
    QVERIFY(storedPicture(AssetKey).isEmpty());

    DepreciationTab depreciation;
    QSignalSpy saved(&depreciation, &DepreciationTab::parametersSaved);
    // A default AssetFigures has no key; Save must neither write schedule rows nor prompt, even
    // with a life typed in.
    depreciation.showAsset({});
    child<QLineEdit>(&depreciation, "EditSYYear")->setText(QStringLiteral("5"));
    child<QPushButton>(&depreciation, "BtnSave")->click();
    QCOMPARE(saved.count(), 0);
    QCOMPARE(count(QStringLiteral("select count(*) as n from T_ZC_ZHEJIOU")), 0);
    QCOMPARE(m_fixture->prompt.messages.size(), 0);
}

QTEST_MAIN(TestRegisterTabs)
#include "tst_registertabs.moc"
