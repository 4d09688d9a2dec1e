#pragma once

#include <QHash>
#include <QObject>

#include "resultset.h"
#include "stocktakesql.h"

class ClientDataSet;

// The lines of the shown stock-take in their own dataset: built from the
// register's book counts, edited by hand or by scanning, with 盈亏 (`Num`)
// kept up to date for every line.
class StockTakeLines : public QObject
{
    Q_OBJECT

public:
    explicit StockTakeLines(ClientDataSet *lines, QObject *parent = nullptr);

    ClientDataSet *dataSet() const { return m_lines; }

    // The stored lines of a stock-take, or none for an empty key.
    void load(const QString &key);
    // One line per type path and department in scope; actual = book.
    void build(const stocktakesql::Scope &scope, const QString &date);

    int count() const;
    stocktakesql::Line line(int row) const;
    // The line of a group, or -1.
    int rowOf(const QString &top, const QString &second, const QString &third, const QString &department) const;
    void setActual(int row, const QVariant &actual);
    void addToActual(int row, int amount);
    // Every actual count to 0 (counting starts from nothing).
    void zeroActuals();
    // Some line holds what a user counted or wrote: an actual count other
    // than the book count, or a remark.
    bool hasCounts() const;

private:
    void updateDifference(int row, int column);
    // Adds or refreshes the Num column of every row.
    static void withDifferences(ResultSet &lines);

    ClientDataSet *m_lines;
    bool m_updating = false;
};
