#pragma once

#include <QList>
#include <QString>

#include "scanlookup.h"

class TFWQ;

// Counting a stock-take by scanning, as stored in the account set: each
// scan looks its code up (barcode first, asset number second), counts the
// asset once into the line of its group and is listed with what it counted
// as. Every statement is fixed here; each scan is one transaction of the
// signed-in session, so phones and workstations counting at once queue.
// The stock-take screen's ScanCounter counts its unsaved lines by the same
// rules: change both alike.
class StockTakeCounter
{
public:
    // What a scan counted as.
    static inline const QString &Counted = scanlookup::Counted;
    static inline const QString &OutOfScope = scanlookup::OutOfScope;
    static inline const QString &Unknown = scanlookup::Unknown;
    static inline const QString &Disposed = scanlookup::Disposed;
    static inline const QString &Deleted = scanlookup::Deleted;
    static inline const QString Repeated = QStringLiteral("已扫描过");

    struct Header
    {
        QString key;    // N_PD_ID
        QString number; // N_PD_M_ID
        QString scope;  // the type levels and department, as one text
        QString counter;
        QString date;
    };

    struct Totals
    {
        int lines = 0;
        qint64 book = 0;
        qint64 actual = 0;
        int scans = 0;
        int counted = 0;
    };

    // One group the stock-take counts: type levels and department.
    struct Line
    {
        QString group;      // the type levels, as one text
        QString department;
        qint64 book = 0;
        qint64 actual = 0;
    };

    struct Scan
    {
        QString id;     // the device's own id of this scan
        QString code;
        QString at;     // when it was made, yyyy-MM-ddTHH:mm:ss, may be empty
    };

    struct Outcome
    {
        QString result;      // one of the texts above
        QString code;
        QString assetNumber; // N_M_ID, empty for an unknown code
        QString assetName;
        bool again = false;  // this very scan had arrived before
    };

    explicit StockTakeCounter(TFWQ &session) : m_session(session) {}

    // Newest first.
    QList<Header> stockTakes();
    // Throws when there is no such stock-take.
    Header header(const QString &key);
    Totals totals(const QString &key);
    // By type and department.
    QList<Line> lines(const QString &key);
    // The last `count` scans, newest first.
    QList<Outcome> recentScans(const QString &key, int count);
    // Counts one scan; a scan id already stored returns what it counted as
    // then and writes nothing.
    Outcome count(const QString &key, const Scan &scan);

private:
    Outcome countInTransaction(const QString &key, const Scan &scan);

    TFWQ &m_session;
};
