#pragma once

#include <QString>
#include <QStringList>

// The tables and starting rows of the system's databases (SQL files
// embedded as resources).
namespace storage {
class Connection;
}

namespace storage::schema {

// Master database: every account-set table plus ZT and COMPANY_INFO,
// with the rows a new account set starts with.
void createMaster(const QString &path, const QString &encodedAdminPassword);
void createLog(const QString &path);

// Adds the tables and columns that came after a file was made; harmless
// when it has them (a column is added only where it is missing). Then the
// standard rows of later tables where they are missing (preset_accountset.sql).
void upgradeAccountSet(Connection &connection);
// An upgrade script without its "ALTER TABLE ... ADD COLUMN" statements:
// columns an upgrade adds are never asked of a file.
QString withoutColumnAdditions(const QString &script);

// Tables a file must hold to be taken as an account set (restore check);
// later additions are not required, the upgrade adds them.
QStringList accountSetTables();

// A schema script embedded as a resource ("accountset.sql", or
// "postgresql/accountset.sql" for PostgreSQL's form).
QString script(const QString &name);

// The schema's own spelling of a table or column name given in any letter
// case; the name itself when the schema has no such name.
QString spelling(const QString &name);

} // namespace storage::schema
