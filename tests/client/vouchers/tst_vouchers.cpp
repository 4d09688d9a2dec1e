// Vouchers against a real server: the standard chart in every set, a month
// worked out by hand (two departments, two categories, a bought and an
// invested addition, the disposal of a half-depreciated asset, a stock-take
// with a surplus and a shortage), refusals by name, the ledger sheet read
// back, the printed voucher's text, the 已导出 mark, and the 会计科目 screen.
#include <QtTest>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPrintPreviewDialog>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include "accountmapping.h"
#include "clientdataset.h"
#include "clientfixture.h"
#include "depreciationledger.h"
#include "environment.h"
#include "help.h"
#include "helpwindow.h"
#include "mappingpage.h"
#include "moneywords.h"
#include "pdftext.h"
#include "printmenu.h"
#include "printtemplates.h"
#include "reportprinter.h"
#include "sheetreader.h"
#include "sqlroutines.h"
#include "tfrmdatamodule.h"
#include "tfrmkuaijikemu.h"
#include "tfrmpingzheng.h"
#include "voucherbuilder.h"
#include "vouchertables.h"

namespace {

const QString November = QStringLiteral("2026-11");

// Turns a "yyyy-MM" period text into the month value that DepreciationLedger::run and
// VoucherBuilder::build take, so every test names its month as readable text.
int month(const QString &period)
{
    return DepreciationLedger::periodMonth(period);
}

// Runs a statement on the data module's shared ADOQryComm set, the same set that count() reads and
// that the builder and ledger are handed.
void exec(const QString &sql)
{
    ExecSql(dataModule().ADOQryComm, sql);
}

// Reads the first cell of the first row, so the query must be a single-value select such as
// count(*); it reuses ADOQryComm and replaces whatever that set held before.
qint64 count(const QString &sql)
{
    ClientDataSet &comm = dataModule().ADOQryComm;
    OpenSql(comm, sql);
    return comm.valueAt(0, 0).toLongLong();
}

// Counts LogFile rows with the given remark and action. Tests compare this with an expected count
// or with an earlier reading to show an action was logged once, or not at all.
qint64 logRows(const QString &remark, const QString &action)
{
    ClientDataSet &log = dataModule().ClientDataSetLogFile;
    OpenSql(log, QStringLiteral("select count(*) from LogFile where Remark = '%1' and Ting = '%2'").arg(remark, action));
    return log.valueAt(0, 0).toLongLong();
}

// summary|code|name|debit|credit|department, amounts as 0.00 texts.
QStringList linesOf(const Voucher &voucher)
{
    // Amounts are held in cents and printed with two decimals, so a debit of 599999 becomes
    // "5999.99" and an empty side becomes "0.00", which lets one expected text cover both sides.
    QStringList lines;
    for (const VoucherLine &line : voucher.lines()) {
        lines << QStringList{line.summary, line.account, line.accountName, QString::number(line.debit / 100.0, 'f', 2),
                             QString::number(line.credit / 100.0, 'f', 2), line.department}
                     .join(u'|');
    }
    return lines;
}

// Closes the first visible top-level T once a modal loop shows it.
template <typename T>
void closeWhenShown(bool *seen)
{
    // singleShot(0) queues the search until the event loop runs again, which happens inside the
    // modal loop that the next click opens. Closing the dialog ends that loop so the click can
    // return. If no visible T exists when the timer fires, nothing is closed and *seen stays
    // false, so the caller's check on it fails instead of hanging.
    QTimer::singleShot(0, qApp, [seen] {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (auto *found = qobject_cast<T *>(widget); found && found->isVisible()) {
                *seen = true;
                found->close();
                return;
            }
        }
    });
}

// The month of the hand-worked vouchers. Types: 电子设备 > 计算机 > 台式计算机,
// 运输设备 > 汽车; departments 行政部, 生产部 > 生产一车间, 后勤部; accounts
// by category (160101/160201, 160102/160202), 660201 for 行政部, 510101 for
// 生产部 (生产一车间 takes its parent's), 1002 for 购入, 4001 for 投资者投入.
void buildMonth()
{
    // The type tree links each type to its parent through N_TYPE_F_ID, with '0' for a root. Assets
    // below name their types by text, as category, kind and subkind.
    exec(QStringLiteral("insert into T_ZC_TYPE (N_TYPE_ID, N_TYPE_Z_ID, N_TYPE_F_ID, N_TYPE_CODE) values "
                        "('00000001', '00000001', '0', '电子设备'), ('00000002', '00000002', '00000001', '计算机'), "
                        "('00000003', '00000003', '00000002', '台式计算机'), ('00000004', '00000004', '0', '运输设备'), "
                        "('00000005', '00000005', '00000004', '汽车')"));
    // 生产一车间 sits under 生产部. It has no department mapping of its own, so its depreciation is
    // charged to 510101 through its parent.
    exec(QStringLiteral("insert into JCGL_BMWH (BMCODE, BMMC, PARENTCODE) values ('BM00000001', '行政部', 'BM'), "
                        "('BM00000002', '生产部', 'BM'), ('BM00000003', '生产一车间', 'BM00000002'), "
                        "('BM00000004', '后勤部', 'BM')"));
    // Three sources under dictionary key 23. 捐赠 gets no mapping below, and the refusal test later
    // switches an asset to it.
    exec(QStringLiteral("insert into T_DIC_M (N_DIC_MR_ID, N_KEY_FK, N_DIC_INFO, B_SELECT, I_ORDEY, N_REMARK) values "
                        "('23000001', '23', '购入', 1, 0, ''), ('23000002', '23', '投资者投入', 1, 0, ''), "
                        "('23000003', '23', '捐赠', 1, 0, '')"));
    // Only leaf accounts for the month. The standard chart supplies their parents (1601, 1602,
    // 5101, 6602), which the "制造费用-折旧费" style full names depend on.
    exec(QStringLiteral("insert into T_ZC_KM (N_KM_CODE, N_KM_NAME) values ('160101', '电子设备'), ('160102', '运输设备'), "
                        "('160201', '电子设备'), ('160202', '运输设备'), ('510101', '折旧费'), ('660201', '折旧费')"));
    // For 类别, N_KM_CODE is the cost account and N_KM_CODE2 the accumulated depreciation account,
    // as the vouchers below post them. 部门 and 来源 use only the first code.
    exec(QStringLiteral("insert into T_ZC_KM_DZ (N_DZ_KIND, N_DZ_KEY, N_KM_CODE, N_KM_CODE2) values "
                        "('类别', '00000001', '160101', '160201'), ('类别', '00000004', '160102', '160202'), "
                        "('部门', 'BM00000001', '660201', ''), ('部门', 'BM00000002', '510101', ''), "
                        "('来源', '购入', '1002', ''), ('来源', '投资者投入', '4001', '')"));
    // Held before the month: 6000 over 5 years, 120000 over 10, 4800 over 2
    // (its twelfth month is November: half of it, 2400, at its disposal).
    exec(QStringLiteral(
        "insert into T_ENTERPRISE (N_ID, N_M_ID, N_LB_ID, N_ZL_ID, N_XL_ID, N_LAIYUAN, N_BUMEN, N_ZJ_TYPE, F_PRICE, "
        "F_JCHAN, I_SY_YEAR, I_SY_MONTH, D_S_QIYONG, N_STATE, N_JIECHU) values "
        "('A1', 'ZC0001', '电子设备', '计算机', '台式计算机', '购入', '行政部', '平均年限法', 6000, 0, 5, 0, '2025-10-15', '使用中', '未借出'), "
        "('A2', 'ZC0002', '运输设备', '汽车', '', '购入', '生产一车间', '平均年限法', 120000, 0, 10, 0, '2024-06-01', '使用中', '未借出'), "
        "('A3', 'ZC0003', '电子设备', '计算机', '台式计算机', '购入', '生产部', '平均年限法', 4800, 0, 2, 0, '2025-11-10', '清理完成', '未借出'), "
        "('A4', 'ZC0004', '电子设备', '计算机', '台式计算机', '购入', '行政部', '平均年限法', 5999.99, 0, 5, 0, '2026-11-05', '使用中', '未借出'), "
        "('A5', 'ZC0005', '运输设备', '汽车', '', '投资者投入', '生产一车间', '平均年限法', 150000, 0, 10, 0, '2026/11/18', '使用中', '未借出'), "
        "('A6', 'ZC0006', '电子设备', '计算机', '台式计算机', '购入', '后勤部', '不计提折旧', 3000, 0, 5, 0, '2026-10-31', '使用中', '未借出')"));
    // Approved in November; a request still pending makes no voucher.
    exec(QStringLiteral("insert into T_ZC_BFSQ (N_BFSQ_ID, N_ZC_ID, D_BF_DATE, N_SH_DATE, N_STATE, F_Y_PRICE) values "
                        "('ZCQL00000001', 'A3', '2026-11-20', '2026-11-21', '已批准', 4800), "
                        "('ZCQL00000002', 'A6', '2026-11-22', null, '审核中', 3000)"));
    // One stock-take in November and one in December. Only the November one belongs to November's
    // vouchers; the December one turns up when December is built.
    exec(QStringLiteral("insert into T_ZC_PD (N_PD_ID, N_PD_M_ID, N_REG_NAME, D_REG_DATE) values "
                        "('ZCPD20261125001', 'PD2611', 'admin', '2026-11-25'), ('ZCPD20261201001', 'PD2612', 'admin', '2026-12-01')"));
    // F_YK_NUM is actual less book count. +1 becomes the 盘盈 voucher, -1 the November 盘亏, and the
    // zero row makes no voucher. The December row (-2) appears only in December.
    exec(QStringLiteral("insert into T_ZC_PD_DATA (N_PD_DATA_ID, N_PD_ID_FK, N_TYPE_ID, N_TYPE_ID2, N_TYPE_ID3, N_BUMEN, "
                        "I_ZM_NUM, I_SJ_NUM, F_YK_NUM, D_PD_DATE) values "
                        "('1', 'ZCPD20261125001', '电子设备', '计算机', '台式计算机', '行政部', 3, 4, 1, '2026-11-25'), "
                        "('2', 'ZCPD20261125001', '运输设备', '汽车', '', '生产一车间', 2, 1, -1, '2026-11-25'), "
                        "('3', 'ZCPD20261125001', '电子设备', '计算机', '台式计算机', '生产部', 1, 1, 0, '2026-11-25'), "
                        "('1', 'ZCPD20261201001', '运输设备', '汽车', '', '生产一车间', 2, 0, -2, '2026-12-01')"));
    // The month's depreciation has to be run before vouchers are built. It is what makes made.run
    // true and supplies the 计提折旧 voucher and the posted amounts that the disposal and stock-take
    // use.
    DepreciationLedger ledger(dataModule().ADOQryComm);
    ledger.run(month(November), {}, -1);
}

} // namespace

// The slots run in declaration order, and later ones depend on earlier ones. handWorkedMonth
// inserts the month's data once, and each test that changes a mapping, date or price puts it back
// before it ends so the next test sees the month as worked by hand.
class TestVouchers : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void moneyInCapitals_data();
    void moneyInCapitals();
    void standardChartInEverySet();
    void handWorkedMonth_data();
    void handWorkedMonth();
    void unmappedIsRefusedByName();
    void disposalPostsInTheLaterMonth();
    void screenMakesExportsAndPrints();
    void exportMarkShowsLaterChanges();
    void accountsScreenKeepsChartAndMapping();
    void helpPages();

private:
    // Owns the running server, the logged-in client and the scripted prompt that answers and
    // records message boxes. It is created in initTestCase and dropped in cleanupTestCase.
    std::unique_ptr<ClientFixture> m_fixture;
    // Stands in as HOME, so export paths can be checked against its Documents folder. The PDF
    // written while printing also goes here.
    QTemporaryDir m_home;
};

void TestVouchers::initTestCase()
{
    m_fixture = std::make_unique<ClientFixture>();
    // If the server cannot be started, initTestCase fails and QtTest runs none of the other slots.
    QVERIFY(m_fixture->start());
    m_fixture->logInAsAdmin();
    // Exports go to this user's documents folder.
    qputenv("HOME", QFile::encodeName(m_home.path()));
    // Set together with HOME so that user-folder lookups resolve inside the temporary directory
    // too.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_home.filePath(QStringLiteral(".config"))));
    // Exports normally hand the file to an opener. This one opens nothing and returns false, so a
    // test run never launches an outside program.
    environment::setDocumentOpener([](const QString &) { return false; });
}

void TestVouchers::cleanupTestCase()
{
    // Stops the fixture while the application still exists, before the test object and its
    // temporary directory go away.
    m_fixture.reset();
}

void TestVouchers::moneyInCapitals_data()
{
    // Amounts are given in cents, the same unit that vouchers use.
    QTest::addColumn<qlonglong>("cents");
    QTest::addColumn<QString>("words");
    QTest::newRow("zero") << 0LL << QStringLiteral("零元整");
    QTest::newRow("whole yuan") << 100000LL << QStringLiteral("壹仟元整");
    QTest::newRow("jiao and fen") << 1234567LL << QStringLiteral("壹万贰仟叁佰肆拾伍元陆角柒分");
    // 10005 cents is 100 yuan, 0 jiao and 5 fen. The missing jiao is spoken as 零, and 整 is not
    // added because fen are present.
    QTest::newRow("fen only after yuan") << 10005LL << QStringLiteral("壹佰元零伍分");
    QTest::newRow("jiao only") << 1050LL << QStringLiteral("壹拾元伍角");
    QTest::newRow("below one yuan") << 35LL << QStringLiteral("叁角伍分");
    QTest::newRow("zeros inside a group") << 100500LL << QStringLiteral("壹仟零伍元整");
    // 1000050000 cents is 10,000,500 yuan: 1000 in the 万 group, an empty thousands place, then
    // 500. That gives one 零 before 伍佰.
    QTest::newRow("an empty group") << 1000050000LL << QStringLiteral("壹仟万零伍佰元整");
    QTest::newRow("a group below a thousand") << 10050000LL << QStringLiteral("壹拾万零伍佰元整");
    // 10000000100 cents is 100,000,001 yuan. The whole 万 group is empty, and the run of zeros
    // still gives a single 零.
    QTest::newRow("hundred million and one") << 10000000100LL << QStringLiteral("壹亿零壹元整");
    // 15000000 cents is the 150,000.00 invested-car voucher, whose words the printed voucher must
    // show.
    QTest::newRow("the month's largest voucher") << 15000000LL << QStringLiteral("壹拾伍万元整");
    // A negative amount is written as 负 followed by the words for its absolute value.
    QTest::newRow("negative") << -599999LL << QStringLiteral("负伍仟玖佰玖拾玖元玖角玖分");
}

void TestVouchers::moneyInCapitals()
{
    QFETCH(qlonglong, cents);
    QFETCH(QString, words);
    QCOMPARE(moneyInWords(cents), words);
}

// A set gets the standard accounts and mappings; a set whose chart was
// emptied gets them again when opened, and a mapping emptied stays so.
void TestVouchers::standardChartInEverySet()
{
    // A fresh set must hold these fourteen standard accounts, including the parents that the
    // month's leaf accounts hang under.
    QCOMPARE(count(QStringLiteral("select count(*) from T_ZC_KM where N_KM_CODE in ('1601', '1602', '1606', '1604', "
                                  "'1002', '2202', '4001', '1901', '6602', '5101', '6601', '6711', '6301', '6901')")),
             14);
    ClientDataSet &comm = dataModule().ADOQryComm;
    OpenSql(comm, QStringLiteral("select N_KM_NAME from T_ZC_KM where N_KM_CODE = '6901'"));
    QCOMPARE(comm.text(QStringLiteral("N_KM_NAME")), QStringLiteral("以前年度损益调整"));
    OpenSql(comm, QStringLiteral("select N_DZ_KIND, N_DZ_KEY, N_KM_CODE, N_KM_CODE2 from T_ZC_KM_DZ "
                                 "order by N_DZ_KIND, N_DZ_KEY"));
    // The mappings are joined per row and sorted here, so the comparison does not depend on how
    // the server orders Chinese text.
    QStringList rows;
    for (int row = 0; row < comm.recordCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < 4; ++column)
            cells << comm.valueAt(row, column).toString();
        rows << cells.join(u'|');
    }
    rows.sort();
    // The standard mappings cover disposal (1606), shortage (1901), surplus (6901), and a category
    // default keyed '0' that carries the cost and accumulated accounts 1601/1602.
    QCOMPARE(rows, (QStringList{"业务|清理|1606|", "业务|盘亏|1901|", "业务|盘盈|6901|", "类别|0|1601|1602"}));

    // Empties one standard mapping so the check can show that reopening the set does not refill
    // it.
    exec(QStringLiteral("update T_ZC_KM_DZ set N_KM_CODE = '' where N_DZ_KIND = '业务' and N_DZ_KEY = '盘盈'"));
    exec(QStringLiteral("delete from T_ZC_KM"));
    m_fixture->server.connectToAccountSet(); // opening the set upgrades it
    // The emptied chart comes back as the fourteen standard accounts.
    QCOMPARE(count(QStringLiteral("select count(*) from T_ZC_KM")), 14);
    // The mapping the user emptied stays empty, so reopening restores missing accounts without
    // overwriting mapping choices.
    QCOMPARE(count(QStringLiteral("select count(*) from T_ZC_KM_DZ where N_DZ_KEY = '盘盈' and N_KM_CODE = ''")), 1);
    // Put back, because the month's surplus voucher credits 6901.
    exec(QStringLiteral("update T_ZC_KM_DZ set N_KM_CODE = '6901' where N_DZ_KIND = '业务' and N_DZ_KEY = '盘盈'"));
}

void TestVouchers::handWorkedMonth_data()
{
    // index is the position in made.vouchers. source is the period, asset id, disposal request or
    // stock-take that the voucher came from.
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("source");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("total");
    QTest::addColumn<QString>("note");
    // Monthly depreciation is cost divided by the months of use: 6000/60 = 100, 120000/120 = 1000,
    // 4800/24 = 200. Credits are summed per category, so 电子设备 gets 100 + 200 = 300.
    const QString depreciation = QStringLiteral("计提2026年11月折旧");
    // Debits by expense account and department, credits by accumulated
    // depreciation account: 100 (ZC0001), 200 (ZC0003, disposed in the
    // month: still this month), 1000 (ZC0002); new cards not yet.
    QTest::newRow("计提折旧") << 0 << "计提折旧" << November
                          << QStringList{depreciation + "|510101|制造费用-折旧费|1000.00|0.00|生产一车间",
                                         depreciation + "|510101|制造费用-折旧费|200.00|0.00|生产部",
                                         depreciation + "|660201|管理费用-折旧费|100.00|0.00|行政部",
                                         depreciation + "|160201|累计折旧-电子设备|0.00|300.00|",
                                         depreciation + "|160202|累计折旧-运输设备|0.00|1000.00|"}
                          << "1300.00" << "未结账";
    // A4 was first used on 2026-11-05, so it is posted as an addition and not depreciated. Its
    // source 购入 maps to 1002 for the credit side.
    QTest::newRow("bought") << 1 << "固定资产增加" << "A4"
                            << QStringList{"新增资产 ZC0004 台式计算机|160101|固定资产-电子设备|5999.99|0.00|",
                                           "新增资产 ZC0004 台式计算机|1002|银行存款|0.00|5999.99|"}
                            << "5999.99" << "来源：购入";
    // A5's date uses slashes and is still read as November. Its source maps to 4001.
    QTest::newRow("invested") << 2 << "固定资产增加" << "A5"
                              << QStringList{"新增资产 ZC0005 汽车|160102|固定资产-运输设备|150000.00|0.00|",
                                             "新增资产 ZC0005 汽车|4001|实收资本|0.00|150000.00|"}
                              << "150000.00" << "来源：投资者投入";
    // 4800 less the 2400 posted through November.
    QTest::newRow("disposal") << 3 << "固定资产清理" << "ZCQL00000001"
                              << QStringList{"清理 ZC0003|1606|固定资产清理|2400.00|0.00|",
                                             "清理 ZC0003|160201|累计折旧-电子设备|2400.00|0.00|",
                                             "清理 ZC0003|160101|固定资产-电子设备|0.00|4800.00|"}
                              << "4800.00" << "原值 4,800.00，累计折旧 2,400.00，净值 2,400.00";
    // One more 台式计算机 in 行政部: the books hold ZC0001 (6000, 1300
    // posted) and ZC0004 (5999.99, none): one unit is 6000.00 (5999.995
    // rounded up) less 650.00.
    QTest::newRow("surplus") << 4 << "盘盈" << "ZCPD20261125001"
                             << QStringList{"盘盈 PD2611 台式计算机 行政部|160101|固定资产-电子设备|5350.00|0.00|",
                                            "盘盈 PD2611 台式计算机 行政部|6901|以前年度损益调整|0.00|5350.00|"}
                             << "5350.00" << "";
    // One 汽车 missing in 生产一车间: ZC0002 (120000, 29000 posted) and
    // ZC0005 (150000, none): half of each sum.
    QTest::newRow("shortage") << 5 << "盘亏" << "ZCPD20261125001"
                              << QStringList{"盘亏 PD2611 汽车 生产一车间|1901|待处理财产损溢|120500.00|0.00|",
                                             "盘亏 PD2611 汽车 生产一车间|160202|累计折旧-运输设备|14500.00|0.00|",
                                             "盘亏 PD2611 汽车 生产一车间|160102|固定资产-运输设备|0.00|135000.00|"}
                              << "135000.00" << "";
}

void TestVouchers::handWorkedMonth()
{
    QFETCH(int, index);
    QFETCH(QString, kind);
    QFETCH(QString, source);
    QFETCH(QStringList, lines);
    QFETCH(QString, total);
    QFETCH(QString, note);
    // Each data row calls this slot again against the same database, so the month is inserted only
    // for the first row.
    static bool built = false;
    if (!built) {
        buildMonth();
        built = true;
    }
    VoucherBuilder builder(dataModule().ADOQryComm);
    // The vouchers are built again for every row and read-only checks follow, so each row sees the
    // same six vouchers.
    const MonthVouchers made = builder.build(month(November));
    QVERIFY2(made.problems.isEmpty(), qPrintable(made.problems.join(u'\n')));
    QVERIFY(made.run);
    QVERIFY(!made.closed);
    // Six vouchers: depreciation, two additions, the approved disposal, and the surplus and
    // shortage. The pending A6 request, the zero-difference row and the December stock-take make
    // none.
    QCOMPARE(made.vouchers.size(), 6);
    // 1300 + 5999.99 + 150000 + 4800 + 5350 + 135000 = 302,449.99, which is 30244999 cents on both
    // sides.
    QCOMPARE(made.debitTotal(), 30244999LL);
    QCOMPARE(made.creditTotal(), 30244999LL);
    const Voucher &voucher = made.vouchers.at(index);
    QCOMPARE(voucher.kindName(), kind);
    QCOMPARE(voucher.source(), source);
    QCOMPARE(linesOf(voucher), lines);
    QCOMPARE(QString::number(voucher.debitTotal() / 100.0, 'f', 2), total);
    QCOMPARE(QString::number(voucher.creditTotal() / 100.0, 'f', 2), total);
    QCOMPARE(voucher.note, note);
}

// A department without an account up to the root, and a source without
// one, are named; the month then has no voucher at all.
void TestVouchers::unmappedIsRefusedByName()
{
    // Without 行政部's mapping, and with no mapping on the root BM yet, ZC0001's department finds no
    // account anywhere up its tree.
    exec(QStringLiteral("update T_ZC_KM_DZ set N_KM_CODE = '' where N_DZ_KIND = '部门' and N_DZ_KEY = 'BM00000001'"));
    // 捐赠 is in the dictionary but has no 来源 mapping.
    exec(QStringLiteral("update T_ENTERPRISE set N_LAIYUAN = '捐赠' where N_ID = 'A5'"));
    VoucherBuilder builder(dataModule().ADOQryComm);
    const MonthVouchers made = builder.build(month(November));
    // Both problems are reported, in this order, instead of stopping at the first one.
    QCOMPARE(made.problems, (QStringList{QStringLiteral("部门“行政部”没有设置折旧费用科目"),
                                         QStringLiteral("来源“捐赠”没有设置入账科目")}));
    // Any problem cancels the whole month; no partial set of vouchers is returned.
    QVERIFY(made.vouchers.isEmpty());

    TfrmPingZheng screen;
    screen.showMonth(month(November));
    // Read before the attempt, so the last check can show that the failed make wrote no log row.
    const qint64 made0 = logRows(QStringLiteral("生成凭证：2026-11，共6张"), QStringLiteral("生成"));
    screen.ToolBtnMake->click();
    QCOMPARE(m_fixture->prompt.lastText(), QStringLiteral("以下项目没有设置会计科目或无法计价，未生成凭证：\n"
                                                          "部门“行政部”没有设置折旧费用科目\n来源“捐赠”没有设置入账科目"));
    // The screen keeps no lines from the refused make, which is why export and preview below are
    // refused.
    QCOMPARE(screen.lines().recordCount(), 0);
    screen.ToolBtnExcel->click();
    QCOMPARE(m_fixture->prompt.lastText(), QStringLiteral("请先生成凭证！"));
    const qsizetype asked = m_fixture->prompt.messages.size();
    screen.printMenu()->previewAction()->trigger();
    // Preview gives exactly one prompt and no dialog; the message count proves no second prompt
    // was added.
    QCOMPARE(m_fixture->prompt.messages.size(), asked + 1);
    QCOMPARE(m_fixture->prompt.lastText(), QStringLiteral("请先生成凭证！"));
    QCOMPARE(logRows(QStringLiteral("生成凭证：2026-11，共6张"), QStringLiteral("生成")), made0);

    // 行政部 takes the root's account once 全部 has one.
    exec(QStringLiteral("update T_ENTERPRISE set N_LAIYUAN = '投资者投入' where N_ID = 'A5'"));
    // With the root BM mapped, 行政部 falls back to the root's account.
    exec(QStringLiteral("insert into T_ZC_KM_DZ (N_DZ_KIND, N_DZ_KEY, N_KM_CODE, N_KM_CODE2) values ('部门', 'BM', '6601', '')"));
    const MonthVouchers root = builder.build(month(November));
    QVERIFY2(root.problems.isEmpty(), qPrintable(root.problems.join(u'\n')));
    // The third line is 行政部's depreciation debit, now on 6601.
    QCOMPARE(linesOf(root.vouchers.first()).at(2), QStringLiteral("计提2026年11月折旧|6601|销售费用|100.00|0.00|行政部"));
    // An account with details is no account to post to.
    exec(QStringLiteral("insert into T_ZC_KM (N_KM_CODE, N_KM_NAME) values ('660199', '其他')"));
    QCOMPARE(builder.build(month(November)).problems,
             QStringList{QStringLiteral("科目6601 销售费用有明细科目，应设置为末级科目")});
    // Undoes the detail, the root mapping and 行政部's emptied mapping, so the later tests see the
    // month's original accounts.
    exec(QStringLiteral("delete from T_ZC_KM where N_KM_CODE = '660199'"));
    exec(QStringLiteral("update T_ZC_KM_DZ set N_KM_CODE = '' where N_DZ_KEY = 'BM'"));
    exec(QStringLiteral("update T_ZC_KM_DZ set N_KM_CODE = '660201' where N_DZ_KEY = 'BM00000001'"));
}

// A disposal is the month's where both its 申请日期 and its 审核日期 have come.
void TestVouchers::disposalPostsInTheLaterMonth()
{
    // Builds the given month and lists each voucher as kind and source.
    const auto kinds = [](const QString &period) {
        VoucherBuilder builder(dataModule().ADOQryComm);
        QStringList made;
        for (const Voucher &voucher : builder.build(month(period)).vouchers)
            made << voucher.kindName() + u' ' + voucher.source();
        return made;
    };
    // The request now falls in October but is still approved on November 21, so it belongs to
    // November and not to October.
    exec(QStringLiteral("update T_ZC_BFSQ set D_BF_DATE = '2026-10-28' where N_BFSQ_ID = 'ZCQL00000001'"));
    QVERIFY(kinds(November).contains(QStringLiteral("固定资产清理 ZCQL00000001")));
    QVERIFY(!kinds(QStringLiteral("2026-10")).contains(QStringLiteral("固定资产清理 ZCQL00000001")));
    // With approval in December, the later date decides and November no longer has the disposal.
    exec(QStringLiteral("update T_ZC_BFSQ set D_BF_DATE = '2026-11-20', N_SH_DATE = '2026-12-02' "
                        "where N_BFSQ_ID = 'ZCQL00000001'"));
    QVERIFY(!kinds(November).contains(QStringLiteral("固定资产清理 ZCQL00000001")));
    // December: no run yet, the disposal and the stock-take saved then.
    QCOMPARE(kinds(QStringLiteral("2026-12")),
             (QStringList{QStringLiteral("固定资产清理 ZCQL00000001"), QStringLiteral("盘亏 ZCPD20261201001")}));
    // Restores the November approval that the screen tests count on.
    exec(QStringLiteral("update T_ZC_BFSQ set N_SH_DATE = '2026-11-21' where N_BFSQ_ID = 'ZCQL00000001'"));
}

void TestVouchers::screenMakesExportsAndPrints()
{
    ScriptedPrompt &prompt = m_fixture->prompt;
    TfrmPingZheng screen;
    screen.start();
    screen.showMonth(month(November));
    // The voucher date defaults to the last day of the shown month.
    QCOMPARE(screen.DateVoucher->date(), QDate(2026, 11, 30));
    QCOMPARE(screen.LabelState->text(), QStringLiteral("2026-11：已计提折旧，未结账"));
    screen.ComboWord->setCurrentText(QStringLiteral("转"));
    // Numbering starts at 7, so the six vouchers are 7 to 12 and the disposal, fourth in order, is
    // 转-10.
    screen.SpinFirst->setValue(7);
    screen.ToolBtnMake->click();
    // 5 + 2 + 2 + 3 + 2 + 3 lines from the six vouchers.
    QCOMPARE(screen.lines().recordCount(), 17);
    QCOMPARE(screen.LabelTotal->text(), QStringLiteral("共6张凭证，借方合计 302,449.99，贷方合计 302,449.99"));
    QVERIFY(screen.lines().locate(QStringLiteral("N_ZY"), QStringLiteral("清理 ZC0003")));
    QCOMPARE(screen.lines().text(QStringLiteral("N_PZ_NO")), QStringLiteral("转-10"));
    QCOMPARE(logRows(QStringLiteral("生成凭证：2026-11，共6张"), QStringLiteral("生成")), 1);

    // The ledger's sheet: one row per line, typed, no total row.
    prompt.choiceAnswers = {2}; // 关闭
    screen.ToolBtnExcel->click();
    const QString path = screen.lastExport();
    QVERIFY2(path.startsWith(m_home.filePath(QStringLiteral("Documents/"))), qPrintable(path));
    // The confirmation shows the path with the platform's separators.
    QCOMPARE(prompt.lastText(), QStringLiteral("已导出到：\n") + QDir::toNativeSeparators(path));
    SheetTable table;
    QString error;
    QVERIFY2(readSheet(path, QStringLiteral("凭证2026-11"), &table, &error), qPrintable(error));
    // The sheet uses the same headers that the voucher import expects.
    QCOMPARE(table.headers, vouchertables::importHeaders());
    QCOMPARE(table.rows.size(), 17);
    // mid(1) drops the first column, which holds a date cell. Whole amounts lose their decimals,
    // and the empty side is left blank.
    QCOMPARE(table.rows.at(0).mid(1), (QStringList{"转", "7", "计提2026年11月折旧", "510101", "制造费用-折旧费", "1000",
                                                   "", "生产一车间", "1"}));
    // Rows 0–4 are depreciation, 5–8 the additions and 9–11 the disposal, so row 11 is the
    // disposal's credit of cost.
    QCOMPARE(table.rows.at(11).mid(1), (QStringList{"转", "10", "清理 ZC0003", "160101", "固定资产-电子设备", "", "4800",
                                                    "", "1"}));
    SheetCells cells;
    QVERIFY2(readSheetCells(path, QStringLiteral("凭证2026-11"), &cells, &error), qPrintable(error));
    // One header row plus the 17 line rows.
    QCOMPARE(cells.size(), 18);
    // Cell row 6 is data row 5, the first line of the bought voucher. Column 4 is the account code
    // and column 6 the debit.
    const QList<SheetCell> &bought = cells.at(6);
    QCOMPARE(bought.at(0).type, SheetCell::Type::Date);
    QCOMPARE(bought.at(4).type, SheetCell::Type::Text); // 科目编码 stays a code
    QCOMPARE(bought.at(4).text, QStringLiteral("160101"));
    QCOMPARE(bought.at(6).type, SheetCell::Type::Number);
    QCOMPARE(bought.at(6).text, QStringLiteral("5999.99"));
    QCOMPARE(logRows(QStringLiteral("导出凭证：2026-11，共6张"), QStringLiteral("导出")), 1);

    // The printed vouchers: one page each, amounts and the totals in words searchable.
    QTemporaryDir layouts;
    // A private layout root holding only the voucher template, so printing reads a known copy of
    // PingZheng.html.
    QVERIFY(QDir().mkpath(layouts.filePath(QStringLiteral("report"))));
    QVERIFY(QFile::copy(QStringLiteral(REPORT_DIR "/PingZheng.html"), layouts.filePath(QStringLiteral("report/PingZheng.html"))));
    setLayoutRoot(layouts.path());
    const QString html = screen.printMenu()->render(&error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    bool shown = false;
    // Armed before the click, because the click blocks in the preview's modal loop until the timer
    // closes it.
    closeWhenShown<QPrintPreviewDialog>(&shown);
    screen.ToolBtnBill->click();
    // Cleared so later rendering goes back to the default layout root.
    setLayoutRoot(QString());
    QVERIFY(shown);
    QCOMPARE(logRows(QStringLiteral("打印凭证：2026-11，共6张"), QStringLiteral("打印")), 1);
    // Six vouchers give five breaks; only pages after the first start with one.
    QCOMPARE(html.count(QStringLiteral("page-break-before")), 5);
    const QString pdf = m_home.filePath(QStringLiteral("vouchers.pdf"));
    QVERIFY(ReportPrinter::writePdf(html, pdf));
    QString why;
    const QString text = pdfText(pdf, &why);
    // When pdfText reports why it could not extract text, the rest is skipped rather than failed.
    if (!why.isEmpty())
        QSKIP(qPrintable(why));
    // Covers the first and last voucher numbers, the date, each voucher's amount and some totals
    // in words, plus the preparer taken from the logged-in user.
    for (const QString &expected :
         {QStringLiteral("转字第 7 号"), QStringLiteral("2026年11月30日"), QStringLiteral("1,300.00"),
          QStringLiteral("人民币壹仟叁佰元整"), QStringLiteral("制造费用"), QStringLiteral("5,999.99"),
          QStringLiteral("人民币伍仟玖佰玖拾玖元玖角玖分"), QStringLiteral("150,000.00"),
          QStringLiteral("人民币壹拾伍万元整"), QStringLiteral("120,500.00"), QStringLiteral("135,000.00"),
          QStringLiteral("转字第 12 号"), QStringLiteral("制单：admin")}) {
        QVERIFY2(text.contains(expected), qPrintable(expected + QStringLiteral(" not in:\n") + text));
    }
}

// Marked 已导出, the month says so; a later change of a card it came from
// shows on the screen; the mark can be renewed and taken back.
void TestVouchers::exportMarkShowsLaterChanges()
{
    ScriptedPrompt &prompt = m_fixture->prompt;
    TfrmPingZheng screen;
    screen.showMonth(month(November));
    screen.ToolBtnMark->click();
    // Marking needs vouchers made first.
    QCOMPARE(prompt.lastText(), QStringLiteral("请先生成凭证！"));
    screen.ToolBtnMake->click();
    screen.ToolBtnMark->click();
    QCOMPARE(prompt.lastText(), QStringLiteral("2026-11的凭证已标记为已导出。"));
    // The state line names the user and the count of vouchers that were marked.
    QVERIFY2(screen.LabelState->text().contains(QStringLiteral("由admin标记为已导出（6张）")), qPrintable(screen.LabelState->text()));
    QVERIFY(screen.LabelChanged->text().isEmpty());
    QCOMPARE(logRows(QStringLiteral("凭证标记已导出：2026-11，共6张"), QStringLiteral("标记")), 1);

    // Another word and number are no change of what is posted.
    screen.SpinFirst->setValue(20);
    screen.ToolBtnMake->click();
    QVERIFY(screen.LabelChanged->text().isEmpty());

    // Changes the cost of the bought card, so the month no longer matches what was marked.
    exec(QStringLiteral("update T_ENTERPRISE set F_PRICE = 6100 where N_ID = 'A4'"));
    screen.showMonth(month(November));
    screen.ToolBtnMake->click();
    const QString changed = QStringLiteral("本月凭证标记为已导出后，来源单据或折旧计提已有变动，与导出的凭证不一致！");
    QCOMPARE(screen.LabelChanged->text(), changed);
    QCOMPARE(prompt.lastText(), changed);

    // Another workstation renews the mark meanwhile: this one's renewal is refused.
    exec(QStringLiteral("update T_ZC_PZ_DC set I_VERSION = I_VERSION + 1"));
    // Confirms the renewal question that the Mark button asks.
    prompt.answers = {QMessageBox::Yes};
    screen.ToolBtnMark->click();
    QCOMPARE(prompt.lastText(), QStringLiteral("该资料已被其他用户修改，请刷新后重试！"));
    // Making again rereads the mark, so the renewal that follows carries the current version and
    // succeeds.
    screen.ToolBtnMake->click();
    prompt.answers = {QMessageBox::Yes};
    screen.ToolBtnMark->click();
    QCOMPARE(prompt.lastText(), QStringLiteral("2026-11的凭证已标记为已导出。"));
    QVERIFY(screen.LabelChanged->text().isEmpty());

    prompt.answers = {QMessageBox::Yes};
    screen.ToolBtnUnmark->click();
    // Taking the mark back removes its row.
    QCOMPARE(count(QStringLiteral("select count(*) from T_ZC_PZ_DC")), 0);
    QCOMPARE(screen.LabelState->text(), QStringLiteral("2026-11：已计提折旧，未结账"));
    QCOMPARE(logRows(QStringLiteral("凭证取消已导出标记：2026-11"), QStringLiteral("取消标记")), 1);
    // Restores the price that the hand-worked vouchers assume.
    exec(QStringLiteral("update T_ENTERPRISE set F_PRICE = 5999.99 where N_ID = 'A4'"));
}

void TestVouchers::accountsScreenKeepsChartAndMapping()
{
    ScriptedPrompt &prompt = m_fixture->prompt;
    TfrmKuaiJiKeMu screen;
    // The Detail button works on the current account, so 6602 is selected first.
    QVERIFY(screen.accounts().locate(QStringLiteral("N_KM_CODE"), QStringLiteral("6602")));

    // A detail under the chosen account.
    screen.ToolBtnDetail->click();
    // The new code starts as the parent's code, leaving the user to append two digits.
    QCOMPARE(screen.EditCode->text(), QStringLiteral("6602"));
    screen.EditCode->setText(QStringLiteral("66029"));
    screen.EditName->setText(QStringLiteral("修理费"));
    screen.ToolBtnSave->click();
    // Five digits is neither a four-digit account nor a parent plus two digits.
    QCOMPARE(prompt.lastText(), QStringLiteral("科目编码应为4位数字，明细科目在上级科目编码后加2位数字！"));
    screen.EditCode->setText(QStringLiteral("660202"));
    screen.ToolBtnSave->click();
    QVERIFY(!screen.isEditing());
    // The full name joins the parent's name and the detail's name.
    QCOMPARE(screen.accounts().text(QStringLiteral("N_KM_FULL")), QStringLiteral("管理费用-修理费"));
    QCOMPARE(logRows(QStringLiteral("会计科目,新增科目：660202 修理费"), QStringLiteral("新增")), 1);

    // Renamed as loaded; another workstation's rename meanwhile refuses it.
    screen.ToolBtnEdit->click();
    screen.EditName->setText(QStringLiteral("修理维护费"));
    // Another workstation's change raises the version, so the save that follows, still carrying
    // the loaded version, is refused.
    exec(QStringLiteral("update T_ZC_KM set I_VERSION = I_VERSION + 1 where N_KM_CODE = '660202'"));
    screen.ToolBtnSave->click();
    QCOMPARE(prompt.lastText(), QStringLiteral("该资料已被其他用户修改，请刷新后重试！"));
    // The refused save keeps the form open with the typed name.
    QVERIFY(screen.isEditing());
    QCOMPARE(screen.EditName->text(), QStringLiteral("修理维护费"));
    screen.ToolBtnCancel->click();
    // After cancelling, Edit loads the current version, so the same rename now goes through.
    screen.ToolBtnEdit->click();
    screen.EditName->setText(QStringLiteral("修理维护费"));
    screen.ToolBtnSave->click();
    QCOMPARE(count(QStringLiteral("select count(*) from T_ZC_KM where N_KM_CODE = '660202' and N_KM_NAME = '修理维护费'")), 1);

    // Accounts with details or in use stay.
    QVERIFY(screen.accounts().locate(QStringLiteral("N_KM_CODE"), QStringLiteral("6602")));
    prompt.answers = {QMessageBox::Yes};
    screen.ToolBtnDel->click();
    // 6602 now has 660201 and 660202 under it.
    QCOMPARE(prompt.lastText(), QStringLiteral("科目6602有明细科目，不能删除！"));
    QVERIFY(screen.accounts().locate(QStringLiteral("N_KM_CODE"), QStringLiteral("1002")));
    prompt.answers = {QMessageBox::Yes};
    screen.ToolBtnDel->click();
    // 1002 is the account for the 购入 source.
    QCOMPARE(prompt.lastText(), QStringLiteral("科目1002已在科目对照中使用，不能删除！"));

    // 后勤部 has nothing of its own: it shows what 全部 has, then its own.
    screen.PageControl->setCurrentIndex(TfrmKuaiJiKeMu::DepartmentPage);
    MappingPage *departments = screen.mappingPage(TfrmKuaiJiKeMu::DepartmentPage);
    // The root is mapped to 6602, which 后勤部 will show as inherited.
    exec(QStringLiteral("update T_ZC_KM_DZ set N_KM_CODE = '6602' where N_DZ_KEY = 'BM'"));
    QVERIFY(screen.accounts().locate(QStringLiteral("N_KM_CODE"), QStringLiteral("660202")));
    prompt.answers = {QMessageBox::Yes};
    screen.PageControl->setCurrentIndex(TfrmKuaiJiKeMu::AccountsPage);
    // Deletion works on the accounts page; the department page object taken earlier is used again
    // afterwards.
    screen.ToolBtnDel->click(); // 660202 is not used: it goes
    QCOMPARE(count(QStringLiteral("select count(*) from T_ZC_KM where N_KM_CODE = '660202'")), 0);
    screen.PageControl->setCurrentIndex(TfrmKuaiJiKeMu::DepartmentPage);
    QVERIFY(departments->select(QStringLiteral("BM00000004")));
    // With no mapping of its own, the second column shows the inherited account marked 上级.
    QCOMPARE(departments->tree()->currentItem()->text(1), QStringLiteral("6602 管理费用（上级）"));
    QCOMPARE(departments->accountBox(0)->currentText(), QString());
    // The entry is picked by its account code, stored as item data.
    departments->accountBox(0)->setCurrentIndex(departments->accountBox(0)->findData(QStringLiteral("660201")));
    departments->saveButton()->click();
    QCOMPARE(count(QStringLiteral("select count(*) from T_ZC_KM_DZ where N_DZ_KIND = '部门' and "
                                  "N_DZ_KEY = 'BM00000004' and N_KM_CODE = '660201'")),
             1);
    QCOMPARE(departments->tree()->currentItem()->text(1), QStringLiteral("660201 管理费用-折旧费"));
    QCOMPARE(logRows(QStringLiteral("科目对照,部门“后勤部”：660201"), QStringLiteral("修改")), 1);

    // Changed elsewhere since shown: refused, the input stays.
    exec(QStringLiteral("update T_ZC_KM_DZ set I_VERSION = I_VERSION + 1 where N_DZ_KEY = 'BM00000004'"));
    departments->accountBox(0)->setCurrentIndex(0);
    departments->saveButton()->click();
    QCOMPARE(prompt.lastText(), QStringLiteral("该资料已被其他用户修改，请刷新后重试！"));
    // The refused save leaves the chosen entry in the box.
    QCOMPARE(departments->accountBox(0)->currentIndex(), 0);
    // The stored mapping is unchanged by the refused save.
    QCOMPARE(count(QStringLiteral("select count(*) from T_ZC_KM_DZ where N_DZ_KEY = 'BM00000004' and N_KM_CODE = '660201'")), 1);
    // An account with details is not offered, nor taken.
    QCOMPARE(departments->accountBox(0)->findData(QStringLiteral("6601")) >= 0, true);
    QCOMPARE(departments->accountBox(0)->findData(QStringLiteral("1601")), -1);
    // Empties the root mapping again, leaving 后勤部's own 660201.
    exec(QStringLiteral("update T_ZC_KM_DZ set N_KM_CODE = '' where N_DZ_KEY = 'BM'"));
}

void TestVouchers::helpPages()
{
    setHelpDir(QStringLiteral(HELP_DIR));
    // Shows the screen, presses F1 and expects a HelpWindow child on the page given. A failed
    // QVERIFY here returns only from the lambda, but the failure is still recorded for the test.
    const auto opens = [](QWidget &screen, const QString &page) {
        screen.show();
        QTest::keyClick(&screen, Qt::Key_F1);
        HelpWindow *help = screen.findChild<HelpWindow *>();
        QVERIFY(help);
        QVERIFY2(help->currentPage().endsWith(page), qPrintable(help->currentPage()));
    };
    TfrmPingZheng vouchers;
    vouchers.start();
    opens(vouchers, QStringLiteral("/固定资产/zctj/凭证.html"));
    TfrmKuaiJiKeMu accounts;
    opens(accounts, QStringLiteral("/固定资产/zcwhsz/会计科目.html"));
    // Clears the help folder so it does not carry over outside this test.
    setHelpDir(QString());
}

int main(int argc, char **argv)
{
    // Widgets need a QApplication before any screen is created.
    QApplication app(argc, argv);
    TestVouchers test;
    // Records this source's folder for QtTest's test-data lookups before the test object is run.
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_vouchers.moc"
