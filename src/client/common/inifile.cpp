/*
 * Reads and edits an INI file as a list of lines. Each public call reads the whole file, finds the
 * section and key with `find`, changes the list and writes it back through `QSaveFile`. Only the
 * path is kept between calls, so each call works on the file as it is on disk.
 */
#include "inifile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {

// "[ Db ]" gives "Db"; the name inside the brackets is trimmed too.
bool isSection(const QString &line, QString *name)
{
    const QString trimmed = line.trimmed();
    if (!trimmed.startsWith(u'[') || !trimmed.endsWith(u']'))
        return false;
    *name = trimmed.mid(1, trimmed.size() - 2).trimmed();
    return true;
}

// Lines starting with ';' or '#' never match. The value is everything after the first '=',
// trimmed, so "a = b=c" under key "A" gives "b=c".
bool isKey(const QString &line, const QString &key, QString *value)
{
    const QString trimmed = line.trimmed();
    if (trimmed.startsWith(u';') || trimmed.startsWith(u'#'))
        return false;
    const qsizetype equals = trimmed.indexOf(u'=');
    if (equals < 0 || trimmed.left(equals).trimmed().compare(key, Qt::CaseInsensitive) != 0)
        return false;
    *value = trimmed.mid(equals + 1).trimmed();
    return true;
}

} // namespace

IniFile::IniFile(const QString &path)
    : m_path(path)
{
}

bool IniFile::exists() const
{
    return QFileInfo::exists(m_path);
}

QStringList IniFile::readLines() const
{
    QFile file(m_path);
    // A missing or unreadable file reads as no lines, so `setValue` then creates it.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QString text = QString::fromUtf8(file.readAll());
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    // Line ends become plain `\n`; the file is written back with `\n` only.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QStringList lines = text.split(u'\n');
    // Drops the empty element a final newline leaves, which `writeLines` adds back.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

bool IniFile::writeLines(const QStringList &lines) const
{
    // The user's configuration folder may not exist yet.
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(lines.join(u'\n').toUtf8() + '\n');
    // The target is replaced only when every byte was written.
    return file.commit();
}

// Finds the first matching key line and where a new key of the section goes. That place is just
// after the section's last non-blank line, ahead of any trailing blank lines. For "[A]", "x=1",
// "", "[B]" and section A, `sectionEnd` becomes 2.
int IniFile::find(const QStringList &lines, const QString &section, const QString &key, int *sectionEnd)
{
    *sectionEnd = -1;
    bool inSection = false;
    int found = -1;
    for (int i = 0; i < lines.size(); ++i) {
        QString name;
        if (isSection(lines[i], &name)) {
            // Stops at the header after the matching section, so a later repeat of that section is
            // never searched.
            if (inSection)
                return found;
            inSection = name.compare(section, Qt::CaseInsensitive) == 0;
            if (inSection)
                *sectionEnd = i + 1;
            continue;
        }
        if (!inSection)
            continue;
        QString value;
        // Only the first matching line counts; later duplicates are left as they are.
        if (found < 0 && isKey(lines[i], key, &value))
            found = i;
        if (!lines[i].trimmed().isEmpty())
            *sectionEnd = i + 1;
    }
    return found;
}

QString IniFile::value(const QString &section, const QString &key, const QString &fallback) const
{
    const QStringList lines = readLines();
    int end = -1;
    const int at = find(lines, section, key, &end);
    QString value;
    // `find` returns only the line index, so the value is parsed again from that line.
    if (at < 0 || !isKey(lines[at], key, &value))
        return fallback;
    return value;
}

bool IniFile::setValue(const QString &section, const QString &key, const QString &value)
{
    QStringList lines = readLines();
    int end = -1;
    const int at = find(lines, section, key, &end);
    // Written as key=value without spaces; the existing line's spacing is not kept.
    const QString line = key + u'=' + value;
    if (at >= 0) {
        lines[at] = line;
    } else if (end >= 0) {
        lines.insert(end, line);
    } else {
        // Puts a blank line before a new section unless the file already ends with one.
        if (!lines.isEmpty() && !lines.last().trimmed().isEmpty())
            lines.append(QString());
        lines.append(u'[' + section + u']');
        lines.append(line);
    }
    return writeLines(lines);
}

bool IniFile::remove(const QString &section, const QString &key)
{
    QStringList lines = readLines();
    int end = -1;
    const int at = find(lines, section, key, &end);
    // An absent key counts as removed, and the file is not rewritten.
    if (at < 0)
        return true;
    lines.removeAt(at);
    return writeLines(lines);
}
