/*
 * Imports the rows of a contact sheet into DN over a remote connection, using one dataset for
 * queries and another for commands. run() maps each expected header to a sheet column and refuses
 * the whole sheet if any column is missing. For each row it checks the category and company, opens
 * a server transaction, resolves the category code, draws the next contact code and inserts the
 * record. It commits before moving to the next row. A stop leaves earlier rows committed and
 * reports a message and a result text.
 */
#include "contactimporter.h"

#include "contactcode.h"
#include "contactsheet.h"
#include "contactsql.h"
#include "remoteclient.h"
#include "remoteerror.h"
#include "sqlroutines.h"

namespace {

const QString Provider = QStringLiteral("DataSetProvider1");

const QString Success = QStringLiteral("通信档案导入成功！");
const QString FormatFailed = QStringLiteral("通信档案导入失败,请检查Excel格式与生成的格式是否相同!");
const QString FormatStopped = QStringLiteral("Excel格式错误，档案导入中止！");
const QString ConnectionStopped = QStringLiteral("与服务器的连接中断，档案导入中止！");

int headerIndex(const ResultSet &sheet, const QString &header)
{
    for (qsizetype i = 0; i < sheet.columns.size(); ++i) {
        // Headers are compared trimmed and exactly; the first matching column wins.
        if (sheet.columns[i].name.trimmed() == header)
            return int(i);
    }
    return -1;
}

} // namespace

ContactImporter::ContactImporter(RemoteClient &connection)
    : m_connection(connection), m_query(&connection, Provider), m_command(&connection, Provider)
{
}

QString ContactImporter::categoryCode(const QString &name)
{
    const QString escaped = sqlEscape(name);
    // An exact name match comes first. The name is escaped once and reused in all three
    // statements.
    OpenSql(m_query, QStringLiteral("select * from DNLB where DNLBMC = '") + escaped + QStringLiteral("' "));
    if (!m_query.isEmpty())
        return m_query.text(QStringLiteral("DNLBCODE"));

    // Otherwise an unnamed category is reused and given this name.
    OpenSql(m_query, QStringLiteral("select TOP 1 * from DNLB where (DNLBMC is null) or DNLBMC = '' "));
    if (!m_query.isEmpty()) {
        const QString code = m_query.text(QStringLiteral("DNLBCODE"));
        ExecSql(m_command, QStringLiteral("update DNLB set DNLBMC = '") + escaped
                               + QStringLiteral("' where DNLBCODE = ") + code + u' ');
        return code;
    }

    OpenSql(m_query, QStringLiteral("select TOP 1 * from DNLB order by DNLBCODE desc "));
    // Otherwise the code is one above the highest, or 1 when DNLB is empty; a highest code of 7
    // gives 8.
    const QString code = QString::number(
        (m_query.isEmpty() ? 0 : m_query.integer(QStringLiteral("DNLBCODE"))) + 1);
    ExecSql(m_command, QStringLiteral("insert into DNLB(DNLBCODE, DNLBMC)values(") + code
                           + QStringLiteral(" , '") + escaped + QStringLiteral("') "));
    return code;
}

ContactImportResult ContactImporter::run(const ResultSet &sheet)
{
    ContactImportResult result;
    const QStringList &headers = contactSheetHeaders();
    QList<int> index;
    for (const QString &header : headers)
        index.append(headerIndex(sheet, header));

    // Checked before the first row, so a wrong sheet writes nothing at all.
    if (index[0] < 0)
        return {QStringLiteral(" 缺少档案类别，请查看Excel格式!"),
                QStringLiteral("Excel缺少档案类别列，档案导入中止！")};
    if (index[1] < 0)
        return {QStringLiteral(" 缺少单位名称，请查看Excel格式!"),
                QStringLiteral("Excel缺少单位名称列，档案导入中止！")};
    // Any other missing header gets the general format message.
    if (index.contains(-1))
        return {FormatFailed, FormatStopped};

    for (const QVariantList &row : sheet.rows) {
        // A row shorter than the column index yields empty text, because value() returns a null
        // variant.
        auto cell = [&](int column) { return row.value(index[column]).toString(); };
        const QString category = cell(0);
        // An empty category stops the import here; rows already written stay.
        if (category.trimmed().isEmpty()) {
            result.message = QStringLiteral("档案类别不能为空!");
            result.resultText = QStringLiteral("Excel档案类别为空，档案导入中止！");
            return result;
        }
        // Before the category is looked up: a refused row leaves no category behind.
        if (cell(1).trimmed().isEmpty()) {
            result.message = QStringLiteral("单位名称不能为空!");
            result.resultText = QStringLiteral("Excel单位名称为空，档案导入中止！");
            return result;
        }
        // open tracks whether BeginTrans succeeded and the transaction is not yet committed, so a
        // rollback is sent only then.
        bool open = false;
        try {
            m_connection.call(QStringLiteral("Sting"), {QStringLiteral("BeginTrans")});
            open = true;
            ContactRecord record;
            record.categoryCode = categoryCode(category);
            record.company = cell(1);
            record.name = cell(2);
            record.sex = cell(3);
            record.postcode = cell(4);
            record.mobile = cell(5);
            record.phone = cell(6);
            record.fax = cell(7);
            record.credit = cell(8);
            record.address = cell(9);
            record.email = cell(10);
            record.web = cell(11);
            record.account = cell(12);
            record.taxNumber = cell(13);
            record.remark = cell(14);
            record.businessNo = cell(15);
            record.memberNo = cell(16);
            record.priceClass = contactPriceClassOf(cell(17));
            // This reuses m_query, whose category lookup result is no longer needed.
            record.code = NextContactCode(m_query);
            ExecSql(m_command, importContactSql(record));
            m_connection.call(QStringLiteral("Sting"), {QStringLiteral("CommitTrans")});
            open = false;
            ++result.imported;
        } catch (const ConnectionLost &) {
            // No rollback is sent here and the message stays empty, so only resultText reports the
            // stop.
            result.resultText = ConnectionStopped;
            return result;
        } catch (const RemoteError &) {
            if (open) {
                try {
                    // A failing rollback is swallowed so that the format message is still
                    // returned.
                    m_connection.call(QStringLiteral("Sting"), {QStringLiteral("RollbackTrans")});
                } catch (const RemoteError &) {
                }
            }
            result.message = FormatFailed;
            result.resultText = FormatStopped;
            return result;
        }
    }
    result.resultText = Success;
    return result;
}
