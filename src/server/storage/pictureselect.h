#pragma once

#include <QString>

namespace storage {

class Connection;

// The select a picture is stored through: one table, the row its first
// result names, and a picture column of that table.
struct PictureSelect
{
    QString table; // as the select wrote it, brackets or quotes included
    QString rest;  // what follows the table: its conditions and order

    // Throws DatabaseError when the select reads more than one table or the
    // column holds no pictures.
    static PictureSelect parse(Connection &connection, const QString &select, const QString &column);
};

} // namespace storage
