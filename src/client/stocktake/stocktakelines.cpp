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
    connect(m_lines, &ClientDataSet::valueChanged, this, &StockTakeLines::updateDifference);
}

void StockTakeLines::load(const QString &key)
{
    OpenSql(*m_lines, key.isEmpty() ? QStringLiteral("select * from T_ZC_PD_DATA where N_PD_DATA_ID IS NULL")
                                    : stocktakesql::linesSql(key));
    refreshDifferences();
}

void StockTakeLines::build(const stocktakesql::Scope &scope, const QString &date)
{
    load(QString());
    ClientDataSet &counts = dataModule().ADOQryComm;
    OpenSql(counts, stocktakesql::groupCountSql(scope));
    m_updating = true;
    for (counts.first(); !counts.eof(); counts.next()) {
        m_lines->append();
        m_lines->setValue(QStringLiteral("N_TYPE_ID"), counts.value(QStringLiteral("N_LB_ID")));
        m_lines->setValue(QStringLiteral("N_TYPE_ID2"), counts.value(QStringLiteral("N_ZL_ID")));
        m_lines->setValue(QStringLiteral("N_TYPE_ID3"), counts.value(QStringLiteral("N_XL_ID")));
        m_lines->setValue(QStringLiteral("N_BUMEN"), counts.value(QStringLiteral("N_BUMEN")));
        const qint64 book = counts.integer(QStringLiteral("num"));
        m_lines->setValue(Book, book);
        m_lines->setValue(Actual, book);
        m_lines->setValue(Num, qint64(0));
        m_lines->setValue(QStringLiteral("D_PD_DATE"), date);
    }
    m_updating = false;
    m_lines->first();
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
    for (int row = 0; row < count(); ++row) {
        const stocktakesql::Line l = line(row);
        if (groupKey(l.top, l.second, l.third, l.department) == wanted)
            return row;
    }
    return -1;
}

void StockTakeLines::setActual(int row, const QVariant &actual)
{
    m_lines->setCurrentRow(row);
    m_lines->setValue(Actual, actual);
}

void StockTakeLines::addToActual(int row, int amount)
{
    const QVariant actual = m_lines->valueAt(row, m_lines->fieldIndex(Actual));
    setActual(row, (actual.isNull() ? 0 : actual.toLongLong()) + amount);
}

void StockTakeLines::zeroActuals()
{
    for (int row = 0; row < count(); ++row)
        setActual(row, qint64(0));
}

void StockTakeLines::updateDifference(int row, int column)
{
    if (m_updating || row < 0)
        return;
    const QString field = m_lines->columns().value(column).name;
    if (field.compare(Actual, Qt::CaseInsensitive) != 0 && field.compare(Book, Qt::CaseInsensitive) != 0)
        return;
    const stocktakesql::Line l = line(row);
    m_updating = true;
    const int current = m_lines->currentRow();
    m_lines->setCurrentRow(row);
    m_lines->setValue(Num, stocktakesql::difference(l.actual, l.book));
    m_lines->setCurrentRow(current);
    m_updating = false;
}

void StockTakeLines::refreshDifferences()
{
    for (int row = 0; row < count(); ++row)
        updateDifference(row, m_lines->fieldIndex(Actual));
    m_lines->first();
}
