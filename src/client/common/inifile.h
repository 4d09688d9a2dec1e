#pragma once

#include <QString>
#include <QStringList>

// A small INI file: sections and keys compare without regard to letter
// case, UTF-8 text, and lines it does not touch are kept as they were.
class IniFile
{
public:
    explicit IniFile(const QString &path);

    QString path() const { return m_path; }
    bool exists() const;
    QString value(const QString &section, const QString &key, const QString &fallback = {}) const;
    // Both write the file at once; false when it cannot be written.
    bool setValue(const QString &section, const QString &key, const QString &value);
    bool remove(const QString &section, const QString &key);

private:
    QStringList readLines() const;
    bool writeLines(const QStringList &lines) const;
    // Index of the key's line inside the section, -1 when absent; *sectionEnd
    // is where a new key of the section goes (-1 when the section is absent).
    static int find(const QStringList &lines, const QString &section, const QString &key, int *sectionEnd);

    QString m_path;
};
