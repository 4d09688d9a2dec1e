#pragma once

#include <QtGlobal>

// Takes a query's rows cell by cell as the reply is decoded, so a large
// result goes straight into its final form without a QVariant per cell.
class RowReceiver
{
public:
    virtual ~RowReceiver() = default;
    // How many rows the reply announces; a hint, not a promise.
    virtual void reserveRows(qsizetype count) { Q_UNUSED(count); }
    virtual void beginRow() = 0;
    virtual void null() = 0;
    virtual void integer(qint64 value) = 0;
    virtual void real(double value) = 0;
    virtual void boolean(bool value) = 0;
    virtual void text(const char *utf8, qsizetype size) = 0;
    virtual void bytes(const char *data, qsizetype size) = 0;
    virtual void endRow() = 0;
};
