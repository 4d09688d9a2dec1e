#pragma once

#include <QObject>

// Read-only text fields look read-only: the grey of the window behind them,
// like the disabled lists beside them, instead of the white of an input.
// Installed on the application, it follows every field's read-only switch.
class ReadOnlyLook : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
