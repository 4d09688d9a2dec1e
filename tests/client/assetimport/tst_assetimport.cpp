/*
 * Tests the asset import from cell parsing through writing and undo. The three parse-only tests
 * (cellValues, csvEncodings, headers) run without a server. Every other test gets a fresh
 * ClientFixture from init, logged in as admin and seeded by seedReference. Those tests build a
 * sheet on disk, plan it with dryRun, write the plan with writeImport and reverse it with
 * undoLastImport. They check the database through snapshot and value, and the screens through
 * their buttons and a scripted prompt. Plans and writes are given a fixed date, so expectations do
 * not shift with the clock, except where the new card key and the undo prompt use
 * environment::today.
 */
#include <QtTest>

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QToolButton>

#include "clientdataset.h"
#include "clientfixture.h"
#include "csvsheet.h"
#include "datagrid.h"
#include "environment.h"
#include "importcell.h"
#include "importfields.h"
#include "importplan.h"
#include "importreference.h"
#include "importsheet.h"
#include "importtemplate.h"
#include "importundo.h"
#include "importwriter.h"
#include "lifecycle.h"
#include "loginvalues.h"
#include "sheetreader.h"
#include "sqlroutines.h"
#include "tfrmassetimport.h"
#include "tfrmdatamodule.h"
#include "tfrmgdzcdengji_qry.h"
#include "xlsxexport.h"

using namespace Qt::StringLiterals;

namespace {

// Folder of the fixture files, given at build time through the IMPORT_FIXTURES macro. The CSV,
// .xls and .xlsx files under it hold the same four rows that realFiles expects.
const QString Fixtures = QStringLiteral(IMPORT_FIXTURES);

// The names the fixture files use, as a clerk would have set them up.
void seedReference()
{
    // Runs on the data module's shared query, so it only works after init has started the fixture
    // and logged in.
    ClientDataSet &comm = dataModule().ADOQryComm;
    // The seed has one category tree where the second row's parent id is the first row's id, plus
    // a second top category. It also has one department, one entry each under dictionary keys 22,
    // 23 and 24 (resolved by the tests as location, source and use), one supplier and two people
    // in the archive. The namesResolved and templateLists expectations depend on exactly these
    // rows.
    for (const QString &sql : {
             u"insert into T_ZC_TYPE(N_TYPE_ID,N_TYPE_Z_ID,N_TYPE_F_ID,N_TYPE_CODE) values('T1','T1','0','电脑设备')"_s,
             u"insert into T_ZC_TYPE(N_TYPE_ID,N_TYPE_Z_ID,N_TYPE_F_ID,N_TYPE_CODE) values('T2','T2','T1','笔记本电脑')"_s,
             u"insert into T_ZC_TYPE(N_TYPE_ID,N_TYPE_Z_ID,N_TYPE_F_ID,N_TYPE_CODE) values('T3','T3','0','办公设备')"_s,
             u"insert into JCGL_BMWH(BMCODE,BMMC,PARENTCODE) values('BM01','财务部','BM')"_s,
             u"insert into T_DIC_M(N_DIC_MR_ID,N_KEY_FK,N_DIC_INFO,B_SELECT,I_ORDEY,N_REMARK) values('22000001','22','一楼',1,0,'')"_s,
             u"insert into T_DIC_M(N_DIC_MR_ID,N_KEY_FK,N_DIC_INFO,B_SELECT,I_ORDEY,N_REMARK) values('23000001','23','采购',1,0,'')"_s,
             u"insert into T_DIC_M(N_DIC_MR_ID,N_KEY_FK,N_DIC_INFO,B_SELECT,I_ORDEY,N_REMARK) values('24000001','24','办公',1,0,'')"_s,
             u"insert into T_ZC_GONGYINGS(N_GYS_ID,N_GYS_NAME) values('G1','联想')"_s,
             u"insert into DN(DNCODE,MC,DNLBCODE) values('DN00000001','张三',1)"_s,
             u"insert into DN(DNCODE,MC,DNLBCODE) values('DN00000002','李四',1)"_s,
         })
        ExecSql(comm, sql);
}

// An asset as the card would have saved it.
void addAsset(const QString &key, const QString &code, const QString &extra = {})
{
    // Inserts a card that is in use and not lent, with price 100, zero residual and zero life,
    // registered by "old". An update can then be seen replacing the registrant and changing price
    // or life.
    ExecSql(dataModule().ADOQryComm,
            u"insert into T_ENTERPRISE(N_ID,N_M_ID,N_LB_ID,N_BUMEN,N_BAOGUANYUN,F_PRICE,F_JCHAN,I_SY_YEAR,I_SY_MONTH,"
            "D_S_QIYONG,N_STATE,N_JIECHU,N_REG_NAME,D_REG_DATE) values('"_s
                + key + u"','"_s + code
                + u"','电脑设备','财务部','张三',100,0,0,0,'2023-01-02','使用中','未借出','old','2023-01-05')"_s);
    // The optional extra is a raw SET clause run after the insert. Callers use it to set state,
    // lend flag, method or bar code without widening the insert.
    if (!extra.isEmpty())
        ExecSql(dataModule().ADOQryComm, u"update T_ENTERPRISE set "_s + extra + u" where N_ID = '"_s + key + u"'"_s);
}

// Every row of the tables an import touches, row versions left out.
QStringList snapshot()
{
    QStringList lines;
    // Each table is paired with its key column. Rows then come back in a fixed order and two
    // snapshots compare line by line.
    const QList<QPair<QString, QString>> tables = {
        {u"T_ENTERPRISE"_s, u"N_ID"_s}, {u"T_ZC_ZHEJIOU"_s, u"N_ZJ_ID"_s}, {u"T_ZC_TYPE"_s, u"N_TYPE_ID"_s},
        {u"JCGL_BMWH"_s, u"BMCODE"_s},  {u"T_DIC_M"_s, u"N_DIC_MR_ID"_s},   {u"T_ZC_GONGYINGS"_s, u"N_GYS_ID"_s},
    };
    ClientDataSet &query = dataModule().ADOQryComm;
    for (const auto &[table, key] : tables) {
        OpenSql(query, u"select * from "_s + table + u" order by "_s + key);
        for (query.first(); !query.eof(); query.next()) {
            // rowMap is a QVariantMap, which orders entries by column name. The joined cells
            // therefore keep a stable order whatever the select returns.
            QVariantMap row = query.rowMap();
            // Dropping I_VERSION lets a row restored by undo compare equal to its earlier self
            // even if its version counter differs.
            row.remove(u"I_VERSION"_s);
            QStringList cells;
            for (auto it = row.cbegin(); it != row.cend(); ++it)
                cells << it.key() + u'=' + it.value().toString();
            lines << table + u": "_s + cells.join(u'|');
        }
    }
    return lines;
}

QString value(const QString &sql)
{
    ClientDataSet &query = dataModule().ADOQryComm;
    OpenSql(query, sql);
    // Returns the first column of the first row, or an empty string when the query yields no row.
    // A missing card therefore compares as "".
    return query.isEmpty() ? QString() : query.valueAt(0, 0).toString();
}

ImportPlan dryRun(const QString &path, bool createMissing = false)
{
    ImportSheet sheet;
    QString error;
    // qFatal aborts the whole test run, not just the current function, when the file cannot be
    // read.
    if (!readImportSheet(path, &sheet, &error))
        qFatal("%s", qPrintable(error));
    ClientDataSet query(&dataModule().SocketConnection1, loginValues().CurProvider);
    ImportReference reference;
    // Reference lists are loaded fresh on each call, so a plan sees rows inserted by earlier steps
    // of the same test.
    reference.load(query);
    // createMissing decides whether unknown names become planned creations instead of row errors.
    // The fixed date keeps the planned schedules the same on every run.
    return planImport(sheet, reference, {createMissing, QDate(2026, 12, 13)});
}

bool writeTable(const QString &path, const QStringList &headers, const QList<QStringList> &rows)
{
    QString error;
    // The sheet is named 资产导入, one of the sheet names readImportSheet accepts
    // (registerQueryExportRoundTrip checks the others).
    return writeXlsx({u"资产导入"_s, headers, rows}, path, &error);
}

QStringList outcomes(const ImportPlan &plan)
{
    QStringList texts;
    // Outcome texts in the plan's row order, which follows the file, so tests compare them against
    // file order.
    for (const PlannedRow &row : plan.rows)
        texts << outcomeText(row.outcome);
    return texts;
}

QString planValue(const PlannedRow &row, const char *column)
{
    // Maps the database column name to its import field index. value() gives an empty string when
    // the plan holds nothing for that field.
    return row.values.value(importFieldOfColumn(QString::fromLatin1(column)));
}

} // namespace

// Each private slot is a QtTest test function, and QtTest calls init before and cleanup after
// every one. Rows from the matching _data slots drive the data-driven tests.
class TestAssetImport : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void cellValues_data();
    void cellValues();
    void csvEncodings();
    void headers_data();
    void headers();
    void namesResolved_data();
    void namesResolved();
    void templateLists();
    void realFiles_data();
    void realFiles();
    void dryRunWritesNothing();
    void importThenUndoRestores();
    void reimportChangesNothing();
    void registerQueryExportRoundTrip();
    void undoRefused();
    void undoKeepsReferencesInUse();
    void lentAssetIsErrorRow();
    void raceTwoWorkstationsSameCodes();
    void clerkWithImportRight();
    void screenTemplateCheckImportUndo();

private:
    bool needsServer() const;
    // Created per test by init and dropped by cleanup, so each database test starts from a new
    // server holding only the seeded reference rows.
    std::unique_ptr<ClientFixture> m_fixture;
    // One temporary directory for the whole run. Tests reuse file names in it and overwrite
    // earlier files.
    QTemporaryDir m_dir;
};

bool TestAssetImport::needsServer() const
{
    const QByteArray name = QTest::currentTestFunction();
    // Only these three parse-only tests skip the server. Any new test gets a fixture unless its
    // name is added here.
    return name != "cellValues" && name != "csvEncodings" && name != "headers";
}

void TestAssetImport::init()
{
    if (!needsServer())
        return;
    m_fixture = std::make_unique<ClientFixture>();
    // A failed QVERIFY in init makes the current test fail without running its body.
    QVERIFY(m_fixture->start());
    m_fixture->logInAsAdmin();
    seedReference();
}

void TestAssetImport::cleanup()
{
    // Resetting an empty unique_ptr does nothing, so cleanup needs no check for the parse-only
    // tests.
    m_fixture.reset();
}

void TestAssetImport::cellValues_data()
{
    // Columns: field kind, cell text, the value expected to be stored, and the expected error.
    // Every failing row expects an empty stored value.
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("error");
    // Kinds travel through an int column and are cast back to FieldKind in cellValues.
    const int date = int(FieldKind::Date), money = int(FieldKind::Amount), whole = int(FieldKind::Whole),
              method = int(FieldKind::Method), text = int(FieldKind::Text);
    QTest::newRow("date iso") << date << u"2024-03-05"_s << u"2024-03-05"_s << QString();
    QTest::newRow("date slashes") << date << u"2024/3/5"_s << u"2024-03-05"_s << QString();
    QTest::newRow("date chinese") << date << u"2024年3月5日"_s << u"2024-03-05"_s << QString();
    // A spreadsheet day-serial number, expected to give the same date as the ISO row above.
    QTest::newRow("date serial") << date << u"45356"_s << u"2024-03-05"_s << QString();
    QTest::newRow("date with time") << date << u"2024-03-05 00:00:00"_s << u"2024-03-05"_s << QString();
    QTest::newRow("date full-width") << date << u"２０２４－０３－０５"_s << u"2024-03-05"_s << QString();
    // An impossible month or day is refused with the raw text in the message, not rolled over into
    // the next month.
    QTest::newRow("date month 13") << date << u"2024-13-01"_s << QString() << u"2024-13-01 不是日期"_s;
    QTest::newRow("date 30 february") << date << u"2024/2/30"_s << QString() << u"2024/2/30 不是日期"_s;
    QTest::newRow("date words") << date << u"去年"_s << QString() << u"去年 不是日期"_s;
    // An empty date gives neither value nor error, while empty amounts and whole numbers store 0.
    QTest::newRow("date empty") << date << u""_s << QString() << QString();
    QTest::newRow("amount yen and separators") << money << u"¥6,800.00"_s << u"6800"_s << QString();
    QTest::newRow("amount full-width") << money << u"１２００.５"_s << u"1200.5"_s << QString();
    QTest::newRow("amount full-width yen") << money << u"￥12"_s << u"12"_s << QString();
    QTest::newRow("amount yuan") << money << u"35元"_s << u"35"_s << QString();
    // A cell of only a space counts as empty for amounts and stores 0.
    QTest::newRow("amount empty") << money << u" "_s << u"0"_s << QString();
    QTest::newRow("amount text") << money << u"abc"_s << QString() << u"“abc”不是金额"_s;
    // Negative amounts are refused with the same message as non-numeric text.
    QTest::newRow("amount negative") << money << u"-5"_s << QString() << u"“-5”不是金额"_s;
    QTest::newRow("whole") << whole << u"5"_s << u"5"_s << QString();
    // A numeric spreadsheet cell can arrive as "5.0"; it must store 5, while 5.5 is refused as not
    // whole.
    QTest::newRow("whole from a number cell") << whole << u"5.0"_s << u"5"_s << QString();
    QTest::newRow("whole full-width") << whole << u"３"_s << u"3"_s << QString();
    QTest::newRow("whole empty") << whole << QString() << u"0"_s << QString();
    QTest::newRow("whole fraction") << whole << u"5.5"_s << QString() << u"“5.5”不是整数"_s;
    QTest::newRow("method") << method << u"平均年限法"_s << u"平均年限法"_s << QString();
    // An empty depreciation method falls back to 不计提折旧, but an unknown name is an error.
    QTest::newRow("method empty") << method << QString() << u"不计提折旧"_s << QString();
    QTest::newRow("method unknown") << method << u"直线法"_s << QString() << u"没有“直线法”这种折旧方式"_s;
    QTest::newRow("text trimmed") << text << u"  ThinkPad X1 "_s << u"ThinkPad X1"_s << QString();
}

void TestAssetImport::cellValues()
{
    QFETCH(int, kind);
    QFETCH(QString, text);
    QFETCH(QString, stored);
    QFETCH(QString, error);
    // parse returns both value and error. Comparing both means a success must carry no error and a
    // failure no value.
    const CellResult result = importcell::parse(FieldKind(kind), text);
    QCOMPARE(result.error, error);
    QCOMPARE(result.value, stored);
}

void TestAssetImport::csvEncodings()
{
    SheetTable gbk;
    QString error;
    // QVERIFY2 puts the reader's error text into the failure message.
    QVERIFY2(readCsvSheet(Fixtures + u"/assets_gbk.csv"_s, &gbk, &error), qPrintable(error));
    QCOMPARE(gbk.headers.value(0), u"资产编码"_s);
    QCOMPARE(gbk.rows.value(0).value(1), u"电脑设备"_s);
    QCOMPARE(gbk.rows.value(0).value(9), u"¥6,800.00"_s);
    // This cell holds a comma, so the check shows quoted fields are not split on it.
    QCOMPARE(gbk.rows.value(0).value(13), u"第一台,带包"_s);

    // The same text saved as UTF-8 with Excel's mark reads the same.
    QFile source(Fixtures + u"/assets_gbk.csv"_s);
    QVERIFY(source.open(QIODevice::ReadOnly));
    // The GBK fixture is decoded and then written back as UTF-8 below. It is dereferenced without
    // a check because the same file was read successfully just above.
    const QString text = *decodeCsvText(source.readAll());
    const QString utf8Path = m_dir.filePath(u"utf8.csv"_s);
    QFile utf8(utf8Path);
    QVERIFY(utf8.open(QIODevice::WriteOnly));
    utf8.write("\xEF\xBB\xBF" + text.toUtf8());
    utf8.close();
    SheetTable fromUtf8;
    QVERIFY(readCsvSheet(utf8Path, &fromUtf8, &error));
    // Every header and cell must match, so detecting the encoding must not change a single
    // character.
    QCOMPARE(fromUtf8.headers, gbk.headers);
    QCOMPARE(fromUtf8.rows, gbk.rows);

    // Bytes that are neither are refused, never shown garbled.
    const QString brokenPath = m_dir.filePath(u"broken.csv"_s);
    QFile broken(brokenPath);
    QVERIFY(broken.open(QIODevice::WriteOnly));
    broken.write("\xD7\xCA\xB2\xFA,\xFF\xFE\xFD\r\n\x80\x80,\xFF\r\n");
    broken.close();
    SheetTable none;
    // The reader must fail rather than return rows, and its message must name both encodings it
    // tried.
    QVERIFY(!readCsvSheet(brokenPath, &none, &error));
    QVERIFY2(error.contains(u"既不是 UTF-8 也不是 GBK 编码"_s), qPrintable(error));
}

void TestAssetImport::headers_data()
{
    // Columns: header captions, the database columns expected to be mapped, captions expected to
    // be ignored, and the expected error.
    QTest::addColumn<QStringList>("headers");
    QTest::addColumn<QStringList>("columns");
    QTest::addColumn<QStringList>("ignored");
    QTest::addColumn<QString>("error");
    // A leading star marks a required column in the template and is stripped before matching.
    QTest::newRow("template captions, required starred")
        << QStringList{u"*资产编码"_s, u"类别名称"_s, u"*保管员"_s, u"保修月数"_s}
        << QStringList{u"N_M_ID"_s, u"N_LB_ID"_s, u"N_BAOGUANYUN"_s, u"I_BAOX_MONTH"_s} << QStringList() << QString();
    // The register query's export uses other captions for the same fields; 使用月限 maps to I_SY_YEAR.
    // 备注 with a trailing space still maps to N_REMARK, and 是否借出 and 操作人 are listed as ignored.
    QTest::newRow("register query export")
        << QStringList{u"资产编号"_s, u"资产类别"_s, u"部门地址"_s, u"保管员"_s, u"预净残"_s, u"使用月限"_s,
                       u"状态"_s,     u"是否借出"_s, u"备注 "_s,    u"操作人"_s}
        << QStringList{u"N_M_ID"_s, u"N_LB_ID"_s, u"N_ADD"_s, u"N_BAOGUANYUN"_s, u"F_JCHAN"_s, u"I_SY_YEAR"_s,
                       u"N_STATE"_s, u"N_REMARK"_s}
        << QStringList{u"是否借出"_s, u"操作人"_s} << QString();
    // A repeated 资产编码 keeps the first column. The second is listed as ignored in header order,
    // after the unknown 颜色.
    QTest::newRow("unknown columns listed")
        << QStringList{u"资产编码"_s, u"颜色"_s, u"保管员"_s, u"资产编码"_s}
        << QStringList{u"N_M_ID"_s, u"N_BAOGUANYUN"_s} << QStringList{u"颜色"_s, u"资产编码"_s} << QString();
    // Mapping fails when required columns are missing. They are named in the error joined by 、, as
    // the two-missing row shows.
    QTest::newRow("required column missing")
        << QStringList{u"资产编码"_s, u"购买价格"_s} << QStringList() << QStringList() << u"文件缺少必填的列：保管员"_s;
    QTest::newRow("both missing")
        << QStringList{u"条形码"_s} << QStringList() << QStringList() << u"文件缺少必填的列：资产编码、保管员"_s;
}

void TestAssetImport::headers()
{
    QFETCH(QStringList, headers);
    QFETCH(QStringList, columns);
    QFETCH(QStringList, ignored);
    QFETCH(QString, error);
    ImportSheet sheet;
    QString why;
    // A sheet with no rows, since this test checks only how captions map.
    const bool mapped = mapImportSheet({u"资产导入"_s, headers, {}}, &sheet, &why);
    QCOMPARE(why, error);
    // mapImportSheet must report success exactly when no error text is expected.
    QCOMPARE(mapped, error.isEmpty());
    if (!mapped)
        return;
    QStringList found;
    // importFields() order differs from header order, so both lists are sorted before comparing.
    for (int field = 0; field < importFields().size(); ++field) {
        if (sheet.has(field))
            found << importFields()[field].column;
    }
    std::sort(found.begin(), found.end());
    std::sort(columns.begin(), columns.end());
    QCOMPARE(found, columns);
    QCOMPARE(sheet.ignoredHeaders, ignored);
}

void TestAssetImport::namesResolved_data()
{
    QTest::addColumn<QStringList>("headers");
    QTest::addColumn<QStringList>("cells");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("reason");
    const QStringList category{u"资产编码"_s, u"保管员"_s, u"类别名称"_s, u"子类名称"_s, u"小类名称"_s};
    // A category alone stores the category name in N_LB_ID.
    QTest::newRow("category") << category << QStringList{u"N1"_s, u"张三"_s, u"电脑设备"_s, QString(), QString()}
                              << u"N_LB_ID"_s << u"电脑设备"_s << QString();
    // Blanks around the category are trimmed, and the sub-category is then found under it and
    // stored by name.
    QTest::newRow("category, blanks around") << category << QStringList{u"N1"_s, u"张三"_s, u" 电脑设备 "_s, u"笔记本电脑"_s, QString()}
                                             << u"N_ZL_ID"_s << u"笔记本电脑"_s << QString();
    QTest::newRow("unknown category") << category << QStringList{u"N1"_s, u"张三"_s, u"家具"_s, QString(), QString()}
                                      << u"N_LB_ID"_s << QString() << u"第 2 行 类别名称：没有“家具”这个类别"_s;
    // 笔记本电脑 exists only under 电脑设备 in the seed, so it is not found under 办公设备.
    QTest::newRow("sub-category of another category")
        << category << QStringList{u"N1"_s, u"张三"_s, u"办公设备"_s, u"笔记本电脑"_s, QString()} << u"N_ZL_ID"_s << QString()
        << u"第 2 行 子类名称：“办公设备”下没有“笔记本电脑”这个子类"_s;
    // The minor-category message shows its parents joined by " / ".
    QTest::newRow("minor category under nothing")
        << category << QStringList{u"N1"_s, u"张三"_s, u"电脑设备"_s, u"笔记本电脑"_s, u"超薄"_s} << u"N_XL_ID"_s << QString()
        << u"第 2 行 小类名称：“电脑设备 / 笔记本电脑”下没有“超薄”这个小类"_s;
    // A sub-category with no category above it is an error even though the name exists in the
    // seed.
    QTest::newRow("sub-category without category")
        << category << QStringList{u"N1"_s, u"张三"_s, QString(), u"笔记本电脑"_s, QString()} << u"N_ZL_ID"_s << QString()
        << u"第 2 行 子类名称：没有填上一级类别"_s;
    // Adds a row with the two required columns plus one more. An empty reason means the row must
    // plan as 新增 with the given stored value in the named column.
    const auto one = [](const char *header, const char *text, const char *column, const char *stored, const char *reason) {
        QTest::addRow("%s %s", header, text)
            << QStringList{u"资产编码"_s, u"保管员"_s, QString::fromUtf8(header)}
            << QStringList{u"N1"_s, u"张三"_s, QString::fromUtf8(text)} << QString::fromLatin1(column)
            << QString::fromUtf8(stored) << QString::fromUtf8(reason);
    };
    one("使用部门", "财务部", "N_BUMEN", "财务部", "");
    one("使用部门", "行政部", "N_BUMEN", "", "第 2 行 使用部门：没有“行政部”这个部门");
    one("存放地点", "一楼", "N_ADD", "一楼", "");
    one("存放地点", "二楼", "N_ADD", "", "第 2 行 存放地点：没有“二楼”这个位置");
    // 资产来源 maps to the source field. The seed's only source is 采购, and the message uses the
    // caption 来源.
    one("资产来源", "捐赠", "N_LAIYUAN", "", "第 2 行 来源：没有“捐赠”这个来源");
    one("用途", "生产", "N_YONGTU", "", "第 2 行 用途：没有“生产”这个用途");
    // The supplier is stored as its id from the seed, while department and location are stored by
    // name.
    one("供应商", "联想", "N_TONGYSHANG", "G1", "");
    one("供应商", "戴尔", "N_TONGYSHANG", "", "第 2 行 供应商：没有“戴尔”这个供应商");
    one("资产状态", "未使用", "N_STATE", "未使用", "");
    // An empty state is stored as 使用中.
    one("资产状态", "", "N_STATE", "使用中", "");
    // The keeper must exist in the archive and may not be empty.
    QTest::newRow("keeper not in the archive") << QStringList{u"资产编码"_s, u"保管员"_s} << QStringList{u"N1"_s, u"王五"_s}
                                               << u"N_BAOGUANYUN"_s << QString() << u"第 2 行 保管员：通信档案中没有“王五”"_s;
    QTest::newRow("keeper empty") << QStringList{u"资产编码"_s, u"保管员"_s} << QStringList{u"N1"_s, QString()}
                                  << u"N_BAOGUANYUN"_s << QString() << u"第 2 行 保管员：不能为空"_s;
}

void TestAssetImport::namesResolved()
{
    QFETCH(QStringList, headers);
    QFETCH(QStringList, cells);
    QFETCH(QString, column);
    QFETCH(QString, stored);
    QFETCH(QString, reason);
    const QString path = m_dir.filePath(u"names.xlsx"_s);
    QVERIFY(writeTable(path, headers, {cells}));
    const ImportPlan plan = dryRun(path);
    const PlannedRow &row = plan.rows.value(0);
    // Reasons joined with ';' give "" when there are none, so one compare covers both clean and
    // failing rows.
    QCOMPARE(row.reasons.join(u';'), reason);
    if (reason.isEmpty()) {
        // The seeded database has no assets, so a clean row must plan as new.
        QCOMPARE(outcomeText(row.outcome), u"新增"_s);
        QCOMPARE(planValue(row, column.toLatin1().constData()), stored);
    }
}

void TestAssetImport::templateLists()
{
    const QString path = m_dir.filePath(u"template.xlsx"_s);
    ClientDataSet query(&dataModule().SocketConnection1, loginValues().CurProvider);
    ImportReference reference;
    // The template's lists come from the live reference data, so they reflect the seeded rows.
    reference.load(query);
    QString error;
    QVERIFY2(writeImportTemplate(path, reference, &error), qPrintable(error));

    SheetTable data;
    QVERIFY2(readSheet(path, TemplateSheetName, &data, &error), qPrintable(error));
    // The exact header order of the template's data sheet. Required captions carry the star, and
    // the sheet is written with no rows.
    QCOMPARE(data.headers,
             QStringList({u"*资产编码"_s, u"条形码"_s, u"类别名称"_s, u"子类名称"_s, u"小类名称"_s, u"资产配置"_s,
                          u"计量单位"_s, u"来源"_s, u"用途"_s, u"使用部门"_s, u"存放地点"_s, u"*保管员"_s, u"供应商"_s,
                          u"购买价格"_s, u"预净残值"_s, u"折旧方式"_s, u"使用年限"_s, u"已用年数"_s, u"启用日期"_s,
                          u"保修月数"_s, u"资产状态"_s, u"资产PM编码"_s, u"自定义1"_s, u"自定义2"_s, u"自定义3"_s,
                          u"自定义4"_s, u"资产备注"_s}));
    QVERIFY(data.rows.isEmpty());

    SheetTable notes;
    QVERIFY2(readSheet(path, InstructionsSheetName, &notes, &error), qPrintable(error));
    // Instruction columns differ in length, so empty cells are dropped. A missing caption gives
    // index -1, for which value() returns empty, so the list comes back empty and the compare
    // fails.
    const auto column = [&notes](const QString &caption) {
        QStringList values;
        const int index = int(notes.headers.indexOf(caption));
        for (const QStringList &row : notes.rows) {
            if (!row.value(index).isEmpty())
                values << row.value(index);
        }
        return values;
    };
    // Categories are listed by path, with a sub-category as "parent / child".
    QCOMPARE(column(u"类别 / 子类 / 小类"_s), QStringList({u"办公设备"_s, u"电脑设备"_s, u"电脑设备 / 笔记本电脑"_s}));
    QCOMPARE(column(u"使用部门"_s), QStringList{u"财务部"_s});
    QCOMPARE(column(u"存放地点"_s), QStringList{u"一楼"_s});
    QCOMPARE(column(u"保管员"_s), QStringList({u"张三"_s, u"李四"_s}));
    QCOMPARE(column(u"供应商"_s), QStringList{u"联想"_s});
    // Only the two states an import may set are offered.
    QCOMPARE(column(u"资产状态"_s), QStringList({u"未使用"_s, u"使用中"_s}));
}

void TestAssetImport::realFiles_data()
{
    QTest::addColumn<QString>("path");
    // An empty path tells realFiles to build the file itself from the template.
    QTest::newRow("written by the template") << QString();
    QTest::newRow("saved by LibreOffice") << Fixtures + u"/assets_libreoffice.xlsx"_s;
    QTest::newRow(".xls") << Fixtures + u"/assets.xls"_s;
    QTest::newRow("GBK csv") << Fixtures + u"/assets_gbk.csv"_s;
}

// The same four rows in every format: two good, one with three faults,
// one repeating the first code.
void TestAssetImport::realFiles()
{
    QFETCH(QString, path);
    // Fills the template with the same four rows as the fixtures: write it, read it back, set
    // cells by caption and write it again. The file thus carries the template's exact header.
    if (path.isEmpty()) {
        path = m_dir.filePath(u"filled.xlsx"_s);
        ClientDataSet query(&dataModule().SocketConnection1, loginValues().CurProvider);
        ImportReference reference;
        reference.load(query);
        QString error;
        QVERIFY(writeImportTemplate(path, reference, &error));
        SheetTable filled;
        QVERIFY(readSheet(path, TemplateSheetName, &filled, &error));
        const auto at = [&filled](const QString &caption) { return int(filled.headers.indexOf(caption)); };
        const QList<QList<QPair<QString, QString>>> rows = {
            {{u"*资产编码"_s, u"FA-001"_s}, {u"类别名称"_s, u"电脑设备"_s}, {u"子类名称"_s, u"笔记本电脑"_s},
             {u"使用部门"_s, u"财务部"_s}, {u"存放地点"_s, u"一楼"_s}, {u"来源"_s, u"采购"_s}, {u"用途"_s, u"办公"_s},
             {u"*保管员"_s, u"张三"_s}, {u"供应商"_s, u"联想"_s}, {u"购买价格"_s, u"¥6,800.00"_s},
             {u"折旧方式"_s, u"平均年限法"_s}, {u"使用年限"_s, u"5"_s}, {u"启用日期"_s, u"2024-03-05"_s},
             {u"资产备注"_s, u"第一台,带包"_s}},
            {{u"*资产编码"_s, u"FA-002"_s}, {u"类别名称"_s, u"办公设备"_s}, {u"使用部门"_s, u"财务部"_s},
             {u"存放地点"_s, u"一楼"_s}, {u"来源"_s, u"采购"_s}, {u"用途"_s, u"办公"_s}, {u"*保管员"_s, u"李四"_s},
             {u"购买价格"_s, u"1200"_s}, {u"折旧方式"_s, u"不计提折旧"_s}, {u"使用年限"_s, u"0"_s},
             {u"启用日期"_s, u"2024年3月5日"_s}},
            {{u"*资产编码"_s, u"FA-003"_s}, {u"类别名称"_s, u"家具"_s}, {u"使用部门"_s, u"财务部"_s},
             {u"*保管员"_s, u"张三"_s}, {u"购买价格"_s, u"abc"_s}, {u"启用日期"_s, u"2024-13-01"_s}},
            {{u"*资产编码"_s, u"FA-001"_s}, {u"类别名称"_s, u"电脑设备"_s}, {u"*保管员"_s, u"张三"_s},
             {u"购买价格"_s, u"１２００"_s}, {u"启用日期"_s, u"2024/3/5"_s}},
        };
        for (const auto &cells : rows) {
            // Each row starts with one empty cell per header, so captions not set stay blank.
            QStringList row(filled.headers.size());
            for (const auto &[caption, text] : cells)
                row[at(caption)] = text;
            filled.rows << row;
        }
        // Overwrites the template file; the sheet keeps the name readSheet was given.
        QVERIFY(writeXlsx(filled, path, &error));
    }

    const ImportPlan plan = dryRun(path);
    // Rows 1 and 2 are clean. Row 3 has three faults, and row 4 repeats FA-001.
    QCOMPARE(outcomes(plan), QStringList({u"新增"_s, u"新增"_s, u"错误"_s, u"错误"_s}));
    QCOMPARE(plan.summary(), u"新增 2 条，更新 0 条，不变 0 条，错误 2 条"_s);
    const PlannedRow &first = plan.rows[0];
    QCOMPARE(first.fileRow, 2);
    // ¥6,800.00 loses the currency sign, separators and trailing zeros to become 6800.
    QCOMPARE(planValue(first, "F_PRICE"), u"6800"_s);
    QCOMPARE(planValue(first, "D_S_QIYONG"), u"2024-03-05"_s);
    QCOMPARE(planValue(first, "N_TONGYSHANG"), u"G1"_s);
    QCOMPARE(planValue(first, "N_ZL_ID"), u"笔记本电脑"_s);
    QCOMPARE(planValue(first, "N_REMARK"), u"第一台,带包"_s);
    QCOMPARE(planValue(first, "N_STATE"), u"使用中"_s);
    // A life of 5 years gives 5 schedule rows for the first asset.
    QCOMPARE(first.schedule.rows.size(), std::size_t(5));
    QCOMPARE(planValue(plan.rows[1], "D_S_QIYONG"), u"2024-03-05"_s);
    QCOMPARE(planValue(plan.rows[1], "F_PRICE"), u"1200"_s);
    // All of a row's faults are reported in column order, each prefixed with its file line.
    QCOMPARE(plan.rows[2].reasons, QStringList({u"第 4 行 类别名称：没有“家具”这个类别"_s,
                                                u"第 4 行 购买价格：“abc”不是金额"_s,
                                                u"第 4 行 启用日期：2024-13-01 不是日期"_s}));
    // The repeated code is the only reason given, though the row's other cells would parse.
    QCOMPARE(plan.rows[3].reasons, QStringList{u"第 5 行 资产编码与第 2 行重复"_s});
}

void TestAssetImport::dryRunWritesNothing()
{
    // FA-001 already exists, so the file's first row plans as an update.
    addAsset(u"ZCXX20240101001"_s, u"FA-001"_s);
    const QStringList before = snapshot();
    const QString dh = value(u"select count(*) from DH"_s);
    // With createMissing on, the unknown category 家具 is planned as a creation even though its row
    // stays an error for its other faults.
    const ImportPlan plan = dryRun(Fixtures + u"/assets_gbk.csv"_s, true);
    QCOMPARE(outcomes(plan), QStringList({u"更新"_s, u"新增"_s, u"错误"_s, u"错误"_s}));
    QCOMPARE(plan.creations.size(), 1);
    QCOMPARE(plan.creations[0].text(), u"类别“家具”"_s);
    // The dry run must leave every import table, the DH count and T_ZC_DR untouched.
    QCOMPARE(snapshot(), before);
    QCOMPARE(value(u"select count(*) from DH"_s), dh);
    QCOMPARE(value(u"select count(*) from T_ZC_DR"_s), u"0"_s);
}

void TestAssetImport::importThenUndoRestores()
{
    // The card has no depreciation and a bar code B-100 that the file lacks, so the update must
    // keep that bar code.
    addAsset(u"ZCXX20240101001"_s, u"FA-100"_s, u"N_ZJ_TYPE = '不计提折旧', N_TX_NUM = 'B-100'"_s);
    // An existing schedule row 00000077 that the rebuild must remove and undo must bring back.
    ExecSql(dataModule().ADOQryComm, u"insert into T_ZC_ZHEJIOU(N_ZJ_ID,N_ZC_ID_FK,N_ZJ_TYPE,N_ZJ_DANWEI,F_ZJ_MONEY,"
                                     "F_ZJ_A_MONEY,F_ZJ_Y_MONEY) values('00000077','ZCXX20240101001',' ','1',1,1,99)"_s);
    const QStringList before = snapshot();

    const QString path = m_dir.filePath(u"mixed.xlsx"_s);
    QVERIFY(writeTable(path,
                       {u"资产编码"_s, u"类别名称"_s, u"子类名称"_s, u"使用部门"_s, u"保管员"_s, u"供应商"_s,
                        u"购买价格"_s, u"折旧方式"_s, u"使用年限"_s, u"启用日期"_s},
                       {{u"FA-100"_s, u"电脑设备"_s, QString(), u"财务部"_s, u"张三"_s, QString(), u"500"_s,
                         u"平均年限法"_s, u"5"_s, u"2023/2/1"_s},
                        {u"FA-200"_s, u"家具"_s, u"椅子"_s, u"行政部"_s, u"李四"_s, u"新供应商"_s, u"300"_s,
                         u"年数总和法"_s, u"3"_s, u"2024-06-01"_s}}));
    const ImportPlan plan = dryRun(path, true);
    QCOMPARE(outcomes(plan), QStringList({u"更新"_s, u"新增"_s}));
    // Only changed columns are named: price 100 to 500, method, life 0 to 5, and the start date.
    // Category, department and keeper match the card and are left out.
    QCOMPARE(plan.rows[0].note, u"更新：购买价格、折旧方式、使用年限、启用日期"_s);
    QStringList created;
    for (const ImportCreation &creation : plan.creations)
        created << creation.text();
    // Creations come from the second row in order: category, the sub-category under it,
    // department, supplier.
    QCOMPARE(created, QStringList({u"类别“家具”"_s, u"子类“家具 / 椅子”"_s, u"部门“行政部”"_s, u"供应商“新供应商”"_s}));

    ImportSheet sheet;
    QString error;
    QVERIFY(readImportSheet(path, &sheet, &error));
    // The write gets the same createMissing setting and date the plan was made with.
    const ImportOutcome outcome = writeImport(sheet, plan, {true, QDate(2026, 12, 13)}, false);
    QCOMPARE(outcome.added, 1);
    QCOMPARE(outcome.updated, 1);

    // The new card: numbered as the card numbers, registered by the user, not lent.
    const QString newKey = value(u"select N_ID from T_ENTERPRISE where N_M_ID = 'FA-200'"_s);
    // The new key starts with ZCXX and today's date in yyyyMMdd.
    QVERIFY2(newKey.startsWith(u"ZCXX"_s + environment::today().toString(u"yyyyMMdd"_s)), qPrintable(newKey));
    QCOMPARE(value(u"select N_REG_NAME from T_ENTERPRISE where N_M_ID = 'FA-200'"_s), u"admin"_s);
    QCOMPARE(value(u"select N_JIECHU from T_ENTERPRISE where N_M_ID = 'FA-200'"_s), u"未借出"_s);
    QCOMPARE(value(u"select N_STATE from T_ENTERPRISE where N_M_ID = 'FA-200'"_s), u"使用中"_s);
    QCOMPARE(value(u"select N_ZJ_TYPE from T_ENTERPRISE where N_M_ID = 'FA-200'"_s), u"年数总和法"_s);
    QCOMPARE(value(u"select N_GYS_NAME from T_ZC_GONGYINGS where N_GYS_ID = (select N_TONGYSHANG from T_ENTERPRISE "
                   "where N_M_ID = 'FA-200')"_s),
             u"新供应商"_s);
    // The created sub-category's parent id is the created category's top id, the same link the
    // seeded tree uses.
    QCOMPARE(value(u"select N_TYPE_F_ID from T_ZC_TYPE where N_TYPE_CODE = '椅子'"_s),
             value(u"select N_TYPE_Z_ID from T_ZC_TYPE where N_TYPE_CODE = '家具'"_s));
    // Schedules by the card's own arithmetic: 300 over 3 years by sum of the years.
    QCOMPARE(value(u"select count(*) from T_ZC_ZHEJIOU where N_ZC_ID_FK = '"_s + newKey + u"'"_s), u"3"_s);
    // Sum of the years over 3 years weighs the years 3, 2 and 1 out of 6. The first year is
    // therefore 300 × 3/6 = 150.
    QCOMPARE(value(u"select F_ZJ_MONEY from T_ZC_ZHEJIOU where N_ZC_ID_FK = '"_s + newKey + u"' and N_ZJ_DANWEI = '1'"_s)
                 .toDouble(),
             150.0);
    // The updated card: only the file's columns, its schedule rebuilt.
    QCOMPARE(value(u"select F_PRICE from T_ENTERPRISE where N_ID = 'ZCXX20240101001'"_s).toDouble(), 500.0);
    QCOMPARE(value(u"select N_TX_NUM from T_ENTERPRISE where N_ID = 'ZCXX20240101001'"_s), u"B-100"_s);
    // The registrant becomes the importing user even on an update.
    QCOMPARE(value(u"select N_REG_NAME from T_ENTERPRISE where N_ID = 'ZCXX20240101001'"_s), u"admin"_s);
    // Five rows for five years replace the card's single old row.
    QCOMPARE(value(u"select count(*) from T_ZC_ZHEJIOU where N_ZC_ID_FK = 'ZCXX20240101001'"_s), u"5"_s);
    QCOMPARE(value(u"select count(*) from T_ZC_ZHEJIOU where N_ZJ_ID = '00000077'"_s), u"0"_s);
    // One log row for the import.
    ClientDataSet log(&dataModule().SocketConnection1, u"DataSetProviderLogFile"_s);
    // The log gets one row for the whole import, with the counts in its remark.
    OpenSql(log, u"select count(*) from LogFile where Remark = '资产导入：新增 1 条，更新 1 条'"_s);
    QCOMPARE(log.valueAt(0, 0).toInt(), 1);

    // lastImport().batch names the import to reverse. It removes the new card and restores the
    // updated one.
    const UndoOutcome undone = undoLastImport(lastImport().batch);
    QCOMPARE(undone.removed, 1);
    QCOMPARE(undone.restored, 1);
    // Besides the cards, undo must also restore the old schedule row and drop the four created
    // reference rows for the snapshot to match.
    QCOMPARE(snapshot(), before);
    QCOMPARE(value(u"select count(*) from T_ZC_DR"_s), u"0"_s);
    // A second undo must throw lifecycle::StaleState with the nothing-to-undo message.
    try {
        undoLastImport(lastImport().batch);
        QFAIL("a second undo went through");
    } catch (const lifecycle::StaleState &refused) {
        QCOMPARE(QString::fromStdString(refused.what()), u"没有可以撤销的导入！"_s);
    }
}

void TestAssetImport::reimportChangesNothing()
{
    const QString path = Fixtures + u"/assets_libreoffice.xlsx"_s;
    ImportSheet sheet;
    QString error;
    QVERIFY(readImportSheet(path, &sheet, &error));
    // First import with createMissing off, so the fixture's unknown category stays an error.
    writeImport(sheet, dryRun(path), {false, QDate(2026, 12, 13)}, true);
    const QStringList after = snapshot();
    const ImportPlan again = dryRun(path);
    // The written rows now equal the cards and plan as unchanged. The two faulty rows stay errors.
    QCOMPARE(outcomes(again), QStringList({u"不变"_s, u"不变"_s, u"错误"_s, u"错误"_s}));
    QCOMPARE(snapshot(), after);
}

// The register query's export, edited and imported again: one vocabulary.
void TestAssetImport::registerQueryExportRoundTrip()
{
    const QString path = Fixtures + u"/assets_libreoffice.xlsx"_s;
    ImportSheet sheet;
    QString error;
    QVERIFY(readImportSheet(path, &sheet, &error));
    writeImport(sheet, dryRun(path), {false, QDate(2026, 12, 13)}, true);
    // A card in the deleted state still appears in the register query, giving three rows.
    addAsset(u"ZCXX20240101009"_s, u"FA-DEL"_s, u"N_STATE = '已删除'"_s);

    TfrmGDZCDengJi_Qry query;
    query.start();
    // Clearing the conditions before querying returns every card.
    query.ToolBtnClear->click();
    query.ToolBtnQry->click();
    QCOMPARE(query.ADOQryTotal->recordCount(), 3);
    // The export takes the grid's visible captions and displayed cell text.
    SheetTable exported{u"资产登记查询"_s, query.DBGridTotal->visibleCaptions(), query.DBGridTotal->visibleRowsAsText()};
    const QString exportPath = m_dir.filePath(u"export.xlsx"_s);
    QVERIFY(writeXlsx(exported, exportPath, &error));

    ImportPlan plan = dryRun(exportPath);
    // All three rows plan as unchanged, the deleted card included.
    QCOMPARE(outcomes(plan), QStringList({u"不变"_s, u"不变"_s, u"不变"_s}));
    // Columns only the export has are ignored and listed in header order.
    QCOMPARE(plan.ignoredHeaders, QStringList({u"是否借出"_s, u"资产处理状态"_s, u"操作人"_s, u"操作日期"_s}));
    // Saved again as a new workbook's sheet, and under a name nobody uses.
    exported.name = u"Sheet1"_s;
    QVERIFY(writeXlsx(exported, exportPath, &error));
    QCOMPARE(outcomes(dryRun(exportPath)), QStringList({u"不变"_s, u"不变"_s, u"不变"_s}));
    exported.name = u"台账"_s;
    QVERIFY(writeXlsx(exported, exportPath, &error));
    ImportSheet unnamed;
    // Any other sheet name fails to read, and the message lists the accepted names.
    QVERIFY(!readImportSheet(exportPath, &unnamed, &error));
    QCOMPARE(error, u"工作簿中没有名为“资产导入”、“资产登记查询”、“Sheet1”或“工作表1”的工作表"_s);
    // The accepted name is restored so the next write reads again.
    exported.name = u"资产登记查询"_s;

    const int price = int(exported.headers.indexOf(u"购买价格"_s));
    const int code = int(exported.headers.indexOf(u"资产编号"_s));
    int deletedLine = 0;
    for (int i = 0; i < exported.rows.size(); ++i) {
        QStringList &row = exported.rows[i];
        if (row[code] == u"FA-001"_s || row[code] == u"FA-DEL"_s)
            row[price] = u"7,000.00"_s;
        if (row[code] == u"FA-DEL"_s)
            deletedLine = i + 2;
    }
    QVERIFY(writeXlsx(exported, exportPath, &error));
    plan = dryRun(exportPath);
    QStringList byCode;
    for (const PlannedRow &row : plan.rows)
        byCode << row.code + u' ' + outcomeText(row.outcome) + u' ' + row.note + row.reasons.join(u';');
    // Sorted by code, so the compare does not depend on the grid's row order.
    byCode.sort();
    // The deleted card still gets the change note, but it plans as an error that cites its own
    // file line.
    QCOMPARE(byCode, QStringList({u"FA-001 更新 更新：购买价格"_s, u"FA-002 不变 "_s,
                                  u"FA-DEL 错误 更新：购买价格第 %1 行 资产处于“已删除”状态，不能更新"_s.arg(deletedLine)}));
}

void TestAssetImport::undoRefused()
{
    const QString path = m_dir.filePath(u"one.xlsx"_s);
    QVERIFY(writeTable(path, {u"资产编码"_s, u"保管员"_s}, {{u"FA-300"_s, u"张三"_s}}));
    ImportSheet sheet;
    QString error;
    QVERIFY(readImportSheet(path, &sheet, &error));
    // This import's batch is the one the following undo attempts target.
    writeImport(sheet, dryRun(path), {false, QDate(2026, 12, 13)}, false);
    const QString key = value(u"select N_ID from T_ENTERPRISE where N_M_ID = 'FA-300'"_s);

    // An accessory item is the asset's own record: the card stays.
    ExecSql(dataModule().ADOQryComm,
            u"insert into T_ZC_FS(N_ID,N_F_ID,N_NAME) values('00000001','"_s + key + u"','鼠标')"_s);
    // The snapshot is taken after the accessory row is added, so a refused undo must change
    // nothing at all.
    const QStringList before = snapshot();
    try {
        undoLastImport(lastImport().batch);
        QFAIL("undo went through");
    } catch (const lifecycle::StaleState &refused) {
        QCOMPARE(QString::fromStdString(refused.what()), u"资产“FA-300”已有单据或其它资料，不能撤销导入！"_s);
    }
    QCOMPARE(snapshot(), before);

    // Counted in a stock-take: the scan names the card.
    ExecSql(dataModule().ADOQryComm, u"delete from T_ZC_FS"_s);
    // A stock-take scan naming the card blocks undo the same way.
    ExecSql(dataModule().ADOQryComm,
            u"insert into T_ZC_PD_SCAN(N_PD_ID_FK,I_SCAN_NO,N_SCAN_CODE,N_ZC_ID) values('PD1',1,'FA-300','"_s + key + u"')"_s);
    try {
        undoLastImport(lastImport().batch);
        QFAIL("undo went through");
    } catch (const lifecycle::StaleState &refused) {
        QCOMPARE(QString::fromStdString(refused.what()), u"资产“FA-300”已有单据或其它资料，不能撤销导入！"_s);
    }
    ExecSql(dataModule().ADOQryComm, u"delete from T_ZC_PD_SCAN"_s);

    // Changed on the card since: refused too.
    ExecSql(dataModule().ADOQryComm,
            u"update T_ENTERPRISE set N_PEIZHIE = 'i7', I_VERSION = I_VERSION + 1 where N_ID = '"_s + key + u"'"_s);
    try {
        undoLastImport(lastImport().batch);
        QFAIL("undo went through");
    } catch (const lifecycle::StaleState &refused) {
        QCOMPARE(QString::fromStdString(refused.what()), u"资产“FA-300”在导入之后已被修改，不能撤销导入！"_s);
    }
    // The card is still there after every refusal.
    QCOMPARE(value(u"select count(*) from T_ENTERPRISE where N_M_ID = 'FA-300'"_s), u"1"_s);

    // Asked about one import, while another workstation made the next one.
    const QString asked = lastImport().batch;
    QVERIFY(writeTable(path, {u"资产编码"_s, u"保管员"_s}, {{u"FA-301"_s, u"张三"_s}}));
    // Reuses the same path and sheet object, overwriting the earlier file.
    QVERIFY(readImportSheet(path, &sheet, &error));
    writeImport(sheet, dryRun(path), {false, QDate(2026, 12, 13)}, false);
    try {
        undoLastImport(asked);
        QFAIL("undo went through");
    } catch (const lifecycle::StaleState &refused) {
        QCOMPARE(QString::fromStdString(refused.what()), u"最近一次导入已被其他用户撤销或重新导入，请重新操作！"_s);
    }
    // The newer import's card remains after the refusal.
    QCOMPARE(value(u"select count(*) from T_ENTERPRISE where N_M_ID = 'FA-301'"_s), u"1"_s);
}

// A category the import created stays when a card made by hand uses it
// now; one nothing uses goes with the import.
void TestAssetImport::undoKeepsReferencesInUse()
{
    const QString path = m_dir.filePath(u"refs.xlsx"_s);
    QVERIFY(writeTable(path, {u"资产编码"_s, u"保管员"_s, u"类别名称"_s, u"使用部门"_s},
                       {{u"FA-610"_s, u"张三"_s, u"量具"_s, u"质检部"_s}}));
    ImportSheet sheet;
    QString error;
    QVERIFY(readImportSheet(path, &sheet, &error));
    // Imported with createMissing, so 量具 and 质检部 are created by the import.
    writeImport(sheet, dryRun(path, true), {true, QDate(2026, 12, 13)}, false);
    // A card made by hand uses 量具 and is not part of the import's batch.
    ExecSql(dataModule().ADOQryComm, u"insert into T_ENTERPRISE(N_ID,N_M_ID,N_LB_ID,N_STATE,N_JIECHU) "
                                     "values('ZCXX20240101061','FA-611','量具','使用中','未借出')"_s);
    // Undo removes only the imported card.
    QCOMPARE(undoLastImport(lastImport().batch).removed, 1);
    // 量具 stays because the hand-made card uses it, while 质检部 is removed with the import.
    QCOMPARE(value(u"select count(*) from T_ZC_TYPE where N_TYPE_CODE = '量具'"_s), u"1"_s);
    QCOMPARE(value(u"select count(*) from JCGL_BMWH where BMMC = '质检部'"_s), u"0"_s);
}

void TestAssetImport::lentAssetIsErrorRow()
{
    addAsset(u"ZCXX20240101001"_s, u"FA-LENT"_s, u"N_JIECHU = '已借出'"_s);
    addAsset(u"ZCXX20240101002"_s, u"FA-REPAIR"_s, u"N_STATE = '维修中'"_s);
    addAsset(u"ZCXX20240101003"_s, u"FA-FREE"_s);
    const QString path = m_dir.filePath(u"states.xlsx"_s);
    QVERIFY(writeTable(path, {u"资产编码"_s, u"保管员"_s, u"购买价格"_s, u"资产状态"_s},
                       {{u"FA-LENT"_s, u"张三"_s, u"999"_s, QString()},
                        {u"FA-REPAIR"_s, u"张三"_s, u"100"_s, u"维修中"_s},
                        {u"FA-REPAIR"_s, u"张三"_s, u"100"_s, QString()},
                        {u"FA-FREE"_s, u"张三"_s, u"100"_s, u"维修中"_s},
                        {u"FA-NEW"_s, u"张三"_s, u"1"_s, u"已删除"_s}}));
    const ImportPlan plan = dryRun(path);
    // FA-REPAIR with its own state and unchanged price plans as 不变. Its repeat on the next line is
    // an error.
    QCOMPARE(outcomes(plan), QStringList({u"错误"_s, u"不变"_s, u"错误"_s, u"错误"_s, u"错误"_s}));
    // A lent card cannot be updated.
    QCOMPARE(plan.rows[0].reasons, QStringList{u"第 2 行 资产已借出，不能更新"_s});
    QCOMPARE(plan.rows[2].reasons, QStringList{u"第 4 行 资产编码与第 3 行重复"_s});
    // A file may set only 未使用 or 使用中, whether the card exists or is new.
    QCOMPARE(plan.rows[3].reasons, QStringList{u"第 5 行 资产状态：只能是“未使用”或“使用中”"_s});
    QCOMPARE(plan.rows[4].reasons, QStringList{u"第 6 行 资产状态：只能是“未使用”或“使用中”"_s});

    QVERIFY(writeTable(path, {u"资产编码"_s, u"保管员"_s, u"购买价格"_s},
                       {{u"FA-REPAIR"_s, u"张三"_s, u"250"_s}}));
    const ImportPlan repair = dryRun(path);
    // Changing the price of a card under repair is refused because of its state.
    QCOMPARE(repair.rows[0].reasons, QStringList{u"第 2 行 资产处于“维修中”状态，不能更新"_s});
}

// Two workstations check the same new codes; the second import finds them
// taken inside its transaction and writes nothing.
void TestAssetImport::raceTwoWorkstationsSameCodes()
{
    const QString path = m_dir.filePath(u"race.xlsx"_s);
    QVERIFY(writeTable(path, {u"资产编码"_s, u"保管员"_s}, {{u"FA-500"_s, u"张三"_s}, {u"FA-501"_s, u"李四"_s}}));
    ImportSheet sheet;
    QString error;
    QVERIFY(readImportSheet(path, &sheet, &error));
    const ImportPlan first = dryRun(path);
    // Two plans made from the same database state, like two workstations checking the same file.
    const ImportPlan second = dryRun(path);
    // Both plans still see the codes as free.
    QCOMPARE(outcomes(second), QStringList({u"新增"_s, u"新增"_s}));

    // The first write adds both codes, so the second plan is now stale.
    writeImport(sheet, first, {false, QDate(2026, 12, 13)}, false);
    const QStringList after = snapshot();
    try {
        // The stale plan is refused as a whole and writes nothing, as the snapshot below confirms.
        writeImport(sheet, second, {false, QDate(2026, 12, 13)}, false);
        QFAIL("the second import went through");
    } catch (const lifecycle::StaleState &refused) {
        QCOMPARE(QString::fromStdString(refused.what()), u"检查之后资产或基础资料已被其他用户修改，请重新检查后再导入！"_s);
    }
    QCOMPARE(snapshot(), after);
    QCOMPARE(value(u"select count(*) from T_ENTERPRISE where N_M_ID in ('FA-500','FA-501')"_s), u"2"_s);

    // Another workstation saves a card with a code of the file between the
    // check and the import.
    QVERIFY(writeTable(path, {u"资产编码"_s, u"保管员"_s}, {{u"FA-700"_s, u"张三"_s}}));
    ImportSheet later;
    QVERIFY(readImportSheet(path, &later, &error));
    const ImportPlan checked = dryRun(path);
    // A second connection to the same account set acts as another workstation.
    auto other = m_fixture->server.connectToAccountSet();
    other->exec(u"DataSetProvider1"_s, u"insert into T_ENTERPRISE(N_ID,N_M_ID,N_BAOGUANYUN,N_STATE,N_JIECHU) "
                                       "values('ZCXX20240101009','FA-700','李四','使用中','未借出')"_s);
    try {
        writeImport(later, checked, {false, QDate(2026, 12, 13)}, false);
        QFAIL("the import went through");
    } catch (const lifecycle::StaleState &refused) {
        QCOMPARE(QString::fromStdString(refused.what()), u"检查之后资产或基础资料已被其他用户修改，请重新检查后再导入！"_s);
    }
    QCOMPARE(value(u"select count(*) from T_ENTERPRISE where N_M_ID = 'FA-700'"_s), u"1"_s);
    // Only the other workstation's card exists, with its own keeper.
    QCOMPARE(value(u"select N_BAOGUANYUN from T_ENTERPRISE where N_M_ID = 'FA-700'"_s), u"李四"_s);

    // Another workstation edits a card the file updates, in a column the
    // file does not have: the import must not write over its edit.
    QVERIFY(writeTable(path, {u"资产编码"_s, u"保管员"_s}, {{u"FA-500"_s, u"李四"_s}}));
    ImportSheet update;
    QVERIFY(readImportSheet(path, &update, &error));
    const ImportPlan toUpdate = dryRun(path);
    QCOMPARE(outcomes(toUpdate), QStringList({u"更新"_s}));
    // The other workstation edits a column the file lacks and bumps the version.
    other->exec(u"DataSetProvider1"_s, u"update T_ENTERPRISE set N_PEIZHIE = '另一台', I_VERSION = I_VERSION + 1 "
                                       "where N_M_ID = 'FA-500'"_s);
    try {
        writeImport(update, toUpdate, {false, QDate(2026, 12, 13)}, false);
        QFAIL("the import wrote over another workstation's edit");
    } catch (const lifecycle::StaleState &refused) {
        QCOMPARE(QString::fromStdString(refused.what()), u"检查之后资产或基础资料已被其他用户修改，请重新检查后再导入！"_s);
    }
    // The keeper is unchanged because the whole import was refused.
    QCOMPARE(value(u"select N_BAOGUANYUN from T_ENTERPRISE where N_M_ID = 'FA-500'"_s), u"张三"_s);
    QCOMPARE(value(u"select N_PEIZHIE from T_ENTERPRISE where N_M_ID = 'FA-500'"_s), u"另一台"_s);
}

// The server lets the import's right write what the import writes.
void TestAssetImport::clerkWithImportRight()
{
    m_fixture->data.reset();
    // The data module is rebuilt before the clerk logs in, so the clerk works on a new one.
    m_fixture->data = std::make_unique<TfrmDataModule>();
    // The clerk holds only the right listed, and the import must still write cards, schedules and
    // the created category.
    m_fixture->logInAsClerk({52});
    const QString path = m_dir.filePath(u"clerk.xlsx"_s);
    QVERIFY(writeTable(path, {u"资产编码"_s, u"保管员"_s, u"类别名称"_s, u"购买价格"_s, u"折旧方式"_s, u"使用年限"_s},
                       {{u"FA-600"_s, u"张三"_s, u"仪器"_s, u"100"_s, u"平均年限法"_s, u"2"_s}}));
    ImportSheet sheet;
    QString error;
    QVERIFY(readImportSheet(path, &sheet, &error));
    const ImportPlan plan = dryRun(path, true);
    QCOMPARE(writeImport(sheet, plan, {true, QDate(2026, 12, 13)}, false).added, 1);
    // A life of 2 years gives two schedule rows.
    QCOMPARE(value(u"select count(*) from T_ZC_ZHEJIOU"_s), u"2"_s);
    QCOMPARE(undoLastImport(lastImport().batch).removed, 1);
    // Undo also removes the category the import created, since nothing else uses it.
    QCOMPARE(value(u"select count(*) from T_ZC_TYPE where N_TYPE_CODE = '仪器'"_s), u"0"_s);
}

void TestAssetImport::screenTemplateCheckImportUndo()
{
    // The prompt gives queued answers to file dialogs and records every message shown.
    ScriptedPrompt &prompt = m_fixture->prompt;
    TfrmAssetImport screen;
    // Import is disabled before any check.
    QVERIFY(!screen.ToolBtnImport->isEnabled());

    const QString templatePath = m_dir.filePath(u"模板.xlsx"_s);
    // Queues the path the template save dialog will return.
    prompt.fileAnswers << templatePath;
    screen.ToolBtnTemplate->click();
    QCOMPARE(prompt.lastText(), u"导入模板已保存到“"_s + templatePath + u"”。"_s);
    QVERIFY(QFile::exists(templatePath));

    prompt.fileAnswers << Fixtures + u"/assets.xls"_s;
    screen.ToolBtnOpen->click();
    // Opening a file runs the check by itself.
    QVERIFY(screen.isChecked());
    QCOMPARE(screen.LabelCounts->text(), u"新增 2 条，更新 0 条，不变 0 条，错误 2 条"_s);
    QCOMPARE(screen.GridResult->dataSet()->recordCount(), 4);
    // Import stays disabled while error rows exist and skipping is off.
    QVERIFY(!screen.ToolBtnImport->isEnabled());

    // With the option the missing category is listed, and a new check is needed.
    screen.CheckBoxCreate->setChecked(true);
    // Changing the create option clears the check, so a new check is needed.
    QVERIFY(!screen.isChecked());
    screen.ToolBtnCheck->click();
    QVERIFY(screen.MemoNotes->toPlainText().contains(u"将自动创建：类别“家具”"_s));
    QVERIFY(!screen.ToolBtnImport->isEnabled());
    screen.CheckBoxSkip->setChecked(true);
    // Skipping error rows enables import.
    QVERIFY(screen.ToolBtnImport->isEnabled());

    // Cleared so only this import's messages are compared.
    prompt.messages.clear();
    screen.ToolBtnImport->click();
    QCOMPARE(prompt.texts(), QStringList({u"将新增 2 条、更新 0 条资产，确定导入吗？"_s, u"导入完成：新增 2 条，更新 0 条。"_s}));
    // After the import the screen checks the file again: the two added rows now plan as unchanged.
    QCOMPARE(screen.LabelCounts->text(), u"新增 0 条，更新 0 条，不变 2 条，错误 2 条"_s);
    QCOMPARE(value(u"select count(*) from T_ENTERPRISE"_s), u"2"_s);
    // Only the error row wanted 家具: skipped, it creates nothing.
    QCOMPARE(value(u"select count(*) from T_ZC_TYPE where N_TYPE_CODE = '家具'"_s), u"0"_s);

    prompt.messages.clear();
    screen.ToolBtnUndo->click();
    // The confirmation names the user, today's date and the import's counts.
    QCOMPARE(prompt.texts(),
             QStringList({u"确定撤销 admin 在 %1 的导入（新增 2 条，更新 0 条）吗？"_s.arg(environment::today().toString(u"yyyy-MM-dd"_s)),
                          u"已撤销最近一次导入：删除 2 条，恢复 0 条。"_s}));
    // A second undo finds nothing left to undo.
    screen.ToolBtnUndo->click();
    QCOMPARE(prompt.lastText(), u"没有可以撤销的导入！"_s);
    QCOMPARE(value(u"select count(*) from T_ENTERPRISE"_s), u"0"_s);
    // After undo the screen checks again, and the two rows plan as new.
    QCOMPARE(screen.LabelCounts->text(), u"新增 2 条，更新 0 条，不变 0 条，错误 2 条"_s);
}

QTEST_MAIN(TestAssetImport)
#include "tst_assetimport.moc"
