#pragma once

#include <QString>

#include <exception>

class QObject;
class QWidget;

// The application-wide error handler: an error that no screen caught ends
// the user's action, not the program. A lost connection tells the user once
// and ends the client; any other failure is logged and shown as what the
// user was doing and why it failed ("保存失败：编号已存在"), and the screen
// stays as it was.
namespace errorguard {

void setActive(bool active);   // while the main window exists
// `receiver` is the object whose event failed: the button, menu or
// shortcut tells what the user was doing.
void handle(std::exception_ptr error, QObject *receiver = nullptr);
// Runs an action under the guard (for actions that do not come from events).
template <typename Action>
void run(Action &&action)
{
    try {
        action();
    } catch (...) {
        handle(std::current_exception());
    }
}
void reset(); // forgets that the disconnection was already reported

// What the user was doing when `receiver`'s event failed ("保存"), or
// nothing when it cannot be told.
QString actionName(const QObject *receiver);
// A screen's meaning of an engine failure: a message containing
// `engineText` ("UNIQUE constraint failed: YH.YHMC") shows as `meaning`
// while the failure comes from `screen` or a widget on it.
void setMeaning(QWidget *screen, const QString &engineText, const QString &meaning);
// The engine's or server's message as the user reads it: the screen's
// meaning when it declared one, else a Chinese sentence for the engine
// failures every screen shares, else the message itself.
QString explain(const QString &message, const QObject *receiver = nullptr);

} // namespace errorguard
