#pragma once

#include <QWidget>

#include "auditchanges.h"

class ClientDataSet;
class DataGrid;
class FieldBindings;
class QLabel;
class QToolButton;

namespace lifecycle {
struct LoadedRow;
}

// Every recorded change of one row in time order, as a tab of the screen
// that shows the row (the asset card's and the documents' 变动记录): date,
// user, computer, what changed in the screen's own captions and the
// document behind it. Read when the tab is shown, so paging through rows
// costs nothing.
class RowHistory : public QWidget
{
    Q_OBJECT

public:
    explicit RowHistory(QWidget *parent = nullptr);

    // A document screen's history: `details`, the screen's field area, moves
    // onto a tab "单据" in the place it had, the history is the tab
    // "变动记录" beside it. Clicking one of `editButtons` shows the fields again.
    static RowHistory *besideDetails(QWidget *details, const QList<QToolButton *> &editButtons);

    // The screen's captions of its columns.
    void setCaptions(audit::CaptionOf captions) { m_captions = std::move(captions); }
    // The captions the bound fields are laid out with (cellCaption).
    void setFieldCaptions(const FieldBindings &fields);
    // The row shown; an empty key shows nothing.
    void showRow(const QString &table, const QString &key);
    // The document row as its screen loaded it; nothing for a new one.
    void showRow(const lifecycle::LoadedRow &row);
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
