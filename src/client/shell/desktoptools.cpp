/*
 * Tools-menu helpers. openSupportPage opens local HTML pages from the help directory. The
 * date-time and calculator helpers each try a list of known desktop programs in order and start
 * the first one found. When nothing opens or starts, the user is told.
 */
#include "desktoptools.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include "environment.h"
#include "help.h"
#include "prompt.h"

namespace desktoptools {

namespace {

struct Program
{
    QString name;
    QStringList arguments;
};

// Starts the first program of the list that is installed.
bool startFirst(const QList<Program> &candidates)
{
    for (const Program &program : candidates) {
        const QString path = QStandardPaths::findExecutable(program.name);
        // A program that is not installed, or that fails to start, falls through to the next
        // candidate. Only one program is ever started.
        if (!path.isEmpty() && QProcess::startDetached(path, program.arguments))
            return true;
    }
    return false;
}

} // namespace

void openSupportPage(const QString &page, QWidget *parent)
{
    // For example, page "faq" becomes helpDir() + "/support/faq.html".
    const QString path = helpDir() + QStringLiteral("/support/") + page + QStringLiteral(".html");
    // A missing file and a failed open show the same message, which includes the path.
    if (!QFileInfo(path).isFile() || !environment::openDocument(path))
        inform(parent, QStringLiteral("无法打开网页：") + path);
}

void startDateTimeSettings(QWidget *parent)
{
    // The order of the list is the order of preference.
    const QList<Program> programs = {
        {QStringLiteral("gnome-control-center"), {QStringLiteral("datetime")}},
        {QStringLiteral("systemsettings"), {QStringLiteral("kcm_clock")}},
        {QStringLiteral("kcmshell5"), {QStringLiteral("clock")}},
        {QStringLiteral("time-admin"), {}},
        {QStringLiteral("xfce4-datetime-settings"), {}},
    };
    if (!startFirst(programs))
        inform(parent, QStringLiteral("没有找到系统的日期和时间设置程序！"));
}

void startCalculator(QWidget *parent)
{
    const QList<Program> programs = {
        {QStringLiteral("gnome-calculator"), {}}, {QStringLiteral("kcalc"), {}},
        {QStringLiteral("mate-calc"), {}},        {QStringLiteral("galculator"), {}},
        {QStringLiteral("qalculate-gtk"), {}},    {QStringLiteral("xcalc"), {}},
    };
    if (!startFirst(programs))
        inform(parent, QStringLiteral("没有找到计算器程序！"));
}

} // namespace desktoptools
