/*
 * Holds the contact categories for an editable grid and tracks edits against the names as they
 * were read. open() reads DNLB ordered by code and snapshots each row's name; rows beyond that
 * snapshot count as new. applyUpdates() turns changed names into guarded updates and named new
 * rows into inserts, and runs them through the separate command dataset. It then reopens the list
 * and moves back to the same category. Until open() runs, the snapshot is empty and every row
 * counts as new.
 */
#include "contactcategorylist.h"

#include "lifecycle.h"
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
    // A row is new only if it lies beyond the snapshot; a name made only of spaces counts as no
    // name.
    return row >= m_originalNames.size() && !nameAt(row).trimmed().isEmpty();
}

void ContactCategoryList::appendRow()
{
    const int last = m_dataSet.recordCount() - 1;
    // Only one unnamed new row at a time: with 5 rows read and a blank 6th row, another call adds
    // nothing.
    if (last >= m_originalNames.size() && !isNamedNewRow(last))
        return;
    m_dataSet.append();
}

bool ContactCategoryList::hasPendingEdits() const
{
    for (int row = 0; row < m_dataSet.recordCount(); ++row) {
        // Stored rows compare their name with the snapshot; new rows count only once they have a
        // name.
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
    // The position is captured before open() replaces the data. A new row has no code yet, so its
    // name is kept to find it again.
    const bool stayOnNew = current >= m_originalNames.size();
    const QString stayCode = currentCode();
    const QString stayName = currentName();

    // A rename names the name it replaces, so one typed over another
    // workstation's rename changes nothing and says so.
    QList<QPair<QString, bool>> statements; // statement, renames a stored row
    for (int row = 0; row < m_dataSet.recordCount(); ++row) {
        const QString name = nameAt(row);
        if (row >= m_originalNames.size()) {
            // A row added but never named is dropped, as if never entered.
            if (isNamedNewRow(row))
                statements.append({QStringLiteral("insert into DNLB(DNLBMC)values('") + sqlEscape(name)
                                       + QStringLiteral("')"),
                                   false});
        } else if (name != m_originalNames[row]) {
            const QString &old = m_originalNames[row];
            statements.append({QStringLiteral("update DNLB set DNLBMC = '") + sqlEscape(name) + QStringLiteral("', ")
                                   + lifecycle::versionStep() + QStringLiteral(" where DNLBCODE = ") + codeAt(row)
                                   + (old.isEmpty() ? QStringLiteral(" and (DNLBMC is null or DNLBMC = '')")
                                                    : QStringLiteral(" and DNLBMC = '") + sqlEscape(old) + u'\''),
                               true});
        }
    }
    QStringList errors;
    for (const auto &[sql, renames] : std::as_const(statements)) {
        try {
            // A rename that changes anything other than exactly one row means the stored name
            // changed since it was read. That message is reported once, however many renames miss;
            // insert counts are not checked.
            if (ExecSql(m_command, sql) != 1 && renames && !errors.contains(lifecycle::RecordChangedMessage))
                errors.append(lifecycle::RecordChangedMessage);
        } catch (const ConnectionLost &) {
            // A lost connection ends the whole apply. Other server errors are collected, and the
            // remaining statements still run.
            throw;
        } catch (const RemoteError &error) {
            errors.append(error.message());
        }
    }

    // Reopening also resets the snapshot, so afterwards the grid shows what the server holds,
    // whether or not each statement succeeded.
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
    // An empty code, such as a new row's, matches nothing and leaves the current row unchanged.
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
