#include "serverlog.h"

#include <QTextStream>

#include <cstdio>

void serverLog(const QString &line)
{
    QTextStream out(stdout);
    out << "assetserver: " << line << Qt::endl;
}

void serverError(const QString &line)
{
    QTextStream out(stderr);
    out << "assetserver: " << line << Qt::endl;
}
