#pragma once

#include <QJsonObject>
#include <QString>

#include "audittrail.h"

// The trails of deleted account sets, by their length and last link, kept
// in the server's data folder (data/audit-ended-<N>.jsonl, one line per
// deletion): the chain a set number starts again with names the one its
// deletion ended, so deleting a set cannot quietly erase its history.
class EndedChains
{
public:
    explicit EndedChains(const QString &dataFolder);

    // Records that set `number`'s chain ended with `check`; returns why it
    // could not, empty when written.
    QString record(int number, const storage::AuditCheck &check, const QString &user) const;
    // The last deletion of set `number`, empty when it was never deleted.
    QJsonObject last(int number) const;

private:
    QString fileOf(int number) const;

    QString m_folder;
};
