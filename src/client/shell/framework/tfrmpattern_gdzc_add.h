#pragma once

#include <QDialog>

#include "fieldbindings.h"
#include "lifecycle.h"

class ClientDataSet;
class QLabel;
class QMenu;
class QStatusBar;
class QToolBar;
class QToolButton;
class QVBoxLayout;

// The document screen: one document at a time, paged through the browse
// set ADOQryScan, with new / modify / delete / save / cancel, printing and
// help. A derived screen declares its fields (fields()), its browse SQL,
// its statements (WriteRecord) and its messages; the base runs the states,
// the transaction and the log row.
class Tfrmpattern_GDZC_Add : public QDialog
{
    Q_OBJECT

public:
    enum class Opening {
        NewDocument, // from the menu: start a new document
        Browse,      // from its query screen: show the chosen document
        Approval,    // from its approval screen: the chosen request, for a verdict (startApproval)
    };

    explicit Tfrmpattern_GDZC_Add(QWidget *parent = nullptr);
    ~Tfrmpattern_GDZC_Add() override;

    // Creation conventions: open the browse set, then start a new document
    // or show the one whose `keyColumn` is `key`. Call once after construction.
    // False when that document is not in the browse set (any more): nothing
    // is shown and the caller tells the user instead of opening the screen.
    bool start(Opening opening, const QString &keyColumn = {}, const QString &key = {});
    // Approval opening: shows the document whose `keyColumn` is `key` and
    // puts it into its verdict edit (beginApproval). False, after telling the
    // user, when the document is gone or can no longer be decided; nothing
    // else is shown in its place. A successful save then closes the screen.
    bool startApproval(const QString &keyColumn, const QString &key, const QString &verdict);
    Opening opening() const { return m_opening; }
    bool inApproval() const { return m_opening == Opening::Approval; }
    // The state an approval writes ("已批准" or "未通过").
    QString verdict() const { return m_verdict; }

    int EditMode = -1; // 1 new, 0 modify, -1 neither

    QToolButton *ToolBtnFirst;
    QToolButton *ToolBtnPrior;
    QToolButton *ToolBtnNext;
    QToolButton *ToolBtnLast;
    QToolButton *ToolBtnNew;
    QToolButton *ToolBtnIn;
    QToolButton *ToolBtnMod;
    QToolButton *ToolBtnDel;
    QToolButton *ToolButton2; // "完成": hidden
    QToolButton *ToolBtnSave;
    QToolButton *ToolBtnCancel;
    QToolButton *ToolBtnPrint;
    QToolButton *ToolButton1; // "帮助"
    QToolButton *ToolBtnClose;
    QAction *NPreviewPrint;
    QAction *NModPrint;
    QAction *NRestorePrint;

    QStatusBar *statusBar() const { return m_status; }
    QString statusText(int panel) const;
    ClientDataSet &browseSet() const;

    void SetBrowseButtons();
    void SetEditButtons();
    // Writes the document in one transaction with its log row; false (after
    // telling the user why) when anything failed, leaving the input as it was.
    // Malformed amounts are refused before anything is sent.
    bool SaveRecord();
    void DeleteRecord();

protected:
    // The four document operations.
    virtual void EnterBrowseMode();
    virtual void ShowRecord();
    virtual void ClearRecord();
    virtual void WriteRecord(const QString &action) = 0; // "insert", "update", "delete"

    // What a derived screen declares.
    virtual QString browseSql() const = 0;
    virtual int helpTopic() const { return 0; }
    // Approval opening, the document shown in browse state: enter the
    // verdict edit. False after telling the user why it cannot be decided.
    virtual bool beginApproval() { return false; }
    FieldBindings &fields() { return m_fields; }
    // The document's own row: every modify and delete the base writes is
    // checked against this row as it was last shown (its row version), so
    // nothing another workstation saved meanwhile is overwritten. Cards
    // give their own `changedMessage`.
    void setStoredRow(const QString &table, const QString &keyColumn,
                      const QString &changedMessage = lifecycle::DocumentChangedMessage);
    // The shown document as loaded; claims it inside a write of the screen's own.
    const lifecycle::LoadedRow &loadedRow() const { return m_loaded; }
    void claimLoadedRow(ClientDataSet &dataSet) const;
    // Reads the browse set again and shows the document shown before (the
    // first one when it is gone), in browse state: after losing a race.
    void reloadShown();
    // Panel1's title and the client area Panel2 for the screen's fields.
    void setTitle(const QString &title);
    QWidget *Panel2() const { return m_panel2; }

    // Toolbar handlers; derived screens call the base first when they extend.
    virtual void ToolBtnFirstClick();
    virtual void ToolBtnPriorClick();
    virtual void ToolBtnNextClick();
    virtual void ToolBtnLastClick();
    virtual void ToolBtnNewClick();
    virtual void ToolBtnInClick() {}
    virtual void ToolBtnModClick();
    virtual void ToolBtnDelClick() {}
    virtual void ToolBtnSaveClick() {}
    virtual void ToolBtnCancelClick();
    virtual void ToolBtnHelpClick();
    // Print menu items; the printing layer fills them in.
    virtual void printPreview() {}
    virtual void modifyPrintFormat() {}
    virtual void restorePrintFormat() {}

    void setStatusText(int panel, const QString &text);
    // A required field: false after `message` (focus on the field) when it is empty.
    bool require(QWidget *field, const QString &message);
    // Takes a toolbar button off this screen (the card has no "删除").
    void hideToolButton(QToolButton *button);
    void showToolButton(QToolButton *button);
    // Reopens the browse set and shows the document with `key` in `keyColumn`.
    void reopenAt(const QString &keyColumn, const QString &key);
    // SaveRecord, then show the saved document again (reopenAt), or close
    // the screen after an approval. False when the save failed (input kept).
    bool saveAndShow(const QString &keyColumn, const QString &key);

    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void reject() override;

private:
    // WriteRecord(action) and the log row in one transaction; false after
    // telling the user `failure`.
    bool runWrite(const QString &action, const QString &logAction, const QString &failure);
    bool amountsAreValid();
    // Every input of the screen as the edit state began, after the screen
    // filled it in (bound or not: a supplier picked into the card counts):
    // closing asks only when the user changed something since.
    QStringList shownInput() const;
    void rememberInput() { m_inputAtEdit = shownInput(); }
    bool inputChanged() const { return shownInput() != m_inputAtEdit; }

    FieldBindings m_fields;
    QStringList m_inputAtEdit;
    lifecycle::LoadedRow m_loaded;
    Opening m_opening = Opening::NewDocument;
    QString m_verdict;
    QLabel *m_title;
    QWidget *m_panel2;
    QStatusBar *m_status;
    QList<QLabel *> m_panels;
    QMenu *m_printMenu;
    QToolBar *m_toolbar;
};
