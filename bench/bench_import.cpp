// Asset import of a 10,000-row workbook (--rows N for another count): the
// dry run from reading the file to the classified rows, and the import of
// every row as a new asset with its depreciation schedule, on a real
// server (PostgreSQL too with ASSET_TEST_POSTGRESQL). One figure per line.
#include <QApplication>
#include <QCborArray>
#include <QCborMap>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include "clientbench.h"
#include "clientdataset.h"
#include "clientfixture.h"
#include "importplan.h"
#include "importreference.h"
#include "importsheet.h"
#include "importwriter.h"
#include "loginvalues.h"
#include "sqlroutines.h"
#include "tfrmdatamodule.h"
#include "xlsxexport.h"

namespace {

constexpr int DefaultRows = 10000;

// These reference rows must hold every name the workbook uses. They are category T1 with sub-type
// T2 under it, both departments, one entry each under dictionary keys 22, 23 and 24 for the
// workbook's location, source and use values, the supplier and the keeper.
void seed()
{
    ClientDataSet &comm = dataModule().ADOQryComm;
    for (const char *sql : {
             "insert into T_ZC_TYPE(N_TYPE_ID,N_TYPE_Z_ID,N_TYPE_F_ID,N_TYPE_CODE) values('T1','T1','0','电脑设备')",
             "insert into T_ZC_TYPE(N_TYPE_ID,N_TYPE_Z_ID,N_TYPE_F_ID,N_TYPE_CODE) values('T2','T2','T1','笔记本电脑')",
             "insert into JCGL_BMWH(BMCODE,BMMC,PARENTCODE) values('BM01','财务部','BM')",
             "insert into JCGL_BMWH(BMCODE,BMMC,PARENTCODE) values('BM02','信息部','BM')",
             "insert into T_DIC_M(N_DIC_MR_ID,N_KEY_FK,N_DIC_INFO,B_SELECT,I_ORDEY,N_REMARK) values('22000001','22','一楼',1,0,'')",
             "insert into T_DIC_M(N_DIC_MR_ID,N_KEY_FK,N_DIC_INFO,B_SELECT,I_ORDEY,N_REMARK) values('23000001','23','采购',1,0,'')",
             "insert into T_DIC_M(N_DIC_MR_ID,N_KEY_FK,N_DIC_INFO,B_SELECT,I_ORDEY,N_REMARK) values('24000001','24','办公',1,0,'')",
             "insert into T_ZC_GONGYINGS(N_GYS_ID,N_GYS_NAME) values('G1','联想')",
             "insert into DN(DNCODE,MC,DNLBCODE) values('DN00000001','张三',1)",
         })
        ExecSql(comm, QString::fromUtf8(sql));
}

// Every column of the template filled, as a site's register would be;
// methods alternate so schedules of 5 and 8 years are built.
SheetTable workbook(int rows)
{
    // The twenty headers follow the template's order. Index 12 is the price column, which the
    // repricing pass overwrites.
    SheetTable table{QStringLiteral("资产导入"),
                     {QStringLiteral("资产编码"), QStringLiteral("条形码"), QStringLiteral("类别名称"), QStringLiteral("子类名称"),
                      QStringLiteral("资产配置"), QStringLiteral("计量单位"), QStringLiteral("来源"), QStringLiteral("用途"),
                      QStringLiteral("使用部门"), QStringLiteral("存放地点"), QStringLiteral("保管员"), QStringLiteral("供应商"),
                      QStringLiteral("购买价格"), QStringLiteral("预净残值"), QStringLiteral("折旧方式"), QStringLiteral("使用年限"),
                      QStringLiteral("启用日期"), QStringLiteral("保修月数"), QStringLiteral("资产状态"), QStringLiteral("资产备注")},
                     {}};
    table.rows.reserve(rows);
    for (int i = 0; i < rows; ++i) {
        // Codes are i + 1 padded to six digits, so row 0 becomes BJ-000001 with barcode TX000001.
        // rightJustified does not truncate, so rows past 999,999 only get longer codes.
        const QString n = QString::number(i + 1).rightJustified(6, u'0');
        const bool even = i % 2 == 0;
        // The price carries a currency sign and a thousands separator and the date uses slashes,
        // so planning has to parse both forms.
        table.rows << QStringList{QStringLiteral("BJ-") + n, QStringLiteral("TX") + n, QStringLiteral("电脑设备"),
                                  QStringLiteral("笔记本电脑"), QStringLiteral("i7 16G 512G"), QStringLiteral("台"),
                                  QStringLiteral("采购"), QStringLiteral("办公"),
                                  even ? QStringLiteral("财务部") : QStringLiteral("信息部"), QStringLiteral("一楼"),
                                  QStringLiteral("张三"), QStringLiteral("联想"), QStringLiteral("¥6,800.00"), QStringLiteral("200"),
                                  even ? QStringLiteral("平均年限法") : QStringLiteral("双倍余额递减法"),
                                  even ? QStringLiteral("5") : QStringLiteral("8"), QStringLiteral("2024/3/5"),
                                  QStringLiteral("12"), QStringLiteral("使用中"), QStringLiteral("第 ") + n + QStringLiteral(" 台")};
    }
    return table;
}

} // namespace

int main(int argc, char *argv[])
{
    useOffscreenPlatform();
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption rowsOption(QStringLiteral("rows"), QStringLiteral("Rows in the workbook."), QStringLiteral("N"),
                                        QString::number(DefaultRows));
    parser.addOption(rowsOption);
    parser.process(app);
    // The value is not checked. A non-numeric --rows converts to 0.
    const int rows = parser.value(rowsOption).toInt();

    ClientFixture fixture;
    if (!startAsAdmin(fixture))
        return 1;
    seed();
    // The workbook sits in a temporary folder that is removed when folder is destroyed at the end
    // of main.
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("assets.xlsx"));
    QString error;
    if (!writeXlsx(workbook(rows), path, &error)) {
        print(error);
        return 1;
    }

    QElapsedTimer timer;
    // The dry-run figure covers reading the xlsx, loading the reference tables and planning.
    // Writing the workbook is not counted.
    timer.start();
    ImportSheet sheet;
    if (!readImportSheet(path, &sheet, &error)) {
        print(error);
        return 1;
    }
    // reference.load reads through this dataset, which uses the client's socket connection under
    // the signed-in provider.
    ClientDataSet query(&dataModule().SocketConnection1, loginValues().CurProvider);
    ImportReference reference;
    reference.load(query);
    // The same options go to both plans and both writes, so the repricing pass is planned the same
    // way as the first import.
    const ImportOptions options{false, QDate::currentDate()};
    const ImportPlan plan = planImport(sheet, reference, options);
    const qint64 dryRun = timer.elapsed();
    // Against an empty register every row must come out as new. Any other count prints the plan's
    // summary and stops before anything is written.
    if (plan.newCount != rows) {
        print(QStringLiteral("unexpected check: ") + plan.summary());
        return 1;
    }

    timer.restart();
    const ImportOutcome outcome = writeImport(sheet, plan, options, false);
    const qint64 import = timer.elapsed();

    print(QStringLiteral("asset import, %1 rows, dry run: %2 ms").arg(rows).arg(dryRun));
    print(QStringLiteral("asset import, %1 rows, import: %2 ms").arg(rows).arg(import));
    // The same file again with every price changed: each card updated by
    // its own conditional statement, its schedule rebuilt.
    SheetTable repriced = workbook(rows);
    // Only the price column changes, so the second plan meets codes that are already imported. Its
    // updated count is printed rather than checked.
    for (QStringList &row : repriced.rows)
        row[12] = QStringLiteral("7200");
    if (!writeXlsx(repriced, path, &error) || !readImportSheet(path, &sheet, &error)) {
        print(error);
        return 1;
    }
    timer.restart();
    // This figure covers reloading the reference, planning and writing. Rewriting and rereading
    // the file happen before the clock restarts.
    reference.load(query);
    const ImportPlan updates = planImport(sheet, reference, options);
    const ImportOutcome updated = writeImport(sheet, updates, options, false);
    print(QStringLiteral("asset import, %1 rows, check and update of every card: %2 ms (%3 updated)")
              .arg(rows).arg(timer.elapsed()).arg(updated.updated));

    // What the audit trail keeps of one card's insert and of its update.
    OpenSql(dataModule().ADOQryComm, QStringLiteral("select min(N_ID) from T_ENTERPRISE"));
    const QCborMap card{{QStringLiteral("table"), QStringLiteral("T_ENTERPRISE")},
                        {QStringLiteral("key"), dataModule().ADOQryComm.valueAt(0, 0).toString()}};
    QStringList sizes;
    for (const QCborValue &record : dataModule().SocketConnection1.call(QStringLiteral("AuditTrail"), {card}).toArray()) {
        // A record's size counts each string value's UTF-8 bytes and 8 for any other value, so a
        // 10-byte string plus a number counts 18. Key names are not counted.
        qsizetype bytes = 0;
        for (const auto &[name, value] : record.toMap())
            bytes += value.isString() ? value.toString().toUtf8().size() : 8;
        sizes << record.toMap().value(QStringLiteral("kind")).toString() + u' ' + QString::number(bytes);
    }
    print(QStringLiteral("audit trail, one card: %1 bytes").arg(sizes.join(QStringLiteral(", "))));
    // Schedule rows are counted after both passes.
    OpenSql(dataModule().ADOQryComm, QStringLiteral("select count(*) from T_ZC_ZHEJIOU"));
    print(QStringLiteral("assets added: %1, schedule rows: %2").arg(outcome.added).arg(dataModule().ADOQryComm.valueAt(0, 0).toString()));
    return 0;
}
