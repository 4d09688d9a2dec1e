/*
 * Holds the chart of accounts in a map sorted by code and works out the hierarchy from code length
 * alone. A top account has TopLength digits, and each level below adds DetailDigits more. It
 * checks whether a code may be added or posted to. It also builds the SQL to list, insert, rename,
 * delete and count uses of accounts. Rename and delete match on I_VERSION, so they reach the row
 * only as it was loaded.
 */
#include "accountchart.h"

#include "clientdataset.h"
#include "lifecycle.h"
#include "sqlroutines.h"
#include "sqltext.h"

namespace {

bool allDigits(const QString &text)
{
    for (const QChar c : text) {
        if (c < u'0' || c > u'9')
            return false;
    }
    // Empty text is not all digits.
    return !text.isEmpty();
}

} // namespace

void AccountChart::load(ClientDataSet &comm)
{
    OpenSql(comm, listSql());
    QList<Account> accounts;
    for (int row = 0; row < comm.recordCount(); ++row) {
        // Reads the columns by position, in listSql's order: code, name, version.
        accounts.append({comm.valueAt(row, 0).toString(), comm.valueAt(row, 1).toString(),
                         comm.valueAt(row, 2).toLongLong()});
    }
    setAccounts(accounts);
}

void AccountChart::setAccounts(const QList<Account> &accounts)
{
    m_accounts.clear();
    // If a code appears twice, the later row replaces the earlier one.
    for (const Account &account : accounts)
        m_accounts.insert(account.code, account);
}

QString AccountChart::parentCode(const QString &code)
{
    // 660201 gives 6602, and 6602 gives an empty code.
    return code.size() > TopLength ? code.left(code.size() - DetailDigits) : QString();
}

QString AccountChart::fullName(const QString &code) const
{
    QStringList names;
    // A missing ancestor is skipped, so the name joins only the levels that exist.
    for (QString at = code; !at.isEmpty(); at = parentCode(at)) {
        if (m_accounts.contains(at))
            names.prepend(m_accounts.value(at).name);
    }
    return names.join(u'-');
}

bool AccountChart::hasDetails(const QString &code) const
{
    // Codes sort their details right after them.
    auto next = m_accounts.upperBound(code);
    // For 6602 with keys 6602, 660201 and 6603, the next key is 660201, which starts with 6602, so
    // the account has details. Without 660201 the next key is 6603, so it has none.
    return next != m_accounts.cend() && next.key().startsWith(code);
}

QString AccountChart::topAccountText(const QString &code) const
{
    const QString top = code.left(TopLength);
    // A top account missing from the map gives its code and a space.
    return top + u' ' + m_accounts.value(top).name;
}

QString AccountChart::detailText(const QString &code) const
{
    if (code.size() <= TopLength)
        return {};
    QStringList names;
    // Only the levels below the top are named. A missing level adds an empty name, unlike
    // fullName, which leaves it out.
    for (QString at = code; at.size() > TopLength; at = parentCode(at))
        names.prepend(m_accounts.value(at).name);
    return code + u' ' + names.join(u'-');
}

QString AccountChart::refusalOfNew(const QString &code) const
{
    // 660201 passes: it is all digits, its length is 6 ≥ 4, and (6−4) % 2 = 0. 66021 fails,
    // because 1 % 2 ≠ 0.
    if (!allDigits(code) || code.size() < TopLength || (code.size() - TopLength) % DetailDigits != 0)
        return QStringLiteral("科目编码应为4位数字，明细科目在上级科目编码后加2位数字！");
    if (m_accounts.contains(code))
        return QStringLiteral("科目编码%1已存在！").arg(code);
    const QString parent = parentCode(code);
    // A top account has an empty parent and needs none.
    if (!parent.isEmpty() && !m_accounts.contains(parent))
        return QStringLiteral("上级科目%1不存在，请先增加上级科目！").arg(parent);
    return {};
}

QString AccountChart::refusalToPost(const QString &code) const
{
    if (!m_accounts.contains(code))
        return QStringLiteral("科目%1不存在").arg(code);
    // A voucher line may only go to an account with no details.
    if (hasDetails(code))
        return QStringLiteral("科目%1 %2有明细科目，应设置为末级科目").arg(code, fullName(code));
    return {};
}

QString AccountChart::listSql()
{
    return QStringLiteral("select N_KM_CODE, N_KM_NAME, I_VERSION from T_ZC_KM order by N_KM_CODE");
}

QString AccountChart::insertSql(const QString &code, const QString &name)
{
    return QStringLiteral("insert into T_ZC_KM (N_KM_CODE, N_KM_NAME) values (") + sqlQuoted(code) + u','
           + sqlQuoted(name) + u')';
}

QString AccountChart::renameSql(const Account &loaded, const QString &name)
{
    // The version condition matches nothing once the row has changed since it was loaded.
    return QStringLiteral("update T_ZC_KM set N_KM_NAME = ") + sqlQuoted(name) + QStringLiteral(", ")
           + lifecycle::versionStep() + QStringLiteral(" where N_KM_CODE = ") + sqlQuoted(loaded.code)
           + QStringLiteral(" and I_VERSION = ") + QString::number(loaded.version);
}

QString AccountChart::deleteSql(const Account &loaded)
{
    return QStringLiteral("delete from T_ZC_KM where N_KM_CODE = ") + sqlQuoted(loaded.code)
           + QStringLiteral(" and I_VERSION = ") + QString::number(loaded.version);
}

QString AccountChart::usesSql(const QString &code)
{
    // An account counts as used when either account column of a mapping names it.
    return QStringLiteral("select count(*) from T_ZC_KM_DZ where N_KM_CODE = ") + sqlQuoted(code)
           + QStringLiteral(" or N_KM_CODE2 = ") + sqlQuoted(code);
}
