#pragma once

#include <QList>
#include <QtGlobal>

#include "resultset.h"

namespace storage {

// Receives a query's rows as the engine steps through them, so a large result
// can be streamed without an intermediate copy. Column types are only known
// for certain after the rows (an expression takes the kind of its first
// non-null value), so columns() comes last.
class RowSink
{
public:
    virtual ~RowSink() = default;
    virtual void beginRow(int columnCount) = 0;
    virtual void null() = 0;
    virtual void integer(qint64 value) = 0;
    virtual void real(double value) = 0;
    virtual void boolean(bool value) = 0;
    virtual void text(const char *utf8, qsizetype size) = 0;
    virtual void bytes(const char *data, qsizetype size) = 0;
    virtual void endRow() = 0;
    virtual void columns(const QList<Column> &columns) = 0;
};

// Collects a whole result in memory; for the server's own small queries.
class ResultCollector : public RowSink
{
public:
    ResultSet result;

    void beginRow(int columnCount) override;
    void null() override { m_row.append(QVariant()); }
    void integer(qint64 value) override { m_row.append(value); }
    void real(double value) override { m_row.append(value); }
    void boolean(bool value) override { m_row.append(value); }
    void text(const char *utf8, qsizetype size) override;
    void bytes(const char *data, qsizetype size) override;
    void endRow() override { result.rows.append(std::move(m_row)); }
    void columns(const QList<Column> &columns) override { result.columns = columns; }

private:
    QVariantList m_row;
};

} // namespace storage
