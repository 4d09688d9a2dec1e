#pragma once

#include <QDialog>

#include "clientdataset.h"
#include "logquery.h"

class DataGrid;
class LogSource;
class LogViewerHost;
class QAction;
class QComboBox;
class QDateEdit;

// "操作日志": shows, filters, exports and deletes the operation log. The
// client and the server console show the same viewer over their own
// source; the rows live in the viewer's own dataset.
class TfrmLogFile : public QDialog
{
    Q_OBJECT

public:
    TfrmLogFile(LogSource &source, LogViewerHost &host, bool countFooter, QWidget *parent = nullptr);

    QDateEdit *fromDate() const { return m_from; }
    QDateEdit *toDate() const { return m_to; }
    // User, computer, event, subsystem.
    QComboBox *personFilter() const { return m_person; }
    QComboBox *computerFilter() const { return m_computer; }
    QComboBox *eventFilter() const { return m_event; }
    QComboBox *subsystemFilter() const { return m_subsystem; }
    DataGrid *grid() const { return m_grid; }

    void runQuery();
    void clearFilters();
    void deleteShown();
    void exportToExcel();

private:
    QComboBox *addFilter(const char *name);
    void fillFilters();
    LogQuery typedQuery() const;
    bool tryRun(const QString &sql, ResultSet *rows);
    void showRows(const ResultSet &rows);

    LogSource &m_source;
    LogViewerHost &m_host;
    ClientDataSet m_rows;
    DataGrid *m_grid;
    QDateEdit *m_from;
    QDateEdit *m_to;
    QComboBox *m_person;
    QComboBox *m_computer;
    QComboBox *m_event;
    QComboBox *m_subsystem;
    // What the grid shows came from this query; 删除 removes exactly that.
    LogQuery m_shown;
    qint64 m_shownLastNo = 0;
};
