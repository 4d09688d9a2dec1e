/*
 * Adds the two rights screens to the registry by title, each built by a lambda under the given
 * parent.
 */
#include "rightsscreens.h"

#include "screenregistry.h"
#include "tfrmmodpwd.h"
#include "tfrmsetuserrights.h"

void registerRightsScreens(ScreenRegistry &registry)
{
    registry.add(QStringLiteral("用户及权限"), [](QWidget *parent) { return new TFrmsetUserRights(parent); });
    registry.add(QStringLiteral("修改密码"), [](QWidget *parent) { return new TfrmModPwd(parent); });
}
