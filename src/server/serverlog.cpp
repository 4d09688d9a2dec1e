/*
 * Writes the server's log lines, each prefixed "assetserver: ", to stdout for events and warnings
 * and to stderr for errors, and sends Qt's own messages the same way. When the stream is the one
 * systemd attached to the journal, each line first gets a `<N>` syslog priority, so the journal
 * can rank it.
 */
#include "serverlog.h"

#include <QTextStream>

#include <cstdio>

#include <sys/stat.h>

namespace {

// syslog priorities, as sd-daemon's prefixes name them.
enum class Priority { Error = 3, Warning = 4, Info = 6, Debug = 7 };

// Whether `file` is the stream systemd connected to the journal: it names
// that stream's device and inode in JOURNAL_STREAM.
bool writesToJournal(FILE *file)
{
    // Without JOURNAL_STREAM no stream counts as the journal, and no priority prefixes are
    // written.
    const QByteArray stream = qgetenv("JOURNAL_STREAM");
    if (stream.isEmpty())
        return false;
    struct stat status{};
    if (::fstat(fileno(file), &status) != 0)
        return false;
    // Compares "device:inode" of this very descriptor, so a stream redirected elsewhere by the
    // shell does not match even under systemd.
    return stream == QByteArray::number(quint64(status.st_dev)) + ':' + QByteArray::number(quint64(status.st_ino));
}

void write(FILE *file, Priority priority, const QString &line)
{
    // Worked out once, on the first write; a later change of the environment or of the streams
    // goes unnoticed.
    static const bool stdoutToJournal = writesToJournal(stdout);
    static const bool stderrToJournal = writesToJournal(stderr);
    QTextStream out(file);
    if (file == stdout ? stdoutToJournal : stderrToJournal)
        out << '<' << int(priority) << '>';
    // Qt::endl also flushes, so each line leaves the stream as soon as it is written.
    out << "assetserver: " << line << Qt::endl;
}

void qtMessage(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    switch (type) {
    case QtDebugMsg:
        write(stderr, Priority::Debug, message);
        break;
    case QtInfoMsg:
        write(stderr, Priority::Info, message);
        break;
    case QtWarningMsg:
        write(stderr, Priority::Warning, message);
        break;
    case QtCriticalMsg:
    // Fatal messages share the error priority; this handler adds nothing beyond writing the line.
    case QtFatalMsg:
        write(stderr, Priority::Error, message);
        break;
    }
}

} // namespace

void serverLog(const QString &line)
{
    write(stdout, Priority::Info, line);
}

void serverWarning(const QString &line)
{
    // Warnings go to stdout like events and differ only in priority; serverError alone writes to
    // stderr.
    write(stdout, Priority::Warning, line);
}

void serverError(const QString &line)
{
    write(stderr, Priority::Error, line);
}

void installServerMessageHandler()
{
    qInstallMessageHandler(&qtMessage);
}
