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

// Adds the tables that came after a file was made; harmless when it has them.
void upgradeAccountSet(Connection &connection);

// Tables a file must hold to be taken as an account set (restore check);
// later additions are not required, the upgrade adds them.
QStringList accountSetTables();

} // namespace storage::schema
