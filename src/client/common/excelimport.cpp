/*
 * Asks for a workbook and loads one of its sheets into a local dataset, as text columns named by
 * the sheet's headers.
 */
#include "excelimport.h"

#include <QCoreApplication>

#include "clientdataset.h"
#include "prompt.h"
#include "sheetreader.h"

QString chooseExcelFile(QWidget *parent)
{
    return prompt().openFileName(parent, QStringLiteral("选择合适的Excel数据表!"),
                                 QCoreApplication::applicationDirPath(),
                                 QStringLiteral("Excel (*.xls *.xlsx *.XLS *.XLSX)"));
}

bool ImportExcelSheet(const QString &fileName, ClientDataSet &local, const QString &sheetName, QWidget *parent)
{
    // An empty name returns before the dataset is touched.
    if (fileName.isEmpty())
        return true;
    // The dataset is closed before reading, so after a failure it is left closed.
    local.close();
    SheetTable table;
    QString error;
    if (!readSheet(fileName, sheetName, &table, &error)) {
        inform(parent, QStringLiteral("Excel文件打开失败!"));
        return false;
    }
    ResultSet result;
    for (const QString &header : table.headers)
        result.columns.append({header, QStringLiteral("text")});
    for (const QStringList &row : table.rows) {
        QVariantList values;
        values.reserve(result.columns.size());
        for (qsizetype i = 0; i < result.columns.size(); ++i)
            values.append(i < row.size() && !row[i].isEmpty() ? QVariant(row[i]) : QVariant());
        result.rows.append(values);
    }
    local.load(result);
    return true;
}
