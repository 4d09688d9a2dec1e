#pragma once

#include <QString>

#include "sqltext.h"

class ClientDataSet;

// Closes the dataset and sets its command text.
void SetSql(ClientDataSet &dataSet, const QString &sql);
// Executes the statement on the server and returns the rows it changed;
// errors reach the caller.
qint64 ExecSql(ClientDataSet &dataSet, const QString &sql);
// Opens the query and moves to its first row; errors reach the caller.
void OpenSql(ClientDataSet &dataSet, const QString &sql);
