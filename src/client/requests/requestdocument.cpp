/*
 * Implements the screen that purchase, change and disposal requests share. The constructor binds
 * approver and reply to the kind's table and connects the approval tick; toggling the tick fills
 * or clears those two fields and unlocks or locks them. ShowRecord and ClearRecord keep
 * m_loadedState, the status label and the change history in step with the browse set.
 * beginApproval, refuseUnlessPending and updateTransition all read m_loadedState, so they depend
 * on ShowRecord having run for the shown row.
 */
#include "requestdocument.h"

#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>

#include "assetstates.h"
#include "clientdataset.h"
#include "loginvalues.h"
#include "prompt.h"
#include "rightcheckbox.h"
#include "rowhistory.h"

RequestDocument::RequestDocument(const ApprovalTable &table, int approvalRight, const QString &noStateText, QWidget *parent)
    : Tfrmpattern_GDZC_Add(parent),
      CheckBoxSH(new RightCheckBox(QStringLiteral("审核通过"), approvalRight, Panel2())),
      LabeledEditPiZR(new QLineEdit(Panel2())),
      LabeledEditPiZHiuF(new QLineEdit(Panel2())),
      Label10(new QLabel(noStateText, Panel2())),
      m_table(table),
      m_noStateText(noStateText),
      m_changes(RowHistory::besideDetails(Panel2(), {ToolBtnNew, ToolBtnMod}))
{
    // Points the stored row at this kind's table and key column; the approver and reply bindings
    // below name columns of that same table.
    setStoredRow(m_table.table, m_table.keyColumn);
    m_changes->setFieldCaptions(fields());
    QFont stateFont = Label10->font();
    stateFont.setBold(true);
    stateFont.setPointSize(stateFont.pointSize() + 2);
    Label10->setFont(stateFont);
    fields().bind(m_table.approverColumn, LabeledEditPiZR);
    fields().bind(m_table.replyColumn, LabeledEditPiZHiuF);
    // tickChanged runs only while the box's signals are live; EnterBrowseMode blocks them before
    // it unticks, so approver and reply are not cleared there.
    connect(CheckBoxSH, &QCheckBox::toggled, this, &RequestDocument::tickChanged);
}

void RequestDocument::setApproverEditable(bool editable)
{
    for (QLineEdit *edit : {LabeledEditPiZR, LabeledEditPiZHiuF}) {
        edit->setReadOnly(!editable);
        // Locked fields get the filled tool-tip background so they look read-only; editable ones
        // go back to the normal base colour without auto-fill.
        edit->setBackgroundRole(editable ? QPalette::Base : QPalette::ToolTipBase);
        edit->setAutoFillBackground(!editable);
    }
}

void RequestDocument::tickChanged(bool checked)
{
    if (checked) {
        // Ticking makes the logged-in user the approver. Unticking wipes both fields, so a pending
        // update built from them carries no approver or reply.
        LabeledEditPiZR->setText(loginValues().CurUserName);
    } else {
        LabeledEditPiZR->clear();
        LabeledEditPiZHiuF->clear();
    }
    setApproverEditable(checked);
}

void RequestDocument::EnterBrowseMode()
{
    Tfrmpattern_GDZC_Add::EnterBrowseMode();
    {
        // Blocked so that unticking here does not reach tickChanged, which would clear the loaded
        // approver and reply.
        const QSignalBlocker blocker(CheckBoxSH);
        CheckBoxSH->setChecked(false);
    }
    CheckBoxSH->hide();
    setApproverEditable(false);
}

void RequestDocument::ShowRecord()
{
    // With no row to show, falls back to ClearRecord, which leaves the label on the no-state text
    // and m_loadedState empty.
    if (browseSet().isEmpty()) {
        ClearRecord();
        return;
    }
    Tfrmpattern_GDZC_Add::ShowRecord();
    // Kept for beginApproval and refuseUnlessPending, which compare it with the pending state.
    m_loadedState = browseSet().text(m_table.stateColumn);
    Label10->setText(m_loadedState);
    m_changes->showRow(loadedRow());
}

void RequestDocument::ClearRecord()
{
    Tfrmpattern_GDZC_Add::ClearRecord();
    m_loadedState.clear();
    Label10->setText(m_noStateText);
    m_changes->showRow(loadedRow());
}

void RequestDocument::enterEditState()
{
    SetEditButtons();
    fields().setEditable(true);
    CheckBoxSH->setEnabled(true);
    // The tick is shown only when EditMode is 1, which the header gives as the new-request case;
    // on modify it stays hidden.
    CheckBoxSH->setVisible(EditMode == 1);
    // Approver and reply follow the tick, so with the tick off they stay locked during editing.
    setApproverEditable(ticked());
}

void RequestDocument::lockForApproval()
{
    fields().setEditable(false);
    CheckBoxSH->hide();
    setApproverEditable(true);
}

bool RequestDocument::beginApproval()
{
    // The list may be older than the request: another approver may have decided it.
    if (m_loadedState != requeststate::Pending) {
        inform(this, lifecycle::DocumentChangedMessage);
        return false;
    }
    // Modify must come first: the subclasses' ToolBtnModClick calls enterEditState, which unlocks
    // every field. lockForApproval afterwards locks all of them except approver and reply.
    ToolBtnModClick();
    lockForApproval();
    LabeledEditPiZR->setText(loginValues().CurUserName);
    LabeledEditPiZR->setFocus();
    // The label shows verdict() for as long as the approval stays open.
    Label10->setText(verdict());
    return true;
}

bool RequestDocument::refuseUnlessPending(const QString &message)
{
    // False tells the caller to go on. True means the user has already been told, and the caller
    // must stop.
    if (m_loadedState == requeststate::Pending)
        return false;
    inform(this, message);
    return true;
}

bool RequestDocument::ticked() const
{
    return CheckBoxSH->isChecked();
}

QString RequestDocument::newState() const
{
    // A ticked new request is approved at once; otherwise it starts pending.
    return ticked() ? requeststate::Approved : requeststate::Pending;
}

lifecycle::Transition RequestDocument::updateTransition() const
{
    // In approval mode the table builds the verdict transition from verdict() and both fields.
    // Otherwise a pending update writes approver and reply as typed and never a state.
    if (inApproval())
        return m_table.verdict(verdict(), LabeledEditPiZR->text(), LabeledEditPiZHiuF->text());
    return m_table.pending({{m_table.approverColumn, LabeledEditPiZR->text()},
                            {m_table.replyColumn, LabeledEditPiZHiuF->text()}});
}

lifecycle::Assignments RequestDocument::approvalValuesOnInsert() const
{
    const bool approved = ticked();
    // An unticked insert stores empty strings for both, whatever the fields hold.
    return {{m_table.approverColumn, approved ? LabeledEditPiZR->text() : QString()},
            {m_table.replyColumn, approved ? LabeledEditPiZHiuF->text() : QString()}};
}
