#include "clientbench.h"

#include <QTextStream>

#include "clientfixture.h"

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
