#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

// Document numbers from table DH.
enum class DocNoMode {
    Dated = 0,   // "yyyymmdd" + a daily sequence of three digits
    Counter = 1, // a counter of at least eight digits
    Read = 2,    // the last number issued, nothing written
};

// The number that follows `last` (the DH value, empty when none) on `today`.
// Dated numbers start at 001 each day; after 999 the sequence simply grows a
// digit (yyyymmdd1000), so numbers stay unique and keep their date.
QString followingDocNo(DocNoMode mode, const QString &last, const QDate &today);

// Issues the next number for `tableName` and records it in DH (through the
// data module's ADOQryComm, whose content is replaced). Errors reach the caller.
QString NextDocNo(const QString &tableName, DocNoMode mode);
// Issues `count` numbers at once, in order, with one write to DH (an
// import numbers thousands of rows). Not for DocNoMode::Read.
QStringList NextDocNos(const QString &tableName, DocNoMode mode, int count);
