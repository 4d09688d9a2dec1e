#pragma once

#include <QString>

class DataGrid;
class QWidget;

// Writes the grid's visible columns (captions as header, values as text)
// and all rows of its dataset to a new workbook in the user's export folder
// whose sheet is named `title`, then opens it with the desktop's
// spreadsheet program (or says where it is when none opens it). The grid
// keeps its current row whatever happens. Returns the file written (empty
// when nothing was written).
QString ExportGridToExcel(DataGrid &grid, const QString &title, QWidget *owner);

// Tells the user where a written file is when no program opens it, and
// offers to open its folder.
void offerFolderOf(const QString &path, QWidget *owner);
