#pragma once

#include <QList>
#include <QMap>
#include <QString>

class ClientDataSet;

// The chart of accounts vouchers post to (T_ZC_KM). A top account has four
// digits; a detail account's code is its parent's and two digits more
// (660201 折旧费 under 6602 管理费用). Vouchers post to accounts without details.
class AccountChart
{
public:
    struct Account
    {
        QString code;
        QString name;
        qint64 version = 0;
    };

    static constexpr int TopLength = 4;
    static constexpr int DetailDigits = 2;

    void load(ClientDataSet &comm);
    void setAccounts(const QList<Account> &accounts);

    QList<Account> accounts() const { return m_accounts.values(); } // by code
    bool contains(const QString &code) const { return m_accounts.contains(code); }
    Account account(const QString &code) const { return m_accounts.value(code); }
    // Its parents' names first: "管理费用-折旧费".
    QString fullName(const QString &code) const;
    // Empty for a top account.
    static QString parentCode(const QString &code);
    bool hasDetails(const QString &code) const;
    // "6602 管理费用" of the top account and the rest of the full name.
    QString topAccountText(const QString &code) const;
    QString detailText(const QString &code) const;

    // Why `code` cannot be a new account; empty when it can.
    QString refusalOfNew(const QString &code) const;
    // Why vouchers cannot post to `code`; empty when they can.
    QString refusalToPost(const QString &code) const;

    static QString listSql();
    static QString insertSql(const QString &code, const QString &name);
    // Changes the one row as loaded.
    static QString renameSql(const Account &loaded, const QString &name);
    static QString deleteSql(const Account &loaded);
    // Mappings naming the account: a used account is not deleted.
    static QString usesSql(const QString &code);

private:
    QMap<QString, Account> m_accounts;
};
