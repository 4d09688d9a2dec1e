#pragma once

#include <QDate>
#include <QString>

// The conditions of one log query: a day range (both days included) and
// four texts that must be part of user, computer, event and subsystem.
struct LogQuery
{
    QDate from;
    QDate to;
    QString person;
    QString computer;
    QString event;
    QString subsystem;

    // Newest first.
    QString select() const;
    // Exactly the rows a select gave that had `lastNo` as its highest NO:
    // rows written since have higher numbers and stay.
    QString deleteUpTo(qint64 lastNo) const;

private:
    QString conditions() const;
};
