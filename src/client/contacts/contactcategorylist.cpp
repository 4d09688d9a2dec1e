#include "contactcategorylist.h"

#include "remoteerror.h"
#include "sqlroutines.h"

namespace {

const QString CodeField = QStringLiteral("DNLBCODE");
const QString NameField = QStringLiteral("DNLBMC");

} // namespace

ContactCategoryList::ContactCategoryList(RemoteClient *connection, const QString &provider, QObject *parent)
    : QObject(parent), m_dataSet(connection, provider), m_command(connection, provider)
{
}

void ContactCategoryList::open()
{
    OpenSql(m_dataSet, QStringLiteral("select * from DNLB order by DNLBCODE"));
    m_originalNames.clear();
    for (int row = 0; row < m_dataSet.recordCount(); ++row)
        m_originalNames.append(nameAt(row));
}

QString ContactCategoryList::nameAt(int row) const
{
    return m_dataSet.valueAt(row, m_dataSet.fieldIndex(NameField)).toString();
}

QString ContactCategoryList::codeAt(int row) const
{
    return m_dataSet.valueAt(row, m_dataSet.fieldIndex(CodeField)).toString();
}

bool ContactCategoryList::isNamedNewRow(int row) const
{
    return row >= m_originalNames.size() && !nameAt(row).trimmed().isEmpty();
}

void ContactCategoryList::appendRow()
{
    const int last = m_dataSet.recordCount() - 1;
    if (last >= m_originalNames.size() && !isNamedNewRow(last))
        return;
    m_dataSet.append();
}

bool ContactCategoryList::hasPendingEdits() const
{
    for (int row = 0; row < m_dataSet.recordCount(); ++row) {
        if (row < m_originalNames.size() ? nameAt(row) != m_originalNames[row] : isNamedNewRow(row))
            return true;
    }
    return false;
}

QStringList ContactCategoryList::applyUpdates()
{
    if (!hasPendingEdits())
        return {};
    const int current = m_dataSet.currentRow();
    const bool stayOnNew = current >= m_originalNames.size();
    const QString stayCode = currentCode();
    const QString stayName = currentName();

    QStringList statements;
    for (int row = 0; row < m_dataSet.recordCount(); ++row) {
        const QString name = nameAt(row);
        if (row >= m_originalNames.size()) {
            // A row added but never named is dropped, as if never entered.
            if (isNamedNewRow(row))
                statements.append(QStringLiteral("insert into DNLB(DNLBMC)values('") + sqlEscape(name)
                                  + QStringLiteral("')"));
        } else if (name != m_originalNames[row]) {
            statements.append(QStringLiteral("update DNLB set DNLBMC = '") + sqlEscape(name)
                              + QStringLiteral("' where DNLBCODE = ") + codeAt(row) + u' ');
        }
    }
    QStringList errors;
    for (const QString &sql : std::as_const(statements)) {
        try {
            ExecSql(m_command, sql);
        } catch (const ConnectionLost &) {
            throw;
        } catch (const RemoteError &error) {
            errors.append(error.message());
        }
    }

    open();
    if (stayOnNew) {
        // A new row's code is known only now: the newest row of its name.
        for (int row = m_dataSet.recordCount() - 1; row >= 0; --row) {
            if (nameAt(row) == stayName) {
                m_dataSet.setCurrentRow(row);
                break;
            }
        }
    } else {
        locateCode(stayCode);
    }
    return errors;
}

QString ContactCategoryList::currentCode() const
{
    return m_dataSet.text(CodeField);
}

QString ContactCategoryList::currentName() const
{
    return m_dataSet.text(NameField);
}

bool ContactCategoryList::locateCode(const QString &code)
{
    if (code.isEmpty())
        return false;
    for (int row = 0; row < m_dataSet.recordCount(); ++row) {
        if (codeAt(row) == code) {
            m_dataSet.setCurrentRow(row);
            return true;
        }
    }
    return false;
}
