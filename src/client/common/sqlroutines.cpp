/*
 * Thin helpers that always close a dataset and reset its command before running or opening a
 * statement, so no earlier result stays open.
 */
#include "sqlroutines.h"

#include "clientdataset.h"

void SetSql(ClientDataSet &dataSet, const QString &sql)
{
    dataSet.close();
    dataSet.setCommandText(sql);
}

qint64 ExecSql(ClientDataSet &dataSet, const QString &sql)
{
    SetSql(dataSet, sql);
    return dataSet.execute();
}

void OpenSql(ClientDataSet &dataSet, const QString &sql)
{
    SetSql(dataSet, sql);
    dataSet.open();
    dataSet.first();
}
