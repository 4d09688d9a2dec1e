/*
 * Keeps top-level windows whole on screen and carries the last size of resizable dialogs and main
 * windows across sessions. The event filter sees each non-spontaneous Show and Hide of a placed
 * window. On Show it restores any stored size and then fits the window inside its owner's screen;
 * on Hide it stores the current size. Sizes are kept in the server ini under the windows section
 * as width-x-height text, such as 800x600.
 */
#include "windowplacement.h"

#include <QDialog>
#include <QEvent>
#include <QMainWindow>
#include <QScreen>
#include <QWidget>

#include "serverini.h"

namespace {

const QString Section = QStringLiteral("windows");

// Our own screens only: Qt's dialogs and message boxes size themselves.
bool remembersSize(const QWidget *window)
{
    if (!qobject_cast<const QDialog *>(window) && !qobject_cast<const QMainWindow *>(window))
        return false;
    // A fixed-size window, whose minimum equals its maximum, has no size worth remembering.
    if (window->minimumSize() == window->maximumSize())
        return false;
    return !QString::fromLatin1(window->metaObject()->className()).startsWith(u'Q');
}

bool isPlacedWindow(const QWidget *widget)
{
    if (!widget->isWindow())
        return false;
    const Qt::WindowType type = widget->windowType();
    // Popups, tooltips, the desktop and subwindows are left where Qt places them.
    return type != Qt::Popup && type != Qt::ToolTip && type != Qt::Desktop && type != Qt::SubWindow;
}

QString sizeKey(const QWidget *window)
{
    // The class name is the key, so every instance of one screen class shares one stored size.
    return QString::fromLatin1(window->metaObject()->className());
}

void restoreSize(QWidget *window)
{
    const QStringList size = serverIni().value(Section, sizeKey(window)).split(u'x');
    // Anything other than exactly two parts leaves the window at its own size; this includes an
    // absent or empty value.
    if (size.size() != 2)
        return;
    const int width = size[0].toInt();
    const int height = size[1].toInt();
    if (width > 0 && height > 0)
        window->resize(QSize(width, height).expandedTo(window->minimumSizeHint()));
}

void rememberSize(const QWidget *window)
{
    const QString size = QString::number(window->width()) + u'x' + QString::number(window->height());
    // Written only when the size changed, so hiding an unresized window leaves the ini untouched.
    if (serverIni().value(Section, sizeKey(window)) != size)
        serverIni().setValue(Section, sizeKey(window), size);
}

} // namespace

void WindowPlacement::fitOnScreen(QWidget *window)
{
    // A child window is placed on its top-level parent's screen and centred over it; a parentless
    // window uses its own screen.
    const QWidget *owner = window->parentWidget() ? window->parentWidget()->window() : window;
    QScreen *screen = owner->screen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    // The frame is not known before the first show; leave room for a title bar.
    const QRect frame = window->frameGeometry();
    // Once shown, the margins are how far the frame reaches beyond the client geometry on each
    // side.
    const QMargins margins = frame.size() != window->size()
                                 ? QMargins(window->x() - frame.x(), window->y() - frame.y(),
                                            frame.right() - window->geometry().right(),
                                            frame.bottom() - window->geometry().bottom())
                                 : QMargins(0, 32, 0, 0);
    const QRect inner = area.marginsRemoved(margins);
    QRect placed = window->geometry();
    // Only shrinks: a 1200x900 window in a 1024x768 inner area becomes 1024x768.
    placed.setSize(placed.size().boundedTo(inner.size()));
    // The window is centred on its owner unless it has already been moved explicitly.
    if (owner != window && !window->testAttribute(Qt::WA_Moved))
        placed.moveCenter(owner->geometry().center());
    // Clamps both edges inside the area: with an inner left of 0, a right of 1023 and a width of
    // 400, the left edge ends up between 0 and 624.
    placed.moveLeft(qBound(inner.left(), placed.left(), inner.right() - placed.width() + 1));
    placed.moveTop(qBound(inner.top(), placed.top(), inner.bottom() - placed.height() + 1));
    window->setGeometry(placed);
}

bool WindowPlacement::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::Show && event->type() != QEvent::Hide)
        return false;
    auto *widget = qobject_cast<QWidget *>(watched);
    // Spontaneous show and hide events come from the window system, for example on minimize and
    // restore, so they neither resize nor record anything.
    if (!widget || !isPlacedWindow(widget) || event->spontaneous())
        return false;
    if (event->type() == QEvent::Show) {
        if (remembersSize(widget))
            restoreSize(widget);
        fitOnScreen(widget);
    } else if (remembersSize(widget)) {
        rememberSize(widget);
    }
    // The event is never consumed, so the window's own handling still runs.
    return false;
}
