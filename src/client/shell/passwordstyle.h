#pragma once

#include <QProxyStyle>

// The application's style with "*" as the mask of password fields, as the
// login and password screens show it, whatever the desktop's style uses.
class PasswordStyle : public QProxyStyle
{
    Q_OBJECT

public:
    explicit PasswordStyle(const QString &baseStyle);

    int styleHint(StyleHint hint, const QStyleOption *option = nullptr, const QWidget *widget = nullptr,
                  QStyleHintReturn *returnData = nullptr) const override;
};
