/*
 * Checks the jet conversion functions against literal input and expected output pairs. translate
 * rewrites Jet-style SQL (TOP n, delete *, true/false, glued and/or) into SQLite form, and
 * translateForPostgres does the same for PostgreSQL with one named parameter. dayDiff and dateDiff
 * compute date differences, returning no value for unparsable input. Each _data slot fills a table
 * that its matching slot compares row by row. translate and passThrough share the translated
 * helper, and passThrough demands the output equal the input exactly.
 */
#include <QtTest>

#include "jetdialect.h"

class TestJetDialect : public QObject
{
    Q_OBJECT

private slots:
    void translate_data();
    void translate();
    void passThrough_data();
    void passThrough();
    void translateForPostgres_data();
    void translateForPostgres();
    void dayDiff_data();
    void dayDiff();
    void dateDiff_data();
    void dateDiff();
};

namespace {

// Converts through std::string, which QString encodes as UTF-8 both ways, so Chinese aliases and
// literals survive unchanged.
QString translated(const QString &sql)
{
    return QString::fromStdString(jet::translate(sql.toStdString()));
}

} // namespace

void TestJetDialect::translate_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("expected");

    // Statements the clients send.
    QTest::newRow("user admin: highest user code")
        << "select top 1 * from YH  order by YHCODE DESC"
        << "select * from YH  order by YHCODE DESC LIMIT 1";
    // TOP is recognised in any case. LIMIT goes after the last clause but before trailing blanks,
    // which stay in place.
    QTest::newRow("contact import: first unnamed category")
        << "select TOP 1 * from DNLB where (DNLBMC is null) or DNLBMC = '' "
        << "select * from DNLB where (DNLBMC is null) or DNLBMC = '' LIMIT 1 ";
    QTest::newRow("contact import: highest category code")
        << "select TOP 1 * from DNLB order by DNLBCODE desc "
        << "select * from DNLB order by DNLBCODE desc LIMIT 1 ";
    QTest::newRow("contact import: highest contact code")
        << "select Top 1 DNCODE from DN order by DNCODE DESC"
        << "select DNCODE from DN order by DNCODE DESC LIMIT 1";
    // true becomes 1 and false becomes 0 outside quotes. The quoted Chinese texts pass through
    // untouched.
    QTest::newRow("return: close a late lending")
        << "update T_ZC_JC set D_GH_Z_DATE = '2024/3/18', N_GH_REMARK = '按时归还', N_JC_Z_MONEY = '0', "
           "N_JC_TYPE = '已归还',B_YQ = true, I_YQ_DATE = '3', D_REG_DATE = '2024-03-18', "
           "N_REG_ID_FK = '2', N_REG_NAME = '张三' where N_JC_ID= 'JC0001'  "
        << "update T_ZC_JC set D_GH_Z_DATE = '2024/3/18', N_GH_REMARK = '按时归还', N_JC_Z_MONEY = '0', "
           "N_JC_TYPE = '已归还',B_YQ = 1, I_YQ_DATE = '3', D_REG_DATE = '2024-03-18', "
           "N_REG_ID_FK = '2', N_REG_NAME = '张三' where N_JC_ID= 'JC0001'  ";
    QTest::newRow("return: close an on-time lending")
        << "update T_ZC_JC set D_GH_Z_DATE = '2024/3/15', N_GH_REMARK = '', N_JC_Z_MONEY = '0', "
           "N_JC_TYPE = '已归还',B_YQ = false, I_YQ_DATE = '0', D_REG_DATE = '2024-03-15', "
           "N_REG_ID_FK = '2', N_REG_NAME = '张三' where N_JC_ID= 'JC0002'  "
        << "update T_ZC_JC set D_GH_Z_DATE = '2024/3/15', N_GH_REMARK = '', N_JC_Z_MONEY = '0', "
           "N_JC_TYPE = '已归还',B_YQ = 0, I_YQ_DATE = '0', D_REG_DATE = '2024-03-15', "
           "N_REG_ID_FK = '2', N_REG_NAME = '张三' where N_JC_ID= 'JC0002'  ";

    // TOP at other select levels and spellings.
    QTest::newRow("top in a from-subquery")
        << "select * from (select top 3 N_ID from T_ENTERPRISE order by N_ID desc) A where N_ID > '0'"
        << "select * from (select N_ID from T_ENTERPRISE order by N_ID desc LIMIT 3) A where N_ID > '0'";
    // Each select level gets its LIMIT at the end of its own scope. The inner one goes before the
    // closing parenthesis; the outer one goes at the very end, after the alias X and its order by.
    QTest::newRow("top at both levels")
        << "select top 2 * from (select top 5 a from t order by a)X order by b"
        << "select * from (select a from t order by a LIMIT 5)X order by b LIMIT 2";
    // The limit closes inside the parentheses of the in-subquery. The later parenthesised (1) is
    // left as it is.
    QTest::newRow("top in an in-subquery of a delete")
        << "delete from t where id in (select top 1 id from t order by id) and a = (1)"
        << "delete from t where id in (select id from t order by id LIMIT 1) and a = (1)";
    QTest::newRow("top in a scalar subquery of the select list")
        << "select a, (select top 1 b from u where u.k = t.k order by b) as c from t"
        << "select a, (select b from u where u.k = t.k order by b LIMIT 1) as c from t";
    // LIMIT follows the whole order by list, not its first column.
    QTest::newRow("top with multi-column order by")
        << "select top 10 a, b from t where c = 1 order by a desc, b"
        << "select a, b from t where c = 1 order by a desc, b LIMIT 10";
    // TOP is found after distinct too, and distinct stays.
    QTest::newRow("select distinct top")
        << "select distinct top 5 N_LB_ID from T_ENTERPRISE"
        << "select distinct N_LB_ID from T_ENTERPRISE LIMIT 5";
    // TOP, its count and the blanks after it are removed together, newline included. The blanks
    // between SELECT and TOP stay.
    QTest::newRow("mixed case and extra whitespace")
        << "SELECT   tOp   7\n* FROM t"
        << "SELECT   * FROM t LIMIT 7";
    // With no blank after the count, TOP n still goes and the * stays.
    QTest::newRow("no blank after the count")
        << "select top 1* from t"
        << "select * from t LIMIT 1";
    QTest::newRow("chinese alias and literal")
        << "select top 1 N_ID as 编号 from T_ENTERPRISE where N_STATE = '使用中'"
        << "select N_ID as 编号 from T_ENTERPRISE where N_STATE = '使用中' LIMIT 1";
    // A digit glued to and gets a blank: '0and' becomes '0 and'.
    QTest::newRow("text filter glued to a date condition")
        << "select * from T_ENTERPRISE where datediff('d',D_S_QIYONG,'2026-12-31') >= 0and N_BUMEN like '%x%' "
        << "select * from T_ENTERPRISE where datediff('d',D_S_QIYONG,'2026-12-31') >= 0 and N_BUMEN like '%x%' ";
    // The same applies to OR, and the keyword keeps its upper case.
    QTest::newRow("glued or, upper case")
        << "select * from t where a >= 10OR b = 1"
        << "select * from t where a >= 10 OR b = 1";
    QTest::newRow("trailing semicolon")
        << "select top 1 * from t order by a;"
        << "select * from t order by a LIMIT 1;";
    // LIMIT follows the last word. The blank, the semicolon and the trailing blanks stay as they
    // were.
    QTest::newRow("blank before trailing semicolon")
        << "select top 1 * from t ;  "
        << "select * from t LIMIT 1 ;  ";
    // Each statement of a semicolon-separated pair gets its own limit.
    QTest::newRow("two statements")
        << "select top 1 a from t; select top 2 b from u"
        << "select a from t LIMIT 1; select b from u LIMIT 2";
    // LIMIT goes before a trailing line comment, which keeps its newline.
    QTest::newRow("trailing line comment")
        << "select top 1 a from t -- newest\n"
        << "select a from t LIMIT 1 -- newest\n";

    // delete * from
    QTest::newRow("delete star")
        << "delete * from LogFile where NO = 1"
        << "delete from LogFile where NO = 1";
    // The * and the newline after it go. The tab before it stays.
    QTest::newRow("delete star, mixed case and other blanks")
        << "DELETE\t*\nFROM T_ZC_FS"
        << "DELETE\tFROM T_ZC_FS";
    // Without blanks, the * is replaced by a single blank so the two keywords stay apart.
    QTest::newRow("delete star without blanks")
        << "delete*from t"
        << "delete from t";

    // true / false
    QTest::newRow("true and false in mixed case")
        << "update T_ZC_JC set B_YQ = TRUE where B_YQ = False"
        << "update T_ZC_JC set B_YQ = 1 where B_YQ = 0";
    // A doubled quote does not end the literal, so true inside it stays while the later false
    // becomes 0.
    QTest::newRow("true in a literal with an escaped quote")
        << "update t set note = 'it''s true' where flag = false"
        << "update t set note = 'it''s true' where flag = 0";
    // Bracketed names are identifiers: [true] and [select top 1] stay. Only the bare true and the
    // real TOP change.
    QTest::newRow("bracketed identifiers look like keywords")
        << "select top 2 [true], [select top 1] from [order details] where [false] = true"
        << "select [true], [select top 1] from [order details] where [false] = 1 LIMIT 2";
}

void TestJetDialect::translate()
{
    QFETCH(QString, sql);
    QFETCH(QString, expected);
    QCOMPARE(translated(sql), expected);
}

void TestJetDialect::passThrough_data()
{
    QTest::addColumn<QString>("sql");

    // Statements the clients send that need no rewrite; datediff is served
    // by a registered function.
    QTest::newRow("log viewer query")
        << "select * from LogFile where Time_CZ is not null  and datediff('d',Time_CZ,'2024-03-01') <= 0"
           " and datediff('d',Time_CZ,'2024-03-31') >= 0  and person like '%张三%'  and Computer like '%PC%'"
           "  order by NO DESC";
    QTest::newRow("log viewer delete")
        << " delete from LogFile where datediff('d',Time_CZ,'2024-03-01') <= 0 and "
           "datediff('d',Time_CZ,'2024-03-31') >= 0 ";
    // <>, comparisons with Chinese literals and datediff's 'd' argument are all left as written.
    QTest::newRow("reminder: overhaul orders due")
        << "select N_JX_ID as 检修单号, N_JX_D_ID as 请修单号,N_M_ID as 资产编号,N_TX_NUM as 条形码, "
           "N_LB_ID as 类别,N_ZL_ID as 子类别, N_XL_ID as 小类别, D_FS_DATE as 维修开始日期, "
           "D_WX_DATE as 维修结束日期,N_ZR_REN as 负责人 from T_ZC_JX left join T_ENTERPRISE on "
           "T_ENTERPRISE.N_ID = T_ZC_JX.N_JX_SB_ID where (N_WC_STATE <> '完成' or N_WC_STATE is null) "
           "AND datediff('d',D_WX_DATE,'2024-03-15')>=0";
    QTest::newRow("reminder: maintenance orders due")
        << "select N_BY_ID as 保养单号,N_M_ID as 资产编号,N_TX_NUM as 条形码, N_LB_ID as 类别,"
           "N_ZL_ID as 子类别, N_XL_ID as 小类别, D_QY_DATE as 保养开始日期, D_BY_DATE as 保养结束日期,"
           "N_BY_FZ_REN as 负责人 from T_ZC_BY left join T_ENTERPRISE on T_ENTERPRISE.N_ID = T_ZC_BY.N_ZC_ID "
           "where (N_WC_STATE <> '完成' or N_WC_STATE is null) AND datediff('d',D_BY_DATE,'2024-03-15')>=0";
    QTest::newRow("asset register query by start date")
        << "select T_ENTERPRISE.*,T_ZC_GONGYINGS.N_GYS_NAME from T_ENTERPRISE  left join T_ZC_GONGYINGS "
           "on  T_ZC_GONGYINGS.N_GYS_ID = T_ENTERPRISE.N_TONGYSHANG where N_M_ID is not null "
           " AND datediff('d',D_S_QIYONG,'2024/3/1') <= 0 AND datediff('d',D_S_QIYONG,'2024/3/31') >= 0";
    QTest::newRow("purchase approval query")
        << "select * from T_ZC_SG where N_SG_STATE = '审核中'  AND datediff('d',D_SG_DATE,'2024/3/1') <= 0"
           " AND datediff('d',D_SG_DATE,'2024/3/31') >= 0 and N_LEIB_ID = '电子设备'";
    QTest::newRow("change request query")
        << "select T_ZC_ZYSQ.*, N_M_ID, N_LB_ID, N_ZL_ID, N_XL_ID,  N_PEIZHIE from T_ZC_ZYSQ left join "
           "T_ENTERPRISE on T_ENTERPRISE.N_ID = T_ZC_ZYSQ.N_ZC_ID where N_ZYSQ_ID is not null AND "
           "datediff('d',D_ZR_DATE,'2024/3/1') <= 0 AND datediff('d',D_ZR_DATE,'2024/3/31') >= 0 and "
           "N_M_ID like '%ZC%'  and T_ZC_ZYSQ.N_STATE like '%审核%' ";
    QTest::newRow("disposal request query")
        << "select T_ZC_BFSQ.*,N_M_ID, N_LB_ID, N_ZL_ID, N_XL_ID, F_PRICE from T_ZC_BFSQ left join "
           "T_ENTERPRISE on T_ENTERPRISE.N_ID = T_ZC_BFSQ.N_ZC_ID where N_BFSQ_ID is not null  AND "
           "datediff('d',D_BF_DATE,'2024/3/1') <= 0 AND datediff('d',D_BF_DATE,'2024/3/31') >= 0 and "
           "N_M_ID like '%ZC%'  and T_ZC_BFSQ.N_STATE like '%通过%' ";
    QTest::newRow("lent asset picker query")
        << "select A.*, T_ZC_GONGYINGS.N_GYS_NAME from(  select T_ENTERPRISE.*, T_ZC_JC.N_SH_REN_ID, "
           "T_ZC_JC.N_JS_REN_ID, T_ZC_JC.N_JG_REN, T_ZC_JC.D_JC_DATE, T_ZC_JC.N_JC_ID,T_ZC_JC.D_GH_DATE, "
           "T_ZC_JC.N_JC_MONEY, T_ZC_JC.N_JC_TYPE from T_ENTERPRISE left join T_ZC_JC on "
           "T_ENTERPRISE.N_ID = T_ZC_JC.N_ZC_ID)A left join T_ZC_GONGYINGS on A.N_TONGYSHANG = "
           "T_ZC_GONGYINGS.N_GYS_ID where A.N_JC_TYPE = '借出'  AND datediff('d',D_JC_DATE,'2024/3/1') <= 0"
           " AND datediff('d',D_JC_DATE,'2024/3/31') >= 0 and N_LB_ID = '电子设备'  and N_GYS_NAME like '%华%' ";
    QTest::newRow("repair request picker query")
        << "select T_ZC_SQXL.*, N_LB_ID, N_ZL_ID, N_XL_ID, N_M_ID, N_TX_NUM from T_ZC_SQXL left join "
           "T_ENTERPRISE on T_ENTERPRISE.N_ID = T_ZC_SQXL.N_ZC_ID_FK where N_SQXL_ID is not null AND "
           "datediff('d',D_SJ_DATE,'2024/3/1') <= 0 AND datediff('d',D_SJ_DATE,'2024/3/15') >= 0";
    QTest::newRow("returns query, late only")
        << "select T_ZC_JC.*, N_M_ID, N_LB_ID, N_ZL_ID, N_XL_ID, N_PEIZHIE from T_ZC_JC left join "
           "T_ENTERPRISE on T_ENTERPRISE.N_ID = T_ZC_JC.N_ZC_ID where T_ZC_JC.N_JC_TYPE = '已归还'  AND "
           "datediff('d',D_GH_Z_DATE,'2024/3/1') <= 0 AND datediff('d',D_GH_Z_DATE,'2024/3/31') >= 0 "
           "and N_M_ID like '%ZC%' and B_YQ = 1 ";
    QTest::newRow("maintenance query")
        << "select A.*, T_ZC_GONGYINGS.N_GYS_NAME from( select T_ZC_BY.*, N_M_ID, N_LB_ID, N_ZL_ID, "
           "N_XL_ID, N_TONGYSHANG from T_ZC_BY left join T_ENTERPRISE on T_ENTERPRISE.N_ID = "
           "T_ZC_BY.N_ZC_ID)A left join T_ZC_GONGYINGS on T_ZC_GONGYINGS.N_GYS_ID = A.N_TONGYSHANG "
           "where N_ZC_ID is not null  AND datediff('d',D_QY_DATE,'2024-3-1') <= 0 AND "
           "datediff('d',D_QY_DATE,'2024-3-31') >= 0";
    QTest::newRow("stock-take result query")
        << "select T_ZC_PD_DATA.*,N_REG_NAME,D_REG_DATE,N_BD_REN,N_PD_ID from T_ZC_PD_DATA inner join "
           "T_ZC_PD on T_ZC_PD.N_PD_ID = T_ZC_PD_DATA.N_PD_ID_FK where N_PD_ID is not null AND "
           "datediff('d',T_ZC_PD_DATA.D_PD_DATE,'2024/3/1') <= 0 AND "
           "datediff('d',T_ZC_PD_DATA.D_PD_DATE,'2024/3/31') >= 0 and T_ZC_PD_DATA.N_TYPE_ID = '电子设备'";
    // count(1) inside subqueries is not a TOP form and passes through.
    QTest::newRow("purchase list with count subqueries")
        << "select T_ZC_SG.*,  (select count(1) from T_ENTERPRISE  where T_ENTERPRISE.N_SG_ID = "
           "T_ZC_SG.N_SG_ID) as SG_NUM from T_ZC_SG  where N_SG_STATE = '已批准'  and I_SG_NUM > "
           "(select count(1) from T_ENTERPRISE  where T_ENTERPRISE.N_SG_ID = T_ZC_SG.N_SG_ID)";

    // Keyword-looking text that must stay.
    QTest::newRow("top inside a literal") << "select * from t where a = 'select top 5 * from x'";
    QTest::newRow("delete star inside a literal") << "insert into LogFile(Ting) values('delete * from t')";
    QTest::newRow("double-quoted identifiers") << "select \"top 5\", \"true\" from t";
    // top as a column name, with no count after it, stays.
    QTest::newRow("column named top") << "select top from t where top = 1";
    // Names after a dot are columns, not keywords.
    QTest::newRow("qualified column named true") << "select t.true, t.top from t";
    // Keywords match as whole words only.
    QTest::newRow("words containing true and false") << "select truex, xfalse, true_flag from t";
    // With PERCENT the statement is left whole, rather than losing just TOP n.
    QTest::newRow("top percent has no limit form") << "select top 10 percent * from t";
    // TOP followed by a name instead of a number stays.
    QTest::newRow("top without a count") << "select top a from t";
    // Only a * directly between delete and from is dropped. Other stars are untouched.
    QTest::newRow("star in arithmetic and count") << "select count(*), a*2 from t where b * 3 > 1";
    // An unterminated quote runs to the end of the text, so nothing after it is rewritten.
    QTest::newRow("unterminated literal") << "select * from t where a = 'top 1 true";
    // A block comment is skipped as a whole, keywords inside it included.
    QTest::newRow("block comment") << "select /* top 1 true */ a from t";

    // Already SQLite.
    QTest::newRow("sqlite limit") << "select * from t order by a desc limit 1";
    QTest::newRow("insert") << "insert into DNLB(DNLBCODE, DNLBMC)values(3 , '供应商') ";
    QTest::newRow("like with percent") << "select * from DN where MC like '%王%'";
    // Empty input gives empty output.
    QTest::newRow("empty") << "";
}

void TestJetDialect::passThrough()
{
    QFETCH(QString, sql);
    QCOMPARE(translated(sql), sql);
}

void TestJetDialect::translateForPostgres_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("parameter");
    QTest::addColumn<QString>("expected");
    // Bracketed names become double-quoted and lower-cased, including a name with a blank inside.
    // TOP becomes LIMIT as for SQLite.
    QTest::newRow("top and bracketed names") << "select top 2 [N_ID], [资产 名称] from [T_ENTERPRISE]" << ""
                                             << "select \"n_id\", \"资产 名称\" from \"t_enterprise\" LIMIT 2";
    // Double-quoted names are lower-cased. The unquoted YH keeps its case.
    QTest::newRow("double-quoted names") << "select \"YHMC\" from YH" << "" << "select \"yhmc\" from YH";
    // Only :photo, matching the parameter name, becomes $1. The same text inside a quoted literal
    // stays.
    QTest::newRow("picture parameter") << "update T set I_IMG = :photo where N_ID = ':photo'" << "photo"
                                       << "update T set I_IMG = $1 where N_ID = ':photo'";
    // A parameter with a different name stays as written.
    QTest::newRow("other parameter names stay") << "update T set I_IMG = :image" << "photo" << "update T set I_IMG = :image";
    // x::text is a cast and stays, even when the parameter is named text.
    QTest::newRow("casts stay") << "select x::text from T" << "text" << "select x::text from T";
    // collate nocase is removed in any case. The blank before it remains, which leaves two blanks.
    QTest::newRow("collate nocase goes") << "select x from T group by x collate nocase order by x COLLATE NOCASE desc"
                                         << "" << "select x from T group by x  order by x  desc";
    // The SQLite rewrites apply here too: delete * loses its star and true becomes 1.
    QTest::newRow("delete star and booleans") << "delete * from T where B = true" << "" << "delete from T where B = 1";
}

void TestJetDialect::translateForPostgres()
{
    QFETCH(QString, sql);
    QFETCH(QString, parameter);
    QFETCH(QString, expected);
    QCOMPARE(QString::fromStdString(jet::translateForPostgres(sql.toStdString(), parameter.toStdString())), expected);
}

// The result counts dates crossed from from to to and is negative when to is earlier. Times of day
// never change it.
void TestJetDialect::dayDiff_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<qlonglong>("expected");

    QTest::newRow("same day") << "2024-03-15" << "2024-03-15" << true << 0LL;
    QTest::newRow("same day, different times")
        << "2024-03-15 00:00:00" << "2024-03-15 23:59:59" << true << 0LL;
    QTest::newRow("stamp with time against its bare date")
        << "2024-03-15 18:30:00" << "2024-03-15" << true << 0LL;
    // Two seconds apart but one date apart, so 1.
    QTest::newRow("two seconds across midnight")
        << "2024-01-01 23:59:59" << "2024-01-02 00:00:01" << true << 1LL;
    QTest::newRow("two seconds back across midnight")
        << "2024-01-02 00:00:01" << "2024-01-01 23:59:59" << true << -1LL;
    // Nearly 48 hours still gives 1, because only the dates count.
    QTest::newRow("almost two days, one boundary")
        << "2024-01-01 00:00:00" << "2024-01-02 23:59:59" << true << 1LL;
    QTest::newRow("earlier target") << "2024-03-15" << "2024-03-10" << true << -5LL;
    QTest::newRow("month boundary") << "2024-01-31" << "2024-02-01" << true << 1LL;
    QTest::newRow("30-day month") << "2024-04-01" << "2024-05-01" << true << 30LL;
    QTest::newRow("year boundary") << "2023-12-31" << "2024-01-01" << true << 1LL;
    // 2024 is a leap year, so Feb 28 to Mar 1 crosses Feb 29 and gives 2.
    QTest::newRow("leap february") << "2024-02-28" << "2024-03-01" << true << 2LL;
    QTest::newRow("common february") << "2023-02-28" << "2023-03-01" << true << 1LL;
    // 2000 is divisible by 400, so it is leap and gives 2. 1900 is divisible by 100 but not 400,
    // so it is common and gives 1.
    QTest::newRow("leap century") << "2000-02-28" << "2000-03-01" << true << 2LL;
    QTest::newRow("common century") << "1900-02-28" << "1900-03-01" << true << 1LL;
    QTest::newRow("leap day itself") << "2024-02-29" << "2024-03-01" << true << 1LL;
    QTest::newRow("leap year") << "2024-01-01" << "2025-01-01" << true << 366LL;
    QTest::newRow("common year") << "2023-01-01" << "2024-01-01" << true << 365LL;
    // 1 day reaches 2000-01-01. Then 24 years with 6 leap days give 8766. Then 31+29+14 = 74 days
    // reach Mar 15, for 8841 in total.
    QTest::newRow("decades") << "1999-12-31" << "2024-03-15" << true << 8841LL;
    // 70 years with 17 leap days (1904 through 1968) give 70*365+17 = 25567. Dates before 1970
    // work.
    QTest::newRow("before 1970") << "1900-01-01" << "1970-01-01" << true << 25567LL;

    // Slashes and unpadded fields are accepted.
    QTest::newRow("slashes, short fields") << "2024/3/5" << "2024-03-06" << true << 1LL;
    QTest::newRow("slashes, padded fields") << "2024/03/05" << "2024/3/5" << true << 0LL;
    // A one-digit hour is accepted.
    QTest::newRow("slashes with one-digit hour")
        << "2024/3/5 9:05:00" << "2024/3/6 0:00:00" << true << 1LL;
    QTest::newRow("dashes, short fields") << "2024-3-5" << "2024-03-05" << true << 0LL;
    // A time without seconds is accepted.
    QTest::newRow("time without seconds") << "2024-03-05 10:00" << "2024-03-04" << true << -1LL;
    // Fractional seconds are accepted.
    QTest::newRow("fractional seconds") << "2024-03-05 10:00:00.123" << "2024-03-06" << true << 1LL;
    // An ISO T between date and time is accepted.
    QTest::newRow("iso T separator") << "2024-03-05T10:00:00" << "2024-03-06" << true << 1LL;
    // Blanks around the value are ignored.
    QTest::newRow("surrounding blanks") << " 2024-03-05 " << "2024-03-06 " << true << 1LL;

    // If either side fails to parse, the result has no value rather than 0.
    QTest::newRow("empty") << "" << "2024-03-05" << false << 0LL;
    QTest::newRow("words") << "abc" << "2024-03-05" << false << 0LL;
    QTest::newRow("invalid target only") << "2024-03-05" << "yesterday" << false << 0LL;
    QTest::newRow("month 13") << "2024-13-01" << "2024-03-05" << false << 0LL;
    QTest::newRow("month 0") << "2024-00-10" << "2024-03-05" << false << 0LL;
    QTest::newRow("day 0") << "2024-03-00" << "2024-03-05" << false << 0LL;
    // Dates are checked against the real calendar: Feb 30, Feb 29 of 2023 and Apr 31 are all
    // rejected.
    QTest::newRow("february 30") << "2024-02-30" << "2024-03-05" << false << 0LL;
    QTest::newRow("february 29 of a common year") << "2023-02-29" << "2024-03-05" << false << 0LL;
    QTest::newRow("april 31") << "2024-04-31" << "2024-03-05" << false << 0LL;
    // The year must have four digits.
    QTest::newRow("two-digit year") << "24-03-05" << "2024-03-05" << false << 0LL;
    QTest::newRow("dots") << "2024.03.05" << "2024-03-05" << false << 0LL;
    // Both date separators must be the same character.
    QTest::newRow("mixed separators") << "2024-03/05" << "2024-03-05" << false << 0LL;
    QTest::newRow("no separators") << "20240305" << "2024-03-05" << false << 0LL;
    QTest::newRow("three-digit day") << "2024-03-005" << "2024-03-05" << false << 0LL;
    // The hour must be 0 to 23, and minutes and seconds 0 to 59.
    QTest::newRow("hour 24") << "2024-03-05 24:00:00" << "2024-03-05" << false << 0LL;
    QTest::newRow("minute 60") << "2024-03-05 10:60:00" << "2024-03-05" << false << 0LL;
    QTest::newRow("second 60") << "2024-03-05 10:00:60" << "2024-03-05" << false << 0LL;
    QTest::newRow("trailing text") << "2024-03-05xyz" << "2024-03-05" << false << 0LL;
    // Any text left after the date or the time makes the value invalid.
    QTest::newRow("trailing text after the time")
        << "2024-03-05 10:00:00 PM" << "2024-03-05" << false << 0LL;
    // An hour alone, without minutes, is rejected.
    QTest::newRow("time without minutes") << "2024-03-05 10" << "2024-03-05" << false << 0LL;
}

void TestJetDialect::dayDiff()
{
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(bool, valid);
    QFETCH(qlonglong, expected);

    const std::optional<long long> days = jet::dayDiff(from.toStdString(), to.toStdString());
    QCOMPARE(days.has_value(), valid);
    // expected is compared only for valid rows.
    if (valid)
        QCOMPARE(*days, expected);
}

// d and y count dates crossed. m, q and yyyy count month, quarter and year boundaries crossed. h,
// n and s count hour, minute and second boundaries.
void TestJetDialect::dateDiff_data()
{
    QTest::addColumn<QString>("interval");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<qlonglong>("expected");

    QTest::newRow("d across midnight")
        << "d" << "2024-01-01 23:59:59" << "2024-01-02 00:00:01" << true << 1LL;
    // The interval letter's case is ignored.
    QTest::newRow("D in upper case") << "D" << "2024-03-15" << "2024-03-10" << true << -5LL;
    // y is counted like d: 2 days across the 2024 leap day.
    QTest::newRow("y counts days") << "y" << "2024-02-28" << "2024-03-01" << true << 2LL;
    QTest::newRow("m one day across a month end") << "m" << "2024-01-31" << "2024-02-01" << true << 1LL;
    QTest::newRow("m within a month") << "m" << "2024-01-01" << "2024-01-31" << true << 0LL;
    // Nov 2023 to Feb 2024 is 3 months. The day of the month is ignored, so the 15th to the 14th
    // still counts 3.
    QTest::newRow("m across a year") << "m" << "2023-11-15" << "2024-02-14" << true << 3LL;
    // Mar 2024 back to Dec 2023 gives -3.
    QTest::newRow("m backwards") << "m" << "2024-03-01" << "2023-12-31" << true << -3LL;
    QTest::newRow("q across a quarter end") << "q" << "2024-03-31" << "2024-04-01" << true << 1LL;
    QTest::newRow("q within a quarter") << "q" << "2024-01-01" << "2024-03-31" << true << 0LL;
    // The fourth quarter of 2023 to the first of 2024 is 1.
    QTest::newRow("q across a year") << "q" << "2023-10-01" << "2024-01-01" << true << 1LL;
    QTest::newRow("yyyy one day across new year")
        << "yyyy" << "2023-12-31" << "2024-01-01" << true << 1LL;
    QTest::newRow("yyyy within a year") << "yyyy" << "2024-01-01" << "2024-12-31" << true << 0LL;
    // 2024 back to 2020 gives -4, whatever the month and day.
    QTest::newRow("yyyy backwards") << "yyyy" << "2024/3/5" << "2020/12/31" << true << -4LL;
    QTest::newRow("h one second across the hour")
        << "h" << "2024-01-01 10:59:59" << "2024-01-01 11:00:00" << true << 1LL;
    // 23:00 to 01:30 crosses the boundaries at 00:00 and 01:00, giving 2. The extra 30 minutes do
    // not count.
    QTest::newRow("h across midnight")
        << "h" << "2024-01-01 23:00:00" << "2024-01-02 01:30:00" << true << 2LL;
    QTest::newRow("n one second across the minute")
        << "n" << "2024-01-01 10:00:59" << "2024-01-01 10:01:00" << true << 1LL;
    QTest::newRow("s across midnight")
        << "s" << "2024-01-01 23:59:59" << "2024-01-02 00:00:01" << true << 2LL;
    // Bare dates count as midnight, so one day is 86400 seconds.
    QTest::newRow("s of bare dates") << "s" << "2024-01-01" << "2024-01-02" << true << 86400LL;
    // An unknown or empty interval gives no value.
    QTest::newRow("unknown interval") << "x" << "2024-01-01" << "2024-01-02" << false << 0LL;
    QTest::newRow("empty interval") << "" << "2024-01-01" << "2024-01-02" << false << 0LL;
    // An invalid date gives no value for m as well.
    QTest::newRow("m with an invalid date") << "m" << "2024-02-30" << "2024-03-01" << false << 0LL;
}

void TestJetDialect::dateDiff()
{
    QFETCH(QString, interval);
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(bool, valid);
    QFETCH(qlonglong, expected);

    const std::optional<long long> diff =
        jet::dateDiff(interval.toStdString(), from.toStdString(), to.toStdString());
    QCOMPARE(diff.has_value(), valid);
    if (valid)
        QCOMPARE(*diff, expected);
}

QTEST_GUILESS_MAIN(TestJetDialect)
#include "tst_jetdialect.moc"
