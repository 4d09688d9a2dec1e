/*
 * Only for users with the backup right, asks the server for the text of its last automatic-backup
 * failure and shows it when it is not empty. A lost connection is passed on; any other remote
 * error means nothing is shown.
 */
#include "backupfailurenotice.h"

#include "prompt.h"
#include "remoteerror.h"
#include "rights.h"
#include "tfrmdatamodule.h"

namespace {
constexpr int BackupRight = 45; // 数据备份
}

void tellBackupFailure(QWidget *parent)
{
    if (!hasRight(BackupRight))
        return;
    QString failure;
    try {
        failure = dataModule().SocketConnection1.call(QStringLiteral("AutoBackupFailure")).toString();
    } catch (const ConnectionLost &) {
        throw;
    } catch (const RemoteError &) {
        // An older server makes no automatic copies.
        return;
    }
    if (!failure.isEmpty())
        inform(parent, QStringLiteral("服务器的自动备份失败了，请尽快检查服务器并手工备份数据：\n") + failure);
}
