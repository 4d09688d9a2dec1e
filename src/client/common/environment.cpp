/*
 * Gives the workstation's date and name, opens files and ends the program, each through a hook
 * when one is set and through the real source otherwise. A setter given an empty function restores
 * the real behaviour, because an empty std::function tests false.
 */
#include "environment.h"

#include <QCoreApplication>
#include <QSysInfo>

#include "exportfiles.h"

namespace environment {

namespace {
std::function<QDate()> g_today;
std::function<QString()> g_computerName;
std::function<bool(const QString &)> g_opener;
std::function<void(int)> g_end;
}

void endProgram(int code)
{
    if (g_end)
        g_end(code);
    else
        QCoreApplication::exit(code);
}

void setProgramEnd(std::function<void(int)> end) { g_end = std::move(end); }

QDate today()
{
    return g_today ? g_today() : QDate::currentDate();
}

QString computerName()
{
    // The host name is cut to 255 characters.
    return g_computerName ? g_computerName() : QSysInfo::machineHostName().left(255);
}

bool openDocument(const QString &path)
{
    if (g_opener)
        return g_opener(path);
    return exportfiles::openWithDesktop(path);
}

void setToday(std::function<QDate()> clock) { g_today = std::move(clock); }
void setComputerName(std::function<QString()> name) { g_computerName = std::move(name); }
void setDocumentOpener(std::function<bool(const QString &)> opener) { g_opener = std::move(opener); }

} // namespace environment
