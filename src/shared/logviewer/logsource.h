#pragma once

#include <QString>

#include "resultset.h"

// Where an operation-log viewer reads and deletes rows: the client's log
// provider, or the server console's own connection to the log file.
// Failures throw (std::runtime_error or a subclass).
class LogSource
{
public:
    virtual ~LogSource() = default;
    virtual ResultSet query(const QString &sql) = 0;
    virtual qint64 execute(const QString &sql) = 0;
};
