#pragma once

#include <QString>

class DataGrid;
class QWidget;

// Writes the grid's visible columns (captions as header) and its rows in the
// order and filter it shows, with typed cells (numbers, dates, text) and the
// footer as a 合计 row, to a new workbook in the user's export folder whose
// sheet is named `title`; then tells the user where it is (offerExported).
// The grid keeps its current row whatever happens. Returns the file written
// (empty when nothing was written).
QString ExportGridToExcel(DataGrid &grid, const QString &title, QWidget *owner);

// Tells the user where a written file is, with the choices 打开, 打开文件夹
// and 关闭, whatever a program later does with it.
void offerExported(const QString &path, QWidget *owner);
// Tells the user where a written file is when no program opens it, and
// offers to open its folder.
void offerFolderOf(const QString &path, QWidget *owner);
// Opens the folder of `path`, or says it could not.
void openFolderOf(const QString &path, QWidget *owner);
