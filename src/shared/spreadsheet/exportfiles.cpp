#include "exportfiles.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QUrl>

namespace exportfiles {

namespace {

// How long xdg-open may take to hand a file over and say how it went.
constexpr int OpenerAnswerMs = 5000;

} // namespace

QString folder()
{
    // Documents, not the shared temporary folder: the user's own, and where
    // they look for a file they were told about.
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + QStringLiteral("/固定资产导出");
}

QString newFilePath(const QString &title, const QString &suffix)
{
    const QString dir = folder();
    QDir().mkpath(dir);
    QString name = title;
    name.replace(QRegularExpression(QStringLiteral(R"([\s"'<>|:*?/\\\[\]])")), QStringLiteral("_"));
    return dir + u'/' + name + u'_' + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmsszzz")) + suffix;
}

bool openWithDesktop(const QString &path)
{
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    // Owned by the application, so an opener still running after the wait
    // (a program kept in front) is not killed with a local object.
    auto *opener = new QProcess(QCoreApplication::instance());
    opener->start(QStringLiteral("xdg-open"), {path});
    if (!opener->waitForStarted()) {
        delete opener;
        return false;
    }
    if (!opener->waitForFinished(OpenerAnswerMs)) {
        QObject::connect(opener, &QProcess::finished, opener, &QObject::deleteLater);
        return true;
    }
    const bool opened = opener->exitStatus() == QProcess::NormalExit && opener->exitCode() == 0;
    opener->deleteLater();
    return opened;
#else
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
#endif
}

QString notOpenedText(const QString &path)
{
    return QStringLiteral("文件已保存到：\n") + QDir::toNativeSeparators(path) + QStringLiteral("\n\n本机没有可以打开它的程序。");
}

} // namespace exportfiles
