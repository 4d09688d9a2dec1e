#pragma once

#include <QString>

class ClientDataSet;
class QWidget;

// Asks for a workbook (.xls or .xlsx); empty when the user cancels.
QString chooseExcelFile(QWidget *parent);

// Loads sheet `sheetName` of `fileName` into the local dataset, first row as
// column names, every value as text. An empty file name does nothing and
// succeeds. On failure tells the user "Excel文件打开失败!", empties the
// dataset and returns false.
bool ImportExcelSheet(const QString &fileName, ClientDataSet &local, const QString &sheetName,
                      QWidget *parent = nullptr);
