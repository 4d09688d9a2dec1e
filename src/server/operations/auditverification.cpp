/*
 * Checks the audit chain of each existing account set numbered 1 to 10 and prints one line per
 * set: its record count and last value, or the first record that does not hold. The result is 0
 * when every chain holds, 1 when any is broken, and 2 when the databases cannot be read.
 */
#include "auditverification.h"

#include <QTextStream>

#include "audittrail.h"
#include "datafolder.h"
#include "serveroptions.h"
#include "store.h"

int AuditVerification::report(const ServerOptions &options, QTextStream &out)
{
    const DataFolder folder(options.root);
    int code = 0;
    try {
        const std::unique_ptr<storage::Store> store = storage::openStore(folder.root(), options.database);
        for (int number = 1; number <= 10; ++number) {
            // A set without a database is skipped and does not change the result.
            if (!store->exists(number))
                continue;
            const std::unique_ptr<storage::Connection> connection = store->open(number);
            storage::AuditFilter all;
            all.limit = 0;
            const storage::AuditCheck check = storage::audit::check(connection->auditRecords(all));
            if (check.ok) {
                out << "account set " << number << ": " << check.count << " records, last " << check.last << Qt::endl;
            } else {
                out << "account set " << number << ": record " << check.broken << " does not hold (edited or removed)"
                    << Qt::endl;
                // The loop goes on, so every later set is still reported.
                code = 1;
            }
        }
    } catch (const storage::DatabaseError &error) {
        out << "cannot read the databases: " << error.message() << Qt::endl;
        // A read error ends the report at once, even after some sets were printed.
        return 2;
    }
    return code;
}
