#pragma once

#include <QWidget>

#include "auditchanges.h"

class ClientDataSet;
class DataGrid;
class QLabel;

// Every recorded change of one row in time order, as a tab of the screen
// that shows the row (the asset card's 变动记录): date, user, computer,
// what changed in the screen's own captions and the document behind it.
// Read when the tab is shown, so paging through rows costs nothing.
class RowHistory : public QWidget
{
    Q_OBJECT

public:
    explicit RowHistory(QWidget *parent = nullptr);

    // The screen's captions of its columns.
    void setCaptions(audit::CaptionOf captions) { m_captions = std::move(captions); }
    // The row shown; an empty key shows nothing.
    void showRow(const QString &table, const QString &key);
    // Reads the row's history now.
    void reload();

    DataGrid *grid() const { return m_grid; }
    // Why nothing could be read; empty otherwise.
    QString problem() const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    audit::CaptionOf m_captions;
    QString m_table;
    QString m_key;
    bool m_stale = false;
    ClientDataSet *m_rows;
    DataGrid *m_grid;
    QLabel *m_problem;
};
