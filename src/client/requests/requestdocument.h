#pragma once

#include "approvaltable.h"
#include "tfrmpattern_gdzc_add.h"

class QLabel;
class QLineEdit;
class RightCheckBox;
class RowHistory;

// What the purchase, change and disposal request screens share: the
// "审核通过" tick behind the kind's approval right, approver and reply, the
// status label, modify and delete only while pending, and the approval
// opening in which only approver and reply are editable.
class RequestDocument : public Tfrmpattern_GDZC_Add
{
    Q_OBJECT

public:
    RequestDocument(const ApprovalTable &table, int approvalRight, const QString &noStateText, QWidget *parent = nullptr);

    RightCheckBox *CheckBoxSH;     // "审核通过"
    QLineEdit *LabeledEditPiZR;    // approver
    QLineEdit *LabeledEditPiZHiuF; // reply
    QLabel *Label10;               // the request's state
    RowHistory *changes() const { return m_changes; } // 变动记录

    const ApprovalTable &approvalTable() const { return m_table; }
    // The state of the shown request as loaded; empty for a new one.
    QString loadedState() const { return m_loadedState; }

protected:
    void EnterBrowseMode() override;
    void ShowRecord() override;
    void ClearRecord() override;
    bool beginApproval() override;

    // Edit state: buttons, fields unlocked, approver and reply only when ticked.
    // The tick is offered for a new request only.
    virtual void enterEditState();
    // Approval: every field locked but approver and reply.
    virtual void lockForApproval();
    // False (after `message`) unless the shown request is pending.
    bool refuseUnlessPending(const QString &message);
    // "已批准" when ticked, else "审核中".
    QString newState() const;
    bool ticked() const;
    // The update of a pending request: with the verdict in approval mode;
    // the state is never taken from the screen otherwise.
    lifecycle::Transition updateTransition() const;
    // Approver and reply as an insert writes them (empty unless ticked).
    lifecycle::Assignments approvalValuesOnInsert() const;

private:
    void setApproverEditable(bool editable);
    void tickChanged(bool checked);

    ApprovalTable m_table;
    QString m_noStateText;
    QString m_loadedState;
    RowHistory *m_changes;
};
