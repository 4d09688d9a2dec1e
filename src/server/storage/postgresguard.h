#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <string>

#include "database.h"

namespace storage {

// The statement guard of PostgreSQL, as SQLite's authorizer is for SQLite:
// parses a client statement (already translated from Jet) with libpg_query
// and refuses what a client may not run there.
class PostgresGuard
{
public:
    enum class Verdict { Allowed, SecondStatement, Refused, TooDeep };

    // What an allowed statement does: the tables it writes (common table
    // expressions included) and the functions it calls.
    struct Write
    {
        QString table;
        WriteKind kind;
        // For an update, the columns it sets (as the parser spells them).
        QStringList columns;
    };
    struct Findings
    {
        QList<Write> writes;
        QStringList functions;
        // A WITH clause (recursive ones read no table yet may run for ever).
        bool commonTableExpressions = false;
    };

    // What was refused, in *what, when the verdict is Refused. Text that
    // does not parse is allowed when it starts as a statement a client may
    // run (the server then reports the syntax error), refused otherwise.
    // TooDeep: nested deeper than the parser and the check can follow.
    static Verdict check(const std::string &sql, QString *what, Findings *found = nullptr);
    // Whether a client statement may call function `name` (lower case, unqualified).
    static bool allowsFunction(const QString &name);
};

} // namespace storage
