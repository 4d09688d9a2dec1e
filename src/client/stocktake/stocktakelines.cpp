/*
 * Keeps the stock-take's lines in a ClientDataSet with a Num (盈亏) column computed as actual minus
 * book, added when the query lacks it. Whole loads (load, build, zeroActuals) go through a
 * ResultSet that withDifferences fills before one load into the dataset. Single edits reach
 * updateDifference through the dataset's valueChanged signal. Scanning finds a line with rowOf by
 * a case-blind group key and bumps it with addToActual.
 */
#include "stocktakelines.h"

#include "clientdataset.h"
#include "sqlroutines.h"
#include "tfrmdatamodule.h"

namespace {

const QString Actual = QStringLiteral("I_SJ_NUM");
const QString Book = QStringLiteral("I_ZM_NUM");
const QString Num = QStringLiteral("Num");

// The group a line or an asset belongs to.
QString groupKey(const QString &top, const QString &second, const QString &third, const QString &department)
{
    // Text columns compare without case, as the database groups them.
    return QStringList{top, second, third, department}.join(QChar(0x1f)).toCaseFolded();
}

} // namespace

StockTakeLines::StockTakeLines(ClientDataSet *lines, QObject *parent)
    : QObject(parent), m_lines(lines)
{
    // Every value change goes to updateDifference, which keeps that row's Num in step when actual
    // or book changes.
    connect(m_lines, &ClientDataSet::valueChanged, this, &StockTakeLines::updateDifference);
}

void StockTakeLines::load(const QString &key)
{
    OpenSql(*m_lines, key.isEmpty() ? QStringLiteral("select * from T_ZC_PD_DATA where N_PD_DATA_ID IS NULL")
                                    : stocktakesql::linesSql(key));
    // The rows pass through a ResultSet so Num can be filled in every row before a single load.
    ResultSet lines = m_lines->toResultSet();
    withDifferences(lines);
    m_lines->load(lines);
}

void StockTakeLines::build(const stocktakesql::Scope &scope, const QString &date)
{
    // Opens the lines table for its columns, with no stored line rows, before appending one row
    // per counted group.
    OpenSql(*m_lines, QStringLiteral("select * from T_ZC_PD_DATA where N_PD_DATA_ID IS NULL"));
    ResultSet lines = m_lines->toResultSet();
    withDifferences(lines);
    const auto column = [&lines](const QString &name) {
        for (qsizetype i = 0; i < lines.columns.size(); ++i) {
            if (lines.columns[i].name.compare(name, Qt::CaseInsensitive) == 0)
                return int(i);
        }
        return -1;
    };
    // Pairs of (line column index, asset column name) copied from each group-count row.
    const QList<QPair<int, QString>> copied = {{column(QStringLiteral("N_TYPE_ID")), QStringLiteral("N_LB_ID")},
                                               {column(QStringLiteral("N_TYPE_ID2")), QStringLiteral("N_ZL_ID")},
                                               {column(QStringLiteral("N_TYPE_ID3")), QStringLiteral("N_XL_ID")},
                                               {column(QStringLiteral("N_BUMEN")), QStringLiteral("N_BUMEN")}};
    const int book = column(Book), actual = column(Actual), num = column(Num), day = column(QStringLiteral("D_PD_DATE"));
    ClientDataSet &counts = dataModule().ADOQryComm;
    OpenSql(counts, stocktakesql::groupCountSql(scope));
    // All rows at once: one reset of the grid instead of one per value.
    for (counts.first(); !counts.eof(); counts.next()) {
        // Cells not set below stay null.
        QVariantList row(lines.columns.size());
        for (const auto &[to, from] : copied)
            row[to] = counts.value(from);
        const qint64 count = counts.integer(QStringLiteral("num"));
        row[book] = count;
        // Actual starts equal to book, so every difference starts at 0 and hasCounts stays false
        // until a count or remark changes.
        row[actual] = count;
        row[num] = qint64(0);
        row[day] = date;
        lines.rows.append(row);
    }
    m_lines->load(lines);
}

void StockTakeLines::withDifferences(ResultSet &lines)
{
    int num = -1, book = -1, actual = -1;
    for (qsizetype i = 0; i < lines.columns.size(); ++i) {
        const QString &name = lines.columns[i].name;
        if (name.compare(Num, Qt::CaseInsensitive) == 0)
            num = int(i);
        else if (name.compare(Book, Qt::CaseInsensitive) == 0)
            book = int(i);
        else if (name.compare(Actual, Qt::CaseInsensitive) == 0)
            actual = int(i);
    }
    // A query without Num gets it as a last integer column, with a null cell added to every row so
    // indices stay aligned.
    if (num < 0) {
        num = int(lines.columns.size());
        lines.columns.append({Num, QStringLiteral("integer")});
        for (QVariantList &row : lines.rows)
            row.append(QVariant());
    }
    // A missing actual or book column counts as null, i.e. 0; for example actual 5 and book 7 give
    // -2.
    for (QVariantList &row : lines.rows)
        row[num] = stocktakesql::difference(actual >= 0 ? row[actual] : QVariant(), book >= 0 ? row[book] : QVariant());
}

int StockTakeLines::count() const
{
    return m_lines->recordCount();
}

stocktakesql::Line StockTakeLines::line(int row) const
{
    const auto at = [this, row](const QString &field) { return m_lines->valueAt(row, m_lines->fieldIndex(field)); };
    return {at(QStringLiteral("N_TYPE_ID")).toString(), at(QStringLiteral("N_TYPE_ID2")).toString(),
            at(QStringLiteral("N_TYPE_ID3")).toString(), at(QStringLiteral("N_BUMEN")).toString(),
            at(Book), at(Actual), at(QStringLiteral("N_PD_REMARK")).toString()};
}

int StockTakeLines::rowOf(const QString &top, const QString &second, const QString &third,
                          const QString &department) const
{
    const QString wanted = groupKey(top, second, third, department);
    // The first matching line wins; keys are case-folded, so groups "A" and "a" match.
    for (int row = 0; row < count(); ++row) {
        const stocktakesql::Line l = line(row);
        if (groupKey(l.top, l.second, l.third, l.department) == wanted)
            return row;
    }
    return -1;
}

void StockTakeLines::setActual(int row, const QVariant &actual)
{
    // setValue acts on the current row, so the row is made current first; the change then reaches
    // updateDifference.
    m_lines->setCurrentRow(row);
    m_lines->setValue(Actual, actual);
}

void StockTakeLines::addToActual(int row, int amount)
{
    const QVariant actual = m_lines->valueAt(row, m_lines->fieldIndex(Actual));
    // An uncounted (null) actual counts as 0, so the first scan into it gives 1.
    setActual(row, (actual.isNull() ? 0 : actual.toLongLong()) + amount);
}

bool StockTakeLines::hasCounts() const
{
    for (int row = 0; row < count(); ++row) {
        const stocktakesql::Line counted = line(row);
        // Counts are compared as doubles, so a null actual against a book of 0 reads as unchanged.
        if (counted.actual.toDouble() != counted.book.toDouble() || !counted.remark.trimmed().isEmpty())
            return true;
    }
    return false;
}

void StockTakeLines::zeroActuals()
{
    // Rebuilt and loaded whole, with Num becoming minus the book count in each row.
    ResultSet lines = m_lines->toResultSet();
    const int actual = m_lines->fieldIndex(Actual);
    for (QVariantList &row : lines.rows)
        row[actual] = qint64(0);
    withDifferences(lines);
    m_lines->load(lines);
}

void StockTakeLines::updateDifference(int row, int column)
{
    // m_updating stops the reentry caused by writing Num, which itself emits valueChanged; a
    // negative row means no row.
    if (m_updating || row < 0)
        return;
    const QString field = m_lines->columns().value(column).name;
    // Only actual and book edits change the difference.
    if (field.compare(Actual, Qt::CaseInsensitive) != 0 && field.compare(Book, Qt::CaseInsensitive) != 0)
        return;
    const stocktakesql::Line l = line(row);
    m_updating = true;
    // The current row is restored so the user's position is kept after Num is written.
    const int current = m_lines->currentRow();
    m_lines->setCurrentRow(row);
    m_lines->setValue(Num, stocktakesql::difference(l.actual, l.book));
    m_lines->setCurrentRow(current);
    m_updating = false;
}

