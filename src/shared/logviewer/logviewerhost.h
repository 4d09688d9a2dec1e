#pragma once

#include <QDate>
#include <QIcon>
#include <QString>

class DataGrid;
class QWidget;

// What a log viewer needs from the program showing it: its message boxes,
// its clock, its spreadsheet export and its toolbar icons.
class LogViewerHost
{
public:
    virtual ~LogViewerHost() = default;
    virtual bool question(QWidget *parent, const QString &text) = 0; // caption "提示", Yes/No
    virtual void information(QWidget *parent, const QString &text) = 0;
    virtual QDate today() const = 0;
    virtual void exportGrid(DataGrid &grid, const QString &title, QWidget *owner) = 0;
    // The icon of a toolbar caption; none: the viewer takes its style's.
    virtual QIcon toolIcon(const QString &caption) const
    {
        Q_UNUSED(caption);
        return {};
    }
};
