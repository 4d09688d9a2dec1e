#pragma once

#include <functional>

#include "prompt.h"
#include "serverapp.h"

class QWidget;

// The server on a desktop: message boxes, the console window and its
// notification-area icon. Needs a QApplication.
class DesktopConsole : public ServerFrontEnd
{
public:
    DesktopConsole();

    // The operation-log viewer, for the console's "查看系统操作日志".
    void setLogViewer(std::function<void(QWidget *parent)> open) { m_openLogViewer = std::move(open); }

    void tell(const QString &text) override;
    std::unique_ptr<QObject> open(ServerContext &context, ShutdownController &shutdown) override;

private:
    DialogPrompt m_prompt;
    std::function<void(QWidget *)> m_openLogViewer;
};
