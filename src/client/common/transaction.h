#pragma once

#include <functional>
#include <memory>

class QString;
class QWidget;

// A server transaction on the current account set ("BeginTrans"), rolled
// back when it goes out of scope without commit(), so no path can leave a
// transaction open.
class Transaction
{
public:
    Transaction();
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

    void commit();
    // True while a transaction of this client is open.
    static bool isActive() { return s_active > 0; }
    // A transaction in which this client is the account set's only user:
    // nobody else opens the set until it ends. Null while another
    // connection uses the set.
    static std::unique_ptr<Transaction> alone();

private:
    struct Begun
    {
    };
    explicit Transaction(Begun);

    bool m_open = false;
    static inline int s_active = 0;
};

// Runs `write` inside one Transaction. On failure the user is told why (a
// stale state's own message, otherwise `failure`) and false comes back; a
// lost connection goes on to the caller.
bool writeInTransaction(QWidget *parent, const std::function<void()> &write, const QString &failure);
