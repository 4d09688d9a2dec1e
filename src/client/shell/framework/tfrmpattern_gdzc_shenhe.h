#pragma once

#include <QDialog>
#include <QList>
#include <QPair>

#include "approvaltable.h"

class ClientDataSet;
class DataGrid;
class QHBoxLayout;
class QToolButton;
class Tfrmpattern_GDZC_Add;

// The approval screen: the pending requests of one kind, with "通过" and
// "未通过" opening the chosen request in its own screen for the verdict.
// A derived screen declares its table, list SQL, filters, grid columns,
// the names of its verdict buttons and the request screen it opens.
class TfrmPattern_GDZC_ShenHe : public QDialog
{
    Q_OBJECT

public:
    struct ButtonNames
    {
        QString pass;   // "通过"
        QString reject; // "未通过"
    };

    TfrmPattern_GDZC_ShenHe(const ApprovalTable &table, const ButtonNames &names, QWidget *parent = nullptr);
    ~TfrmPattern_GDZC_ShenHe() override;

    // Fills the filter lists and lists the pending requests; call after construction.
    void start();

    const ApprovalTable &approvalTable() const { return m_table; }

    QToolButton *ToolBtnQry;
    QToolButton *ToolBtnClear;
    QToolButton *ToolBtnBill; // "单据": hidden
    QToolButton *passButton;
    QToolButton *rejectButton;
    QToolButton *ToolButton1; // "帮助"
    QToolButton *ToolBtnExit;
    DataGrid *DBGridTotal;
    ClientDataSet *ADOQryTotal;

    // Opens the current row's request for `verdict` and lists again afterwards.
    void decide(const QString &verdict);

protected:
    // The list: the pending rows (approvalTable().pendingCondition()) with the filters.
    virtual QString listSql() const = 0;
    virtual void clearFilters() {}
    virtual void fillFilters() {}
    virtual int helpTopic() const { return 0; }
    // The request screen, not yet started.
    virtual Tfrmpattern_GDZC_Add *createRequestScreen() = 0;
    // After a verdict the list stands on the same request when it is still listed.
    void setKeepPosition(bool keep) { m_keepPosition = keep; }
    QHBoxLayout *filterRow() const { return m_filters; }
    // Each filter after its caption; combo boxes are editable and wide enough
    // for a category name.
    void addFilters(const QList<QPair<QString, QWidget *>> &captionedFilters);

    void query();
    void keyPressEvent(QKeyEvent *event) override;

private:
    ApprovalTable m_table;
    QHBoxLayout *m_filters;
    bool m_keepPosition = false;
};
