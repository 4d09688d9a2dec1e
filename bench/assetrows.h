#pragma once

#include <QString>

#include <functional>

class RemoteClient;

// Fills account set 1 with `count` asset cards in one transaction, all of
// them started on 2026-01-15, priced 1000 to 1996, in one department.
void insertAssetRows(RemoteClient &client, int count);

// Inserts `count` rows into T_ENTERPRISE, 500 to a statement: `columns`
// names them, `values(i)` gives row i's parenthesised values and `exec`
// runs each statement.
void insertAssetRows(int count, const QString &columns, const std::function<QString(int)> &values,
                     const std::function<void(const QString &)> &exec);
