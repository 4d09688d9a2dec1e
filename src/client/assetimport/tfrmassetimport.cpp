/*
 * Runs the import dialog: make a template, open a file, which is checked at once, then import the
 * checked plan or undo the last import. check fills the shared m_sheet, m_plan and m_checked, and
 * forgetCheck clears the plan and the flag. importChecked writes exactly the sheet and plan last
 * checked, with the options the dialog shows. Refusals and failures from both writes reach the
 * user through writeOrTell, and each success is followed by a fresh check.
 */
#include "tfrmassetimport.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>

#include "clientdataset.h"
#include "datagrid.h"
#include "environment.h"
#include "excelexport.h"
#include "help.h"
#include "importreference.h"
#include "importtemplate.h"
#include "importundo.h"
#include "importwriter.h"
#include "lifecycle.h"
#include "loginvalues.h"
#include "prompt.h"
#include "remoteerror.h"
#include "tfrmdatamodule.h"
#include "toolbuttons.h"

namespace {

const QString HelpPage = QStringLiteral("固定资产\\zcdj\\资产导入.html");

// The field names match those built by resultRows, so the grid binds each column to its field.
QList<GridColumn> resultColumns()
{
    return {
        GridColumn{QStringLiteral("I_ROW"), QStringLiteral("行号"), 50, true, QStringLiteral("0")},
        GridColumn{QStringLiteral("N_RESULT"), QStringLiteral("结果"), 50},
        GridColumn{QStringLiteral("N_M_ID"), QStringLiteral("资产编码"), 130},
        GridColumn{QStringLiteral("N_REASON"), QStringLiteral("说明"), 520},
    };
}

// Builds one result row per planned row, in plan order. An error row shows its reasons joined with
// "；", and any other row shows its note.
ResultSet resultRows(const ImportPlan &plan)
{
    ResultSet result{{{QStringLiteral("I_ROW"), QStringLiteral("integer")},
                      {QStringLiteral("N_RESULT"), QStringLiteral("text")},
                      {QStringLiteral("N_M_ID"), QStringLiteral("text")},
                      {QStringLiteral("N_REASON"), QStringLiteral("text")}},
                     {}};
    result.rows.reserve(plan.rows.size());
    for (const PlannedRow &row : plan.rows) {
        const QString reason = row.outcome == RowOutcome::Error ? row.reasons.join(QStringLiteral("；")) : row.note;
        result.rows << QVariantList{row.fileRow, outcomeText(row.outcome), row.code, reason};
    }
    return result;
}

// Runs a write; a refused or failed one is told to the user with `failed`
// in front (a stale screen as it is) and gives false. A lost connection
// goes on up to the shell.
bool writeOrTell(QWidget *parent, const QString &failed, const std::function<void()> &write)
{
    try {
        write();
        return true;
    } catch (const ConnectionLost &) {
        throw;
    } catch (const lifecycle::StaleState &stale) {
        // A refusal already carries its own message, so it is shown without the `failed` prefix.
        inform(parent, QString::fromStdString(stale.what()));
    } catch (const std::exception &failure) {
        inform(parent, failed + QString::fromUtf8(failure.what()));
    }
    return false;
}

// The names a check needs, read on a dataset of its own.
ImportReference loadReference()
{
    ClientDataSet query(&dataModule().SocketConnection1, loginValues().CurProvider);
    ImportReference reference;
    reference.load(query);
    return reference;
}

} // namespace

TfrmAssetImport::TfrmAssetImport(QWidget *parent)
    : QDialog(parent),
      CheckBoxCreate(new QCheckBox(QStringLiteral("自动创建缺少的类别、部门、位置、来源、用途和供应商"), this)),
      CheckBoxSkip(new QCheckBox(QStringLiteral("跳过错误行"), this)),
      LabelFile(new QLabel(QStringLiteral("尚未选择文件"), this)),
      LabelCounts(new QLabel(this)),
      MemoNotes(new QPlainTextEdit(this)),
      GridResult(new DataGrid(this)),
      ProgressBar(new QProgressBar(this)),
      m_result(new ClientDataSet(nullptr, QString(), this))
{
    setObjectName(QStringLiteral("TfrmAssetImport"));
    setWindowTitle(QStringLiteral("资产导入"));
    auto *layout = new QVBoxLayout(this);
    buildToolbar(layout);

    CheckBoxCreate->setObjectName(QStringLiteral("CheckBoxCreate"));
    CheckBoxSkip->setObjectName(QStringLiteral("CheckBoxSkip"));
    LabelFile->setObjectName(QStringLiteral("LabelFile"));
    LabelCounts->setObjectName(QStringLiteral("LabelCounts"));
    MemoNotes->setObjectName(QStringLiteral("MemoNotes"));
    MemoNotes->setReadOnly(true);
    MemoNotes->setMaximumHeight(90);
    GridResult->setObjectName(QStringLiteral("GridResult"));
    GridResult->setColumns(resultColumns());
    GridResult->setDataSet(m_result);
    GridResult->setMinimumRows(12);
    ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    ProgressBar->setVisible(false);

    layout->addWidget(LabelFile);
    auto *choices = new QHBoxLayout;
    choices->addWidget(CheckBoxCreate);
    choices->addWidget(CheckBoxSkip);
    choices->addStretch();
    layout->addLayout(choices);
    layout->addWidget(LabelCounts);
    layout->addWidget(MemoNotes);
    layout->addWidget(GridResult, 1);
    layout->addWidget(ProgressBar);
    resize(860, 560);

    // What would be created depends on the choice: the check is made again.
    connect(CheckBoxCreate, &QCheckBox::toggled, this, &TfrmAssetImport::forgetCheck);
    // Skipping changes only whether Import is allowed, so the check is kept and only the buttons
    // are refreshed.
    connect(CheckBoxSkip, &QCheckBox::toggled, this, &TfrmAssetImport::updateButtons);
    // Starts with nothing checked, so Import and Export are disabled.
    updateButtons();
}

TfrmAssetImport::~TfrmAssetImport() = default;

void TfrmAssetImport::buildToolbar(QVBoxLayout *layout)
{
    auto *toolbar = new QToolBar(this);
    toolbar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    const auto add = [toolbar](const char *name, const char *caption, QStyle::StandardPixmap icon) {
        return addToolButton(toolbar, QString::fromLatin1(name), QString::fromUtf8(caption), icon);
    };
    ToolBtnTemplate = add("ToolBtnTemplate", "生成导入模板", QStyle::SP_FileIcon);
    ToolBtnOpen = add("ToolBtnOpen", "选择文件", QStyle::SP_DialogOpenButton);
    ToolBtnCheck = add("ToolBtnCheck", "检查", QStyle::SP_FileDialogContentsView);
    ToolBtnImport = add("ToolBtnImport", "导入", QStyle::SP_DialogSaveButton);
    ToolBtnUndo = add("ToolBtnUndo", "撤销导入", QStyle::SP_ArrowBack);
    toolbar->addSeparator();
    ToolBtnExport = add("ToolBtnExport", "导到Excel", QStyle::SP_DriveFDIcon);
    ToolBtnHelp = add("ToolBtnHelp", "帮助", QStyle::SP_DialogHelpButton);
    ToolBtnClose = add("ToolBtnClose", "关闭", QStyle::SP_DialogCloseButton);
    layout->addWidget(toolbar);

    connect(ToolBtnTemplate, &QToolButton::clicked, this, &TfrmAssetImport::makeTemplate);
    connect(ToolBtnOpen, &QToolButton::clicked, this, &TfrmAssetImport::openFile);
    connect(ToolBtnCheck, &QToolButton::clicked, this, &TfrmAssetImport::check);
    connect(ToolBtnImport, &QToolButton::clicked, this, &TfrmAssetImport::importChecked);
    connect(ToolBtnUndo, &QToolButton::clicked, this, &TfrmAssetImport::undoLast);
    connect(ToolBtnExport, &QToolButton::clicked, this, &TfrmAssetImport::exportResult);
    connect(ToolBtnHelp, &QToolButton::clicked, this, [this] { ShowHelpFile(HelpPage, this); });
    connect(ToolBtnClose, &QToolButton::clicked, this, &QDialog::close);
}

ImportOptions TfrmAssetImport::options() const
{
    // importChecked calls this again for the write. Toggling the create box forgets the check, so
    // the re-plan uses the choice the user saw.
    return {CheckBoxCreate->isChecked(), environment::today()};
}

void TfrmAssetImport::makeTemplate()
{
    const QString path = prompt().saveFileName(this, QStringLiteral("生成导入模板"), QStringLiteral("资产导入模板.xlsx"),
                                               QStringLiteral("Excel 工作簿 (*.xlsx)"));
    if (path.isEmpty())
        return;
    QString error;
    if (!writeImportTemplate(path, loadReference(), &error)) {
        inform(this, error);
        return;
    }
    inform(this, QStringLiteral("导入模板已保存到“%1”。").arg(path));
}

void TfrmAssetImport::openFile()
{
    const QString path = prompt().openFileName(this, QStringLiteral("选择导入文件"), QString(),
                                               QStringLiteral("表格文件 (*.xlsx *.xls *.csv);;所有文件 (*)"));
    if (path.isEmpty())
        return;
    m_path = path;
    LabelFile->setText(QStringLiteral("文件：") + path);
    // Opening a file checks it at once, replacing any plan from an earlier file.
    check();
}

void TfrmAssetImport::check()
{
    if (m_path.isEmpty()) {
        inform(this, QStringLiteral("请先选择要导入的文件！"));
        return;
    }
    // Forgets the old plan before reading, so a file that fails to read leaves no stale plan and
    // Import is disabled.
    forgetCheck();
    QString error;
    ImportSheet sheet;
    if (!readImportSheet(m_path, &sheet, &error)) {
        inform(this, error);
        return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The guard restores the cursor even when planImport throws.
    const auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    // Keeps the read rows, so the import plans exactly what was checked without reading the file
    // again.
    m_sheet = std::move(sheet);
    m_plan = planImport(m_sheet, loadReference(), options());
    m_checked = true;
    showPlan();
}

void TfrmAssetImport::forgetCheck()
{
    m_checked = false;
    m_plan = ImportPlan();
    m_result->close();
    LabelCounts->clear();
    MemoNotes->clear();
    updateButtons();
}

void TfrmAssetImport::showPlan()
{
    m_result->load(resultRows(m_plan));
    LabelCounts->setText(m_plan.summary());
    QStringList notes;
    if (!m_plan.ignoredHeaders.isEmpty())
        notes << QStringLiteral("以下列不导入：") + m_plan.ignoredHeaders.join(QStringLiteral("、"));
    if (!m_plan.creations.isEmpty()) {
        QStringList created;
        for (const ImportCreation &creation : std::as_const(m_plan.creations))
            created << creation.text();
        notes << QStringLiteral("将自动创建：") + created.join(QStringLiteral("、"));
    }
    MemoNotes->setPlainText(notes.join(u'\n'));
    updateButtons();
}

void TfrmAssetImport::updateButtons()
{
    // Something is written only if the plan has New or Update rows. For example, 0 new, 0 updated
    // and 3 error rows keep Import disabled even with skipping ticked.
    const bool writes = m_checked && m_plan.newCount + m_plan.updateCount > 0;
    ToolBtnImport->setEnabled(writes && (m_plan.errorCount == 0 || CheckBoxSkip->isChecked()));
    ToolBtnExport->setEnabled(m_checked);
}

void TfrmAssetImport::importChecked()
{
    // Repeats the rules behind the button state, this time with a message for each case.
    if (!m_checked) {
        inform(this, QStringLiteral("请先检查要导入的文件！"));
        return;
    }
    if (m_plan.errorCount > 0 && !CheckBoxSkip->isChecked()) {
        inform(this, QStringLiteral("有 %1 行错误，请改正后重新检查，或勾选“跳过错误行”。").arg(m_plan.errorCount));
        return;
    }
    if (m_plan.newCount + m_plan.updateCount == 0) {
        inform(this, QStringLiteral("没有需要导入的行。"));
        return;
    }
    if (!askYesNo(this, QStringLiteral("将新增 %1 条、更新 %2 条资产，确定导入吗？").arg(m_plan.newCount).arg(m_plan.updateCount)))
        return;
    ProgressBar->setVisible(true);
    ProgressBar->setValue(0);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Hides the bar and restores the cursor whether the write succeeds, is refused or throws.
    const auto restore = qScopeGuard([this] {
        QApplication::restoreOverrideCursor();
        ProgressBar->setVisible(false);
    });
    ImportOutcome outcome;
    const bool written = writeOrTell(this, QStringLiteral("导入失败，没有写入任何资产："), [&] {
        outcome = writeImport(m_sheet, m_plan, options(), CheckBoxSkip->isChecked(), [this](int done, int total) {
            // The range is set on every call because the total is known only inside the writer.
            ProgressBar->setRange(0, total);
            ProgressBar->setValue(done);
            // Repaints the bar while excluding user input, so no click reaches the dialog in the
            // middle of the transaction.
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        });
    });
    if (!written)
        return;
    inform(this, QStringLiteral("导入完成：新增 %1 条，更新 %2 条。").arg(outcome.added).arg(outcome.updated));
    // Checks again against the set as it now stands, so the grid no longer shows the plan that was
    // just written.
    check();
}

void TfrmAssetImport::undoLast()
{
    const LastImport last = lastImport();
    if (last.batch.isEmpty()) {
        inform(this, QStringLiteral("没有可以撤销的导入！"));
        return;
    }
    if (!askYesNoDestructive(this, QStringLiteral("确定撤销 %1 在 %2 的导入（新增 %3 条，更新 %4 条）吗？")
                            .arg(last.user, last.date)
                            .arg(last.added)
                            .arg(last.updated)))
        return;
    UndoOutcome outcome;
    const bool undone = writeOrTell(this, QStringLiteral("撤销失败，资产没有改变："), [&] {
        // The cursor is set and restored inside the lambda, so it is back to normal before
        // writeOrTell shows any message.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        const auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
        // Passes the batch the user confirmed, so the undo is refused if another import has
        // replaced it since.
        outcome = undoLastImport(last.batch);
    });
    if (!undone)
        return;
    inform(this, QStringLiteral("已撤销最近一次导入：删除 %1 条，恢复 %2 条。").arg(outcome.removed).arg(outcome.restored));
    // Re-checks only when a plan is shown. Calling check with no file would only ask the user to
    // pick one.
    if (m_checked)
        check();
}

void TfrmAssetImport::exportResult()
{
    // A check that produced no rows has nothing to export, so it gets the same message as no check
    // at all.
    if (!m_checked || m_result->isEmpty()) {
        inform(this, QStringLiteral("没有可导出的检查结果！"));
        return;
    }
    ExportGridToExcel(*GridResult, QStringLiteral("资产导入检查"), this);
}
