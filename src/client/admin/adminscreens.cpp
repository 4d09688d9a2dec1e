/*
 * Registers the four account-set screens under their captions; each factory builds a fresh dialog
 * with the given parent every time the registry calls it.
 */
#include "adminscreens.h"

#include "screenregistry.h"
#include "tfrm_dbcsh.h"
#include "tfrmdbbackup.h"
#include "tfrmdbrevert.h"
#include "tfrmset_zt.h"

void registerAdminScreens(ScreenRegistry &registry)
{
    registry.add(QStringLiteral("设置帐套"), [](QWidget *parent) { return new TfrmSet_zt(parent); });
    registry.add(QStringLiteral("系统初始化"), [](QWidget *parent) { return new TFrm_dbCsh(parent); });
    registry.add(QStringLiteral("数据备份"), [](QWidget *parent) { return new TfrmDbBackup(parent); });
    registry.add(QStringLiteral("数据恢复"), [](QWidget *parent) { return new TfrmDbRevert(parent); });
}
