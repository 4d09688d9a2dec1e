#pragma once

#include <QList>
#include <QString>
#include <QVariant>

// One column of a query result: its name and wire type
// ("text", "integer", "real", "date", "boolean" or "blob").
struct Column
{
    QString name;
    QString type;
};

// The whole answer of a query: the client keeps every row locally.
struct ResultSet
{
    QList<Column> columns;
    QList<QVariantList> rows;
};
