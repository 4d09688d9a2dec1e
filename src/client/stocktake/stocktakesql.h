#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

// The statements of the stock-take. Every spliced value is escaped here.
namespace stocktakesql {

struct Scope
{
    QString top;        // N_LB_ID, empty for all
    QString second;     // N_ZL_ID
    QString third;      // N_XL_ID
    QString department; // N_BUMEN

    bool operator==(const Scope &) const = default;
};

struct Header
{
    QString key;     // N_PD_ID
    QString number;  // N_PD_M_ID
    Scope scope;
    QString counter; // N_BD_REN
    QString remark;
    QString userName;
    QString date;    // yyyy-mm-dd
};

struct Line
{
    QString top, second, third, department;
    QVariant book;   // whole number
    QVariant actual; // whole number, or null when not counted
    QString remark;
};

struct Scan
{
    QString code;   // as entered
    QString assetKey;
    QString assetNumber;
    QString assetName;
    QString department;
    QString result;
    QString id;     // a phone's own id of the scan, empty for the desktop's
};

QString headersSql();
QString linesSql(const QString &key);
QString scansSql(const QString &key);
// Book counts of every type path and department in scope; disposed and
// deleted assets are not on the books.
QString groupCountSql(const Scope &scope);

QString insertHeaderSql(const Header &header);
// Changes exactly the one row while the header exists.
QString updateHeaderSql(const Header &header);
QString deleteHeaderSql(const QString &key);
QString deleteLinesSql(const QString &key);
// The lines numbered from 1 in order, as few statements as the rows allow
// (several rows per insert: a large stock-take saves in one go).
QStringList insertLinesSql(const QString &key, const QList<Line> &lines, const QString &date);
QString deleteScansSql(const QString &key);
QStringList insertScansSql(const QString &key, const QList<Scan> &scans, const QString &date);

// 盈亏: actual minus book; an empty count is none counted.
qint64 difference(const QVariant &actual, const QVariant &book);

} // namespace stocktakesql
