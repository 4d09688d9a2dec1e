/*
 * Reads one worksheet as text. readSheet checks the file, chooses the .xls or .xlsx reader by the
 * file's first eight bytes, then turns the filled grid into a table under the sheet name as the
 * file spells it. readSheetCells goes straight to the .xlsx reader for typed cells.
 */
#include "sheetreader.h"

#include <QFile>

#include "sheetgrid.h"
#include "xlssheet.h"
#include "xlsxsheet.h"

namespace {

bool fail(QString *error, const QString &message)
{
    if (error)
        *error = message;
    return false;
}

} // namespace

bool readSheet(const QString &path, const QString &sheetName, SheetTable *table,
               QString *error)
{
    QFile file(path);
    if (!file.exists())
        return fail(error, QStringLiteral("文件“%1”不存在").arg(path));
    if (!file.open(QIODevice::ReadOnly))
        return fail(error, QStringLiteral("无法读取文件“%1”：%2").arg(path, file.errorString()));
    const QByteArray signature = file.read(8);
    // Only the signature is read here; each format reader opens the path itself. A file shorter
    // than eight bytes matches neither signature and fails as not a workbook.
    file.close();

    SheetGrid grid;
    QString foundName;
    bool read = false;
    if (signature.startsWith("PK\x03\x04"))
        read = readXlsxSheet(path, sheetName, &grid, &foundName, error);
    else if (signature == QByteArrayView("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"))
        read = readXlsSheet(path, sheetName, &grid, &foundName, error);
    else
        return fail(error, QStringLiteral("“%1”不是 Excel 工作簿").arg(path));
    if (!read)
        return false;
    *table = grid.toTable(foundName);
    return true;
}

bool readSheetCells(const QString &path, const QString &sheetName, SheetCells *cells, QString *error)
{
    SheetGrid grid;
    QString foundName;
    cells->clear();
    return readXlsxSheet(path, sheetName, &grid, &foundName, error, cells);
}
