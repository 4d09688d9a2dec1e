#pragma once

#include <QObject>

class QWidget;

// Every window opens whole on the screen it belongs to (its parent's, else
// its own), and resizable screens reopen at the size the user last gave them.
class WindowPlacement : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // Shrinks the window to the screen's free area and moves it inside.
    static void fitOnScreen(QWidget *window);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
