#include "operationlog.h"

#include "datetext.h"
#include "loginvalues.h"
#include "remoteerror.h"
#include "sqlroutines.h"
#include "tfrmdatamodule.h"

void WriteLog(const QString &module, const QString &remark, const QString &action)
{
    try {
        const LoginValues &login = loginValues();
        const QString sql = QStringLiteral("insert into LogFile(Time_CZ, Table_CZ, Person, Ting, Computer, Remark)values('")
                            + sqlEscape(ServerTimeText()) + QStringLiteral("','") + sqlEscape(module)
                            + QStringLiteral("','") + sqlEscape(login.CurUserName) + QStringLiteral("','")
                            + sqlEscape(action) + QStringLiteral("','") + sqlEscape(login.LocalComputer)
                            + QStringLiteral("','") + sqlEscape(remark) + QStringLiteral("')");
        ExecSql(dataModule().ClientDataSetLogFile, sql);
    } catch (const std::exception &) {
    }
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
