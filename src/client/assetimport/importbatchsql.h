#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

class ClientDataSet;

// Statements over many rows at once: an import writes thousands of rows in
// a few round trips instead of one statement per row.
namespace importbatchsql {

// Rows per multi-row insert and keys per "in (...)" list.
inline constexpr int ChunkRows = 250;

// "insert into table(columns) values (...), (...)" for each chunk of rows;
// every value is a ready SQL literal. `done` hears the rows written.
void insertRows(ClientDataSet &query, const QString &table, const QStringList &columns,
                const QList<QStringList> &literalRows, const std::function<void(int)> &done = {});

// Runs `statement` with "('k1','k2',...)" in place of %1 for each chunk of keys.
void forKeyChunks(ClientDataSet &query, const QString &statement, const QStringList &keys);

// Opens `select` with the key list in place of %1 chunk by chunk and hands
// every row (column name -> value) to `row`.
void selectByKeys(ClientDataSet &query, const QString &select, const QStringList &keys,
                  const std::function<void(const QVariantMap &)> &row);

// A stored value as a literal: NULL, a number, or quoted text (dates as yyyy-MM-dd).
QString literal(const QVariant &value);

} // namespace importbatchsql
