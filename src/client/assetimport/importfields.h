#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// What a column of an import file holds, and so how its cells are read and
// resolved.
enum class FieldKind {
    Code,          // the asset code: finds the asset to update
    Text,
    Category,      // the three levels of the type tree
    SubCategory,
    MinorCategory,
    Dictionary,    // an entry of dictionary `dictionary`
    Department,
    Keeper,        // a name from the contact archive
    Supplier,      // stored by its key
    Amount,
    Whole,
    Date,
    State,         // 未使用 or 使用中
    Method,        // a depreciation method name
};

// One importable column of T_ENTERPRISE: the card's caption heads the
// template; the register query's export headers are read too, so an export
// can be edited and imported again.
struct ImportField
{
    QString column;
    QString caption;
    FieldKind kind;
    bool required = false;
    QString dictionary = {};
    QStringList aliases = {};
};

// In template order.
const QList<ImportField> &importFields();
// The field a header names (captions and aliases, "*" and blanks ignored,
// case ignored); -1 when none.
int importFieldIndex(const QString &header);
int importFieldOfColumn(const QString &column);
