/*
 * Base for the repair, maintenance and overhaul screens. It builds the number and state header,
 * the asset block, a print menu whose header record comes from ADOQryScan, and the change history
 * beside the details. ShowRecord and ClearRecord extend the generic ones to keep the history,
 * number, stored asset and asset block in step. complete runs a final action as one transaction
 * and reopens at the number; insertSql builds the quoted insert statements subclasses write.
 */
#include "upkeepdocument.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include "assetfields.h"
#include "clientdataset.h"
#include "fieldgrid.h"
#include "lendingform.h"
#include "lifecycle.h"
#include "printmenu.h"
#include "prompt.h"
#include "sqlroutines.h"
#include "reportdata.h"
#include "rowhistory.h"
#include "tfrmdatamodule.h"
#include "transaction.h"

const QString UpkeepDocument::CompleteQuestion = QStringLiteral("该操作不可恢复，还要继续吗?");
const QString UpkeepDocument::CompleteFailed = QStringLiteral("   操作失败!  ");

UpkeepDocument::UpkeepDocument(const QString &caption, const QString &layout, bool withSupplier, QWidget *parent)
    : Tfrmpattern_GDZC_Add(parent),
      LabelNo(new QLabel(Panel2())),
      LabelState(new QLabel(Panel2())),
      m_assets(new AssetFields(Panel2(), withSupplier))
{
    setWindowTitle(caption);
    setTitle(caption);
    hideToolButton(ToolBtnIn);
    m_print = new PrintMenu(layout, [](ReportData &data) {
        data.addRecord(QStringLiteral("header"), dataModule().ADOQryScan);
    }, this);
    m_print->setTexts(lendingform::printTexts());
    LabelState->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_changes = RowHistory::besideDetails(Panel2(), {ToolBtnNew, ToolBtnMod});
    m_changes->setFieldCaptions(fields());
}

UpkeepDocument::~UpkeepDocument() = default;

QGridLayout *UpkeepDocument::layOut(const QString &codeCaption, const QList<QPair<QString, QWidget *>> &cells)
{
    QWidget *panel = Panel2();
    auto *layout = new QVBoxLayout(panel);
    auto *header = new QHBoxLayout;
    header->addWidget(LabelNo);
    header->addStretch();
    header->addWidget(LabelState);
    layout->addLayout(header);

    auto *grid = new QGridLayout;
    // Two labelled cells per row, with the asset block's cells ahead of the subclass's.
    constexpr int PerRow = 2;
    addLabelledCells(grid, panel, m_assets->cells(codeCaption) + cells, PerRow);
    layout->addLayout(grid);
    layout->addStretch();
    resize(820, 620);
    return grid;
}

// With shown false the label stays empty; later calls from showStored and ClearRecord pass the
// last shown flag.
void UpkeepDocument::setNumber(const QString &number, bool shown)
{
    m_number = number;
    m_showNumber = shown;
    LabelNo->setText(shown ? QStringLiteral("单号：") + number : QString());
}

void UpkeepDocument::showStored(const QString &numberColumn, const QString &assetColumn)
{
    const ClientDataSet &row = browseSet();
    setNumber(row.text(numberColumn), m_showNumber);
    // The stored asset is kept apart from the asset block, so WriteRecord can compare the two
    // after editing.
    m_storedAsset = row.text(assetColumn);
    m_assets->load(row, assetColumn);
    setStatusText(1, QStringLiteral("制单人:") + row.text(QStringLiteral("N_REG_NAME")));
    setStatusText(2, QStringLiteral("制单日期:") + row.text(QStringLiteral("D_REG_DATE")));
}

void UpkeepDocument::ShowRecord()
{
    Tfrmpattern_GDZC_Add::ShowRecord();
    m_changes->showRow(loadedRow());
}

void UpkeepDocument::ClearRecord()
{
    Tfrmpattern_GDZC_Add::ClearRecord();
    // After the generic clear, the history panel shows whatever loadedRow now returns.
    m_changes->showRow(loadedRow());
    setNumber(QString(), m_showNumber);
    LabelState->clear();
    m_storedAsset.clear();
    m_assets->clear();
}

void UpkeepDocument::EnterBrowseMode()
{
    Tfrmpattern_GDZC_Add::EnterBrowseMode();
    m_assets->setEditing(false);
}

void UpkeepDocument::enterEditState()
{
    SetEditButtons();
    fields().setEditable(true);
    // When EditMode is 0 the asset block gets the stored asset; otherwise it gets an empty key.
    m_assets->setEditing(true, EditMode == 0 ? m_storedAsset : QString());
}

bool UpkeepDocument::complete(const QString &keyColumn, const std::function<void(ClientDataSet &)> &statements)
{
    // Without a number there is nothing to complete, so the user is not asked.
    if (m_number.isEmpty())
        return false;
    if (prompt().message(this, QString(), CompleteQuestion, QMessageBox::Yes | QMessageBox::No, Prompt::Icon::Question)
        != QMessageBox::Yes)
        return false;
    if (!writeInTransaction(this, [this, &statements] {
            // claimLoadedRow runs on the same query inside the transaction, before the caller's
            // statements.
            claimLoadedRow(dataModule().ADOQryComm);
            statements(dataModule().ADOQryComm);
        }, CompleteFailed)) {
        // What another workstation did instead is shown, with its buttons.
        reloadShown();
        return false;
    }
    // Only a successful transaction reopens at the number; a failed one reloads what is now
    // stored.
    reopenAt(keyColumn, m_number);
    return true;
}

void UpkeepDocument::printPreview()
{
    m_print->preview();
}

void UpkeepDocument::modifyPrintFormat()
{
    m_print->editLayout();
}

void UpkeepDocument::restorePrintFormat()
{
    m_print->restoreDefault();
}

// Each value is escaped and quoted, numbers included: table T with ("A","1"),("B","z") gives
// insert into T(A, B) Values('1','z').
QString UpkeepDocument::insertSql(const QString &table, const QList<QPair<QString, QString>> &values)
{
    QStringList columns;
    QStringList inserted;
    for (const auto &[column, value] : values) {
        columns << column;
        inserted << u'\'' + sqlEscape(value) + u'\'';
    }
    return QStringLiteral("insert into ") + table + u'(' + columns.join(QStringLiteral(", ")) + QStringLiteral(") Values(")
           + inserted.join(u',') + u')';
}
