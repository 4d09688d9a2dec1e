/*
 * Proxies the named base style and answers only the password-character hint, with '*'; every other
 * hint goes to the base style.
 */
#include "passwordstyle.h"

PasswordStyle::PasswordStyle(const QString &baseStyle)
    : QProxyStyle(baseStyle)
{
}

int PasswordStyle::styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                             QStyleHintReturn *returnData) const
{
    if (hint == SH_LineEdit_PasswordCharacter)
        return u'*';
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}
