#pragma once

#include <QTime>

// When the server copies every database on its own, and how many copies it
// keeps.
struct BackupSchedule
{
    // Time of day of the copies; invalid: no scheduled copies.
    QTime time = QTime(2, 0);
    // The newest copies of this many days are kept...
    int daily = 7;
    // ...and before them the last copy of this many weeks.
    int weekly = 4;
};
