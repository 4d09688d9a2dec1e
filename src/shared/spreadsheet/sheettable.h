#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// One worksheet as text: what the client imports and exports.
struct SheetTable {
    QString name;
    QStringList headers;
    QList<QStringList> rows;

    friend bool operator==(const SheetTable &, const SheetTable &) = default;
};
