/*
 * Pads the stored rights string and checks single positions of the current user's rights, warning
 * the user when a right is missing.
 */
#include "rights.h"

#include "loginvalues.h"
#include "prompt.h"

QString padRights(const QString &rights, const QString &userName)
{
    // Example: "101" for "Admin" becomes "101" followed by 107 '1's. A string longer than
    // RightsLength is not cut.
    const QChar fill = userName.toLower() == u"admin" ? u'1' : u'0';
    return rights.leftJustified(RightsLength, fill);
}

bool hasRight(int position)
{
    const QString &rights = loginValues().CurUserRights;
    // Any character other than '0' grants the right.
    return position >= 1 && position <= rights.size() && rights.at(position - 1) != u'0';
}

bool NoRight(int position, QWidget *parent)
{
    if (hasRight(position))
        return false;
    prompt().message(parent, QStringLiteral("系统提示"), QStringLiteral("您的权限不够，请与管理员联系！"),
                     QMessageBox::Ok, Prompt::Icon::Warning);
    return true;
}
