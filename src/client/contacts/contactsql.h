#pragma once

#include <QString>
#include <QStringList>

class ClientDataSet;

// One row of DN as the screen and the import write it.
struct ContactRecord
{
    QString code;          // DNCODE
    QString company;       // DANW_MC
    QString name;          // MC
    QString sex;           // XINGB
    QString mobile;        // SHOUJ
    QString postcode;      // YOUB
    QString phone;         // DIANH
    QString address;       // DIZ
    QString fax;           // CHUANZ
    QString email;         // YOUX
    QString web;           // WANGZ
    QString credit;        // XINY
    QString account;       // ZHANGH
    QString taxNumber;     // SHUIH
    QString remark;        // BEIZ
    QString businessNo;    // YWID
    QString memberNo;      // VIPID
    QString priceClass;    // XSDJ
    QString categoryCode;  // DNLBCODE

    friend bool operator==(const ContactRecord &, const ContactRecord &) = default;
};

// The contacts of one category.
QString contactListSql(const QString &categoryCode);
// The contacts of every category.
QString allContactsSql();

// The query options in list order; 0 is "全部" (no condition).
const QStringList &contactQueryOptions();
QString contactQuerySql(bool allCategories, const QString &categoryCode, int option,
                        const QString &keyword);

// The statements of the screen's save and of the import; every value is escaped.
QString insertContactSql(const ContactRecord &record);
QString updateContactSql(const ContactRecord &record);
QString importContactSql(const ContactRecord &record);
QString deleteContactSql(const QString &code);

// The contact in the current row of a contact list.
ContactRecord contactFromRow(const ClientDataSet &row);
