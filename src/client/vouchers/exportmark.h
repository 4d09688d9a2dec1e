#pragma once

#include <QString>

class ClientDataSet;

// A month whose vouchers were marked 已导出 (T_ZC_PZ_DC): the fingerprint
// of their lines then, so the screen can say when the month's documents
// or run changed since.
struct ExportMark
{
    QString period;
    QString hash;
    qint64 count = 0;
    QString date;
    QString user;
    qint64 version = -1; // -1: not marked

    bool isMarked() const { return version >= 0; }

    static ExportMark read(ClientDataSet &comm, const QString &period);
    // Marks the month with the vouchers shown, over the mark as read
    // (`loaded`); another workstation's mark meanwhile refuses it.
    static void mark(ClientDataSet &comm, const ExportMark &loaded, const QString &period, const QString &hash,
                     qint64 count, long long totalCents, const QString &date, const QString &user);
    static void unmark(ClientDataSet &comm, const ExportMark &loaded);
};
