#pragma once

#include <QObject>
#include <QString>

#include "scanlookup.h"
#include "stocktakesql.h"

class ClientDataSet;
class StockTakeLines;

// Counting by scanning: each barcode (or asset number, as a QR label holds)
// adds one to the line of its asset's group and is listed with what it
// counted as. An asset counts once however often it is scanned.
// Phones count by the same rules on the server (StockTakeCounter, stored at
// once); this one counts into the screen's unsaved lines: change both alike.
class ScanCounter : public QObject
{
    Q_OBJECT

public:
    // What a scan counted as, as listed and stored.
    static inline const QString &Counted = scanlookup::Counted;
    static inline const QString &OutOfScope = scanlookup::OutOfScope;
    static inline const QString &Unknown = scanlookup::Unknown;
    static inline const QString &Disposed = scanlookup::Disposed;
    static inline const QString &Deleted = scanlookup::Deleted;

    ScanCounter(ClientDataSet *scans, StockTakeLines *lines, QObject *parent = nullptr);

    ClientDataSet *dataSet() const { return m_scans; }
    void load(const QString &key);
    void clear();
    bool isEmpty() const;
    int count() const;
    stocktakesql::Scan scan(int row) const;

    // Looks the code up and counts it; returns the sentence to show.
    QString enter(const QString &code, const QString &date);

private:
    bool alreadyScanned(const QString &code, const QString &assetKey) const;
    void list(const stocktakesql::Scan &scan, const QString &date);

    ClientDataSet *m_scans;
    StockTakeLines *m_lines;
};
