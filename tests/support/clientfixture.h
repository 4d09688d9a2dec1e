#pragma once

#include <QTemporaryDir>

#include <memory>

#include "scriptedprompt.h"
#include "tfrmdatamodule.h"
#include "testserver.h"

// A real server, a settings file pointing at it, the data module, and a
// scripted prompt: what every client test starts from.
class ClientFixture
{
public:
    ClientFixture();
    ~ClientFixture();

    bool start(const QStringList &serverArguments = {});
    // Connects the data module and logs in as admin to account set 1,
    // filling the login values as the login dialog does.
    void logInAsAdmin();
    // Creates user "clerk" (code 2) holding exactly the rights `positions`
    // and logs the data module in as that user: the screens then work with
    // what the server allows such a user, not the administrator's all.
    void logInAsClerk(const QList<int> &positions);

    TestServer server;
    QTemporaryDir folder;
    QString iniPath;
    // The site-wide default the client reads (absent until a test writes it).
    QString sitePath() const { return folder.filePath(QStringLiteral("assetclient.conf")); }
    std::unique_ptr<TfrmDataModule> data;
    ScriptedPrompt prompt;

private:
    // As the login dialog fills them after signing in to account set 1.
    void fillLoginValues(const QString &user, const QString &code, const QString &password, const QString &rights);
};
