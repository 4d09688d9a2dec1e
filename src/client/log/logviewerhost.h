#pragma once

#include <QDate>
#include <QString>

class DataGrid;
class QWidget;

// What a log viewer needs from the program showing it: its message boxes,
// its clock and its spreadsheet export.
class LogViewerHost
{
public:
    virtual ~LogViewerHost() = default;
    virtual bool question(QWidget *parent, const QString &text) = 0; // caption "提示", Yes/No
    virtual void information(QWidget *parent, const QString &text) = 0;
    virtual QDate today() const = 0;
    virtual void exportGrid(DataGrid &grid, const QString &title, QWidget *owner) = 0;
};
