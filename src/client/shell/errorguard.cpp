#include "errorguard.h"

#include <QDebug>

#include "environment.h"
#include "prompt.h"
#include "remoteerror.h"

namespace errorguard {

namespace {
bool g_active = false;
bool g_disconnectionReported = false;
}

void setActive(bool active) { g_active = active; }
void reset() { g_disconnectionReported = false; }

void handle(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const ConnectionLost &lost) {
        if (g_disconnectionReported)
            return;
        g_disconnectionReported = true;
        qWarning().noquote() << "assetclient: connection lost:" << lost.message();
        inform(nullptr, QStringLiteral("服务器已经断开,请检查服务器后重新进入系统!"));
        environment::endProgram(1);
    } catch (const RemoteError &failure) {
        qWarning().noquote() << "assetclient: action stopped:" << failure.message();
        if (!g_active)
            warn(nullptr, failure.message(), QStringLiteral("错误"));
    } catch (const std::exception &failure) {
        qWarning().noquote() << "assetclient: action stopped:" << failure.what();
        if (!g_active)
            warn(nullptr, QString::fromUtf8(failure.what()), QStringLiteral("错误"));
    } catch (...) {
        qWarning() << "assetclient: action stopped by an unknown error";
    }
}

} // namespace errorguard
