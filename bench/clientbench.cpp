/*
 * Helpers the benchmarks share: the offscreen platform unless another is set, one line printed per
 * figure, and a fixture started with its data module logged in as admin.
 */
#include "clientbench.h"

#include <QTextStream>

#include "clientfixture.h"

void useOffscreenPlatform()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

void print(const QString &line)
{
    QTextStream(stdout) << line << Qt::endl;
}

bool startAsAdmin(ClientFixture &fixture)
{
    if (!fixture.start()) {
        print(QStringLiteral("server did not start: ") + fixture.server.output());
        return false;
    }
    fixture.logInAsAdmin();
    return true;
}
