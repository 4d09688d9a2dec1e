/*
 * Builds the SQL text for the contact table DN. This covers the list and query selects joined to
 * DNLB for the category name, the insert, update and delete statements, and reading a list row
 * back into a ContactRecord. Each value taken from a ContactRecord, and each keyword, passes
 * through sqlEscape before it is spliced into quotes. The selects return DN.* plus DNLBMC, and
 * contactFromRow and the screen read those columns by name.
 */
#include "contactsql.h"

#include "clientdataset.h"

#include "sqlroutines.h"

namespace {

// This is the shared head of every select. The inner join supplies DNLBMC, so a DN row without a
// matching DNLB row is not listed.
const QString ContactSelect = QStringLiteral(
    "select DN.*,DNLBMC from DN inner join DNLB on DNLB.DNLBCODE=DN.DNLBCODE");

// The nineteen values in column order, quoted and separated, without the
// opening and closing quote.
QString valueList(const ContactRecord &r)
{
    // This order must match the column list of insertContactSql and importContactSql, from code to
    // DNCODE through to categoryCode to DNLBCODE. Reordering one of them without the other stores
    // values in the wrong columns.
    const QStringList values = {r.code, r.company, r.name, r.sex, r.mobile, r.postcode, r.phone,
                                r.address, r.fax, r.email, r.web, r.credit, r.account,
                                r.taxNumber, r.remark, r.businessNo, r.memberNo, r.priceClass,
                                r.categoryCode};
    QStringList escaped;
    escaped.reserve(values.size());
    for (const QString &value : values)
        escaped.append(sqlEscape(value));
    // For example, the values a and b become a','b, and the caller adds the outer quotes to give
    // 'a','b'.
    return escaped.join(QStringLiteral("','"));
}

} // namespace

QString contactListSql(const QString &categoryCode)
{
    return ContactSelect + QStringLiteral("  where DN.DNLBCODE=  ") + sqlEscape(categoryCode) + u' ';
}

QString allContactsSql()
{
    // The ordering by DNCODE is what the screen shows after a new contact is cancelled.
    return ContactSelect + QStringLiteral(" order by DNCODE");
}

const QStringList &contactQueryOptions()
{
    // An entry's index is the option number that contactQuerySql receives. It has to stay aligned
    // with the conditions list there.
    static const QStringList options = {
        QStringLiteral("全部"), QStringLiteral("单位名称"), QStringLiteral("姓名"),
        QStringLiteral("性别"), QStringLiteral("手机"), QStringLiteral("电话"),
        QStringLiteral("传真"), QStringLiteral("地址"), QStringLiteral("邮箱"),
        QStringLiteral("网址"), QStringLiteral("信用"), QStringLiteral("业务号"),
        QStringLiteral("会员号")};
    return options;
}

QString contactQuerySql(bool allCategories, const QString &categoryCode, int option,
                        const QString &keyword)
{
    // Entry i is the condition for option i. Entry 0 is empty because 全部 filters nothing. Each of
    // the others opens a quoted LIKE pattern that the escaped keyword and the closing %' complete.
    static const QStringList conditions = {
        QString(), QStringLiteral(" and DANW_MC LIKE '%"), QStringLiteral(" and MC LIKE '%"),
        QStringLiteral(" and XINGB LIKE '%"), QStringLiteral(" and SHOUJ LIKE '%"),
        QStringLiteral(" and DIANH LIKE '%"), QStringLiteral(" and CHUANZ LIKE '%"),
        QStringLiteral(" and DIZ LIKE '%"), QStringLiteral(" and YOUX LIKE '%"),
        QStringLiteral(" and WANGZ LIKE '%"), QStringLiteral(" and XINY LIKE '%"),
        QStringLiteral(" and YWID LIKE '%"), QStringLiteral(" and VIPID LIKE '%")};
    // This condition gives every query a where clause, so the optional filters below can all begin
    // with "and".
    QString sql = ContactSelect + QStringLiteral(" where DNCODE is not null ");
    if (!allCategories)
        sql += QStringLiteral(" and DN.DNLBCODE = ") + sqlEscape(categoryCode) + u' ';
    // For example, option 2 with the keyword 王 appends " and MC LIKE '%王%' ". Option 0, or any
    // out-of-range index, appends nothing, so the whole category, or every category, is listed.
    if (option > 0 && option < conditions.size())
        sql += conditions.at(option) + sqlEscape(keyword) + QStringLiteral("%' ");
    return sql;
}

QString insertContactSql(const ContactRecord &record)
{
    // All nineteen columns are written, DNCODE included, so the caller must already have drawn the
    // contact's code.
    return QStringLiteral("insert into DN(DNCODE,DANW_MC,MC,XINGB,SHOUJ,YOUB,DIANH,DIZ,CHUANZ,YOUX,"
                          "WANGZ,XINY,ZHANGH,SHUIH,BEIZ,YWID,VIPID,XSDJ,DNLBCODE)values('")
           + valueList(record) + QStringLiteral("' )");
}

QString updateContactSql(const ContactRecord &r)
{
    // Rewrites every column except DNCODE, which selects the row. Moving a contact is this same
    // update with a different categoryCode.
    return QStringLiteral("update DN set DANW_MC= '") + sqlEscape(r.company)
           + QStringLiteral("', MC= '") + sqlEscape(r.name)
           + QStringLiteral("', XINGB= '") + sqlEscape(r.sex)
           + QStringLiteral("', SHOUJ= '") + sqlEscape(r.mobile)
           + QStringLiteral("', YOUB= '") + sqlEscape(r.postcode)
           + QStringLiteral("', DIANH= '") + sqlEscape(r.phone)
           + QStringLiteral("', DIZ= '") + sqlEscape(r.address)
           + QStringLiteral("', CHUANZ= '") + sqlEscape(r.fax)
           + QStringLiteral("', YOUX= '") + sqlEscape(r.email)
           + QStringLiteral("', WANGZ= '") + sqlEscape(r.web)
           + QStringLiteral("', XINY= '") + sqlEscape(r.credit)
           + QStringLiteral("', ZHANGH= '") + sqlEscape(r.account)
           + QStringLiteral("', SHUIH= '") + sqlEscape(r.taxNumber)
           + QStringLiteral("', YWID= '") + sqlEscape(r.businessNo)
           + QStringLiteral("', BEIZ= '") + sqlEscape(r.remark)
           + QStringLiteral("', VIPID='") + sqlEscape(r.memberNo)
           + QStringLiteral("', XSDJ= '") + sqlEscape(r.priceClass)
           + QStringLiteral("', DNLBCODE='") + sqlEscape(r.categoryCode)
           + QStringLiteral("'  where DNCODE= '") + sqlEscape(r.code) + QStringLiteral("' ");
}

QString importContactSql(const ContactRecord &record)
{
    // Takes the same values in the same order as insertContactSql, and is used for the workbook
    // import.
    return QStringLiteral("insert into  DN(DNCODE,DANW_MC,MC,XINGB,SHOUJ,YOUB,DIANH,DIZ,CHUANZ,YOUX,"
                          "WANGZ, XINY,ZHANGH,SHUIH,BEIZ,YWID,VIPID,XSDJ,DNLBCODE)values('")
           + valueList(record) + QStringLiteral("' )");
}

QString deleteContactSql(const QString &code)
{
    // Deletes exactly the row whose code matches. An unknown code deletes nothing.
    return QStringLiteral("delete from DN where DNCODE= '") + sqlEscape(code) + QStringLiteral("' ");
}

// Fills each field of ContactRecord from the column of the same name in the current row. DNLBMC is
// not part of the record, so the screen reads it from the row separately.
ContactRecord contactFromRow(const ClientDataSet &row)
{
    ContactRecord record;
    record.code = row.text(QStringLiteral("DNCODE"));
    record.name = row.text(QStringLiteral("MC"));
    record.categoryCode = row.text(QStringLiteral("DNLBCODE"));
    record.company = row.text(QStringLiteral("DANW_MC"));
    record.phone = row.text(QStringLiteral("DIANH"));
    record.fax = row.text(QStringLiteral("CHUANZ"));
    record.email = row.text(QStringLiteral("YOUX"));
    record.address = row.text(QStringLiteral("DIZ"));
    record.remark = row.text(QStringLiteral("BEIZ"));
    record.account = row.text(QStringLiteral("ZHANGH"));
    record.taxNumber = row.text(QStringLiteral("SHUIH"));
    record.businessNo = row.text(QStringLiteral("YWID"));
    record.memberNo = row.text(QStringLiteral("VIPID"));
    record.sex = row.text(QStringLiteral("XINGB"));
    record.mobile = row.text(QStringLiteral("SHOUJ"));
    record.postcode = row.text(QStringLiteral("YOUB"));
    record.web = row.text(QStringLiteral("WANGZ"));
    record.credit = row.text(QStringLiteral("XINY"));
    record.priceClass = row.text(QStringLiteral("XSDJ"));
    return record;
}
