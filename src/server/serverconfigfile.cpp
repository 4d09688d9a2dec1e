/*
 * Reads a settings file line by line into numbered name/value entries. Blank lines and lines
 * starting with `#` or `;` are skipped, and the name is the text before the first `=`. The value
 * loses a trailing comment, then its surrounding spaces, then one pair of enclosing double quotes.
 */
#include "serverconfigfile.h"

#include <QFile>

namespace {

// A `#` at the start of a value or after a space begins a comment, unless it
// is inside double quotes ("pass#word").
QString withoutComment(const QString &value)
{
    bool quoted = false;
    // The quote flag flips at every double quote, so in `a "b # c" # d` the inner `#` is kept and
    // the cut falls before the second, leaving `a "b # c" ` for the caller to trim.
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (value.at(i) == u'"')
            quoted = !quoted;
        else if (value.at(i) == u'#' && !quoted && (i == 0 || value.at(i - 1).isSpace()))
            return value.left(i);
    }
    return value;
}

} // namespace

bool ServerConfigFile::read(const QString &path, QList<Entry> *entries, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        *error = QStringLiteral("Cannot read %1: %2").arg(path, file.errorString());
        return false;
    }
    // Entries gather here and reach *entries only after the whole file has been read, so a failed
    // read leaves the caller's list as it was.
    QList<Entry> read;
    // Counts every line, including skipped ones, so Entry::line and the error messages match the
    // file's own numbering.
    int number = 0;
    while (!file.atEnd()) {
        ++number;
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.isEmpty() || line.startsWith(u'#') || line.startsWith(u';'))
            continue;
        // With no `=`, indexOf gives -1 and left(-1) yields the whole line, so the check below
        // must test `equals` itself and not only an empty name.
        const qsizetype equals = line.indexOf(u'=');
        const QString name = line.left(equals).trimmed();
        if (equals < 0 || name.isEmpty()) {
            *error = QStringLiteral("%1:%2: expected name = value").arg(path).arg(number);
            return false;
        }
        QString value = withoutComment(line.mid(equals + 1)).trimmed();
        // A lone `"` has size 1 and stays as it is; only a value both opened and closed by quotes
        // loses them.
        if (value.size() >= 2 && value.startsWith(u'"') && value.endsWith(u'"'))
            value = value.mid(1, value.size() - 2);
        read.append({number, name, value});
    }
    *entries = read;
    return true;
}
