#pragma once

#include <QList>
#include <QString>

// The site's settings file (/etc/varnel/assetserver.conf): one
// `name = value` a line, the names of the long command-line options;
// `#` or `;` starts a comment line, and `#` after a value (following a
// space) starts a comment too.
class ServerConfigFile
{
public:
    struct Entry
    {
        int line = 0;
        QString name;
        QString value;
    };

    // Reads `path`; false with a message naming the file (and line) in *error.
    static bool read(const QString &path, QList<Entry> *entries, QString *error);
};
