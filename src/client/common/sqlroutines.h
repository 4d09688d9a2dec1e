#pragma once

#include <QString>

class ClientDataSet;

// The text of a value spliced into SQL between single quotes: every single
// quote doubled, so a name like O'Brien is stored as typed. Every statement
// that splices user text goes through this.
QString sqlEscape(const QString &value);

// Closes the dataset and sets its command text.
void SetSql(ClientDataSet &dataSet, const QString &sql);
// Executes the statement on the server; errors reach the caller.
void ExecSql(ClientDataSet &dataSet, const QString &sql);
// Opens the query and moves to its first row; errors reach the caller.
void OpenSql(ClientDataSet &dataSet, const QString &sql);
