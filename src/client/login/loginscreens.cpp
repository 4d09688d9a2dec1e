/*
 * Registers the connection settings and user switch screens. Both can end the program: the first
 * once an address is stored, the second when its dialog cannot load.
 */
#include "loginscreens.h"

#include "environment.h"
#include "screenregistry.h"
#include "tfrmipset.h"
#include "tfrmlogin_c.h"

void registerLoginScreens(ScreenRegistry &registry)
{
    registry.add(QStringLiteral("数据库连接设置"), [](QWidget *parent) -> QDialog * {
        auto *dialog = new TFrmIpSet(parent);
        // A stored address takes effect at the next start.
        QObject::connect(dialog, &QDialog::accepted, [] { environment::endProgram(0); });
        return dialog;
    });
    registry.add(QStringLiteral("切换用户"), [](QWidget *parent) -> QDialog * {
        auto *dialog = new TfrmLogin_c(parent);
        if (!dialog->load()) {
            delete dialog;
            environment::endProgram(0);
            // No dialog is returned once the program is ending.
            return nullptr;
        }
        return dialog;
    });
}
