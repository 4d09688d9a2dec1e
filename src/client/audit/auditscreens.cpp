#include "auditscreens.h"

#include <memory>

#include "loginvalues.h"
#include "operationlog.h"
#include "screenregistry.h"
#include "tfrmshenjijilu.h"

void registerAuditScreens(ScreenRegistry &registry)
{
    registry.add(QStringLiteral("审计记录"), [](QWidget *parent) -> QDialog * {
        // Nothing is left behind when the first query or the log row fails.
        auto screen = std::make_unique<TfrmShenJiJiLu>(parent);
        screen->start();
        // Who looked at the trail is itself worth a row of the log.
        WriteLog(QStringLiteral("系统功能"), QStringLiteral("帐套名：") + loginValues().CurZtText, QStringLiteral("查看审计记录"));
        return screen.release();
    });
}
