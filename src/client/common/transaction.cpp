#include "transaction.h"

#include "lifecycle.h"
#include "prompt.h"
#include "remoteerror.h"
#include "tfrmdatamodule.h"

namespace {

void sting(const char *command)
{
    dataModule().SocketConnection1.call(QStringLiteral("Sting"), {QString::fromLatin1(command)});
}

} // namespace

Transaction::Transaction()
{
    sting("BeginTrans");
    m_open = true;
    ++s_active;
}

Transaction::Transaction(Begun)
{
    m_open = true;
    ++s_active;
}

std::unique_ptr<Transaction> Transaction::alone()
{
    // The server checks "used elsewhere" and takes the set in the same step.
    if (!dataModule().SocketConnection1.call(QStringLiteral("BeginTransAlone"), {}).toBool())
        return nullptr;
    return std::unique_ptr<Transaction>(new Transaction(Begun{}));
}

Transaction::~Transaction()
{
    if (!m_open)
        return;
    --s_active;
    try {
        sting("RollbackTrans");
    } catch (const RemoteError &) {
        // A lost connection rolls back on the server by itself.
    }
}

void Transaction::commit()
{
    sting("CommitTrans");
    m_open = false;
    --s_active;
}

bool writeInTransaction(QWidget *parent, const std::function<void()> &write, const QString &failure)
{
    try {
        Transaction transaction;
        write();
        transaction.commit();
        return true;
    } catch (const ConnectionLost &) {
        throw;
    } catch (const lifecycle::StaleState &stale) {
        // Another workstation got there first: say so, not just "failed".
        inform(parent, QString::fromStdString(stale.what()));
    } catch (const std::exception &) {
        inform(parent, failure);
    }
    return false;
}
