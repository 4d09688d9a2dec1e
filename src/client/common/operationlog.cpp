#include "operationlog.h"

#include "datetext.h"
#include "remoteerror.h"
#include "tfrmdatamodule.h"
#include "transaction.h"

void WriteLog(const QString &module, const QString &remark, const QString &action)
{
    // Inside a Transaction the row is that transaction's: written with its
    // commit, and refused when the transaction is gone.
    dataModule().SocketConnection1.call(QStringLiteral("WriteLog"), {module, action, remark, Transaction::isActive()});
}

QString ServerTimeText()
{
    return dataModule().SocketConnection1.call(QStringLiteral("GetTime")).toString();
}

QString ServerDate(const QString &kind)
{
    const QString text = ServerTimeText();
    const QDateTime moment = datetext::parse(text);
    if (!moment.isValid())
        throw RemoteError(QStringLiteral("服务器时间无法识别: %1").arg(text));
    if (kind == u"Date")
        return datetext::date(moment.date());
    if (kind == u"DateTime")
        return datetext::dateTime(moment);
    return {};
}
