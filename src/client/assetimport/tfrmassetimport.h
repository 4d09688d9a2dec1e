#pragma once

#include <QDialog>

#include <memory>

#include "importplan.h"
#include "importsheet.h"

class ClientDataSet;
class DataGrid;
class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QToolButton;

// 资产导入: a template, a dry run that says row by row what an import
// would do, the import itself in one transaction, and the undo of the
// last import.
class TfrmAssetImport : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmAssetImport(QWidget *parent = nullptr);
    ~TfrmAssetImport() override;

    QToolButton *ToolBtnTemplate;
    QToolButton *ToolBtnOpen;
    QToolButton *ToolBtnCheck;
    QToolButton *ToolBtnImport;
    QToolButton *ToolBtnUndo;
    QToolButton *ToolBtnExport;
    QToolButton *ToolBtnHelp;
    QToolButton *ToolBtnClose;
    QCheckBox *CheckBoxCreate;
    QCheckBox *CheckBoxSkip;
    QLabel *LabelFile;
    QLabel *LabelCounts;
    QPlainTextEdit *MemoNotes;
    DataGrid *GridResult;
    QProgressBar *ProgressBar;

    void makeTemplate();
    void openFile();
    // The dry run of the chosen file, read again from disk.
    void check();
    void importChecked();
    void undoLast();
    void exportResult();

    // The last dry run; empty before the first.
    const ImportPlan &plan() const { return m_plan; }
    bool isChecked() const { return m_checked; }

private:
    void buildToolbar(class QVBoxLayout *layout);
    void showPlan();
    void forgetCheck();
    void updateButtons();
    ImportOptions options() const;

    ClientDataSet *m_result;
    QString m_path;
    ImportSheet m_sheet;
    ImportPlan m_plan;
    bool m_checked = false;
};
