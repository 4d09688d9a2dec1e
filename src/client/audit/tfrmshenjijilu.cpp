/*
 * Shows the server's audit records for a chosen period and set of filters. The query button
 * gathers the date, user, computer, table and asset filters into an AuditFilter, fetches the
 * records from the server, sorts them by ID and loads them into ADOQryTotal. DBGridTotal shows
 * that dataset through the columns of recordColumns. After each load, the computers seen are added
 * to the computer box for later queries. Print and 校验 buttons are added to the inherited toolbar
 * in place of the hidden 单据 button, and printing and Excel export work on the rows currently
 * loaded.
 */
#include "tfrmshenjijilu.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>

#include "auditchanges.h"
#include "auditnames.h"
#include "auditrecord.h"
#include "clientdataset.h"
#include "datagrid.h"
#include "datebox.h"
#include "excelexport.h"
#include "help.h"
#include "operationlog.h"
#include "printmenu.h"
#include "prompt.h"
#include "remoteerror.h"
#include "sqlroutines.h"
#include "tfrmdatamodule.h"
#include "themeicons.h"

namespace {

const QString Module = QStringLiteral("系统功能");
const QString HelpPage = QStringLiteral("进销存\\审计记录.html");

// Field names here must match the column names ToolBtnQryClick gives its ResultSet. TABLE_CODE and
// HASH are loaded but hidden, so prints, which take only visible columns, leave them out. The ID
// footer carries the 合计 caption and the AT footer counts the rows.
QList<GridColumn> recordColumns()
{
    return {
        GridColumn{QStringLiteral("ID"), QStringLiteral("编号"), 60, true, QStringLiteral("0")}.withFooter(GridFooter::Text,
                                                                                                    QStringLiteral(" 合计：")),
        GridColumn{QStringLiteral("AT"), QStringLiteral("时间"), 140}.withFooter(GridFooter::Count),
        {QStringLiteral("USER"), QStringLiteral("用户"), 80},
        {QStringLiteral("COMPUTER"), QStringLiteral("计算机"), 100},
        {QStringLiteral("ADDRESS"), QStringLiteral("地址"), 100},
        {QStringLiteral("TABLE_NAME"), QStringLiteral("表"), 90},
        {QStringLiteral("ROW_KEY"), QStringLiteral("记录"), 130},
        {QStringLiteral("KIND"), QStringLiteral("操作"), 60},
        {QStringLiteral("CHANGES"), QStringLiteral("变动内容"), 380},
        {QStringLiteral("CAUSE"), QStringLiteral("相关单据"), 150},
        GridColumn{QStringLiteral("TABLE_CODE"), QStringLiteral("表名")}.hidden(),
        GridColumn{QStringLiteral("HASH"), QStringLiteral("校验码")}.hidden(),
    };
}

// The user and computer boxes are editable, so a name not in the list can still be typed as a
// filter; the table box is not, so only listed tables can be chosen.
QComboBox *editableBox(QWidget *parent)
{
    auto *box = new QComboBox(parent);
    box->setEditable(true);
    box->setMinimumWidth(100);
    return box;
}

} // namespace

TfrmShenJiJiLu::TfrmShenJiJiLu(QWidget *parent)
    : TfrmPattern_GDZC_Qry(parent),
      ComboUser(editableBox(this)),
      ComboComputer(editableBox(this)),
      ComboTable(new QComboBox(this)),
      EditAsset(new QLineEdit(this))
{
    setWindowTitle(QStringLiteral("审计记录"));
    // The blank first entry has empty item data, which ToolBtnQryClick passes as the table filter
    // when no table is chosen; ToolBtnClearClick returns to it by index 0.
    ComboTable->addItem(QString(), QString());
    for (const auto &[table, name] : audit::tables())
        ComboTable->addItem(name, table);
    EditAsset->setMinimumWidth(130);

    QHBoxLayout *filters = filterRow();
    filters->addSpacing(8);
    // Each caption is placed before its field, in this order, after what filterRow already holds.
    const QList<QPair<QString, QWidget *>> cells = {
        {QStringLiteral("用户："), ComboUser},
        {QStringLiteral("计算机："), ComboComputer},
        {QStringLiteral("表："), ComboTable},
        {QStringLiteral("资产编号："), EditAsset},
    };
    for (const auto &[caption, field] : cells) {
        filters->addWidget(new QLabel(caption, this));
        filters->addWidget(field);
    }

    // No document behind a record to open: 打印 and 校验 take 单据's place.
    auto *toolbar = findChild<QToolBar *>();
    QAction *help = nullptr;
    // Actions are matched through their widgets: the 单据 button's action is hidden, and the help
    // button's action is kept as the point before which the new buttons are inserted.
    for (QAction *action : toolbar->actions()) {
        if (toolbar->widgetForAction(action) == ToolBtnBill)
            action->setVisible(false);
        if (toolbar->widgetForAction(action) == ToolButton1)
            help = action;
    }
    const auto insert = [this, toolbar, help](const QString &name, const QString &caption, const QString &icon) {
        auto *button = new QToolButton(this);
        button->setObjectName(name);
        button->setText(caption);
        button->setIcon(themeIcon(icon));
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        toolbar->insertWidget(help, button);
        return button;
    };
    ToolBtnPrint = insert(QStringLiteral("ToolBtnPrint"), QStringLiteral("打印"), toolIconName(QStringLiteral("打印")));
    ToolBtnVerify = insert(QStringLiteral("ToolBtnVerify"), QStringLiteral("校验"), toolIconName(QStringLiteral("校验")));

    DBGridTotal->setColumns(recordColumns());
    // The report is filled at print time, so it takes the grid columns visible then and every row
    // loaded in ADOQryTotal at that moment.
    m_print = new PrintMenu(QStringLiteral("ShenJiJiLu.html"), [this](ReportData &data) {
        QList<ReportData::ListColumn> columns;
        for (const GridColumn &column : DBGridTotal->visibleColumns())
            columns << ReportData::ListColumn{column.field, column.caption};
        data.setValue(QStringLiteral("title"), title());
        data.addRows(QStringLiteral("rows"), *ADOQryTotal, columns);
    }, this);
    m_print->attach(ToolBtnPrint);
    connect(ToolBtnVerify, &QToolButton::clicked, this, &TfrmShenJiJiLu::verifyChain);
    // Every connection from the help button to this form, including any the base class made, is
    // removed, so a click opens only this form's help page.
    disconnect(ToolButton1, nullptr, this, nullptr);
    connect(ToolButton1, &QToolButton::clicked, this, [this] { ShowHelpFile(HelpPage, this); });
    resize(1100, 620);
}

TfrmShenJiJiLu::~TfrmShenJiJiLu() = default;

void TfrmShenJiJiLu::fillFilters()
{
    // The blank first entry means no user filter. The names come from the shared ADOQryComm, whose
    // content this query replaces.
    ComboUser->clear();
    ComboUser->addItem(QString());
    ClientDataSet &query = dataModule().ADOQryComm;
    OpenSql(query, QStringLiteral("select YHMC from YH order by YHCODE"));
    for (query.first(); !query.eof(); query.next())
        ComboUser->addItem(query.text(QStringLiteral("YHMC")));
    ComboUser->setCurrentIndex(0);
}

void TfrmShenJiJiLu::ToolBtnClearClick()
{
    // The base class resets its own filters first; then this form's filters go back to empty, and
    // the table box returns to its blank first entry.
    TfrmPattern_GDZC_Qry::ToolBtnClearClick();
    ComboUser->setCurrentText(QString());
    ComboComputer->setCurrentText(QString());
    ComboTable->setCurrentIndex(0);
    EditAsset->clear();
}

QString TfrmShenJiJiLu::assetKeyOf(const QString &typed) const
{
    ClientDataSet &query = dataModule().ADOQryComm;
    OpenSql(query, QStringLiteral("select N_ID from T_ENTERPRISE where N_ID = '") + sqlEscape(typed)
                       + QStringLiteral("' or N_M_ID = '") + sqlEscape(typed) + u'\'');
    // The typed text is kept when it is itself a key (N_ID, compared case-insensitively) or when
    // no row or several rows match. Only a single row found through N_M_ID gives its N_ID instead;
    // for example, an asset code matching one row whose N_ID differs returns that N_ID.
    if (query.locate(QStringLiteral("N_ID"), typed, Qt::CaseInsensitive) || query.recordCount() != 1)
        return typed;
    return query.text(QStringLiteral("N_ID"));
}

void TfrmShenJiJiLu::ToolBtnQryClick()
{
    AuditFilter filter;
    filter.from = DBDateTimeEditEh1->text();
    filter.to = DBDateTimeEditEh2->text();
    filter.user = ComboUser->currentText();
    filter.computer = ComboComputer->currentText();
    filter.table = ComboTable->currentData().toString();
    const QString asset = EditAsset->text().trimmed();
    // A blank asset field sets no key, so records for every row are asked for.
    if (!asset.isEmpty())
        filter.key = assetKeyOf(asset);

    QList<AuditRecord> records;
    // A lost connection goes on to the caller; any other server error is shown, and the grid keeps
    // its previous rows.
    try {
        records = audit::trail(dataModule().SocketConnection1, filter);
    } catch (const ConnectionLost &) {
        throw;
    } catch (const RemoteError &error) {
        inform(this, QStringLiteral("审计记录查询失败：") + error.message());
        return;
    }
    // The grid lists records in ascending ID order, whatever order they arrive in.
    std::sort(records.begin(), records.end(), [](const AuditRecord &a, const AuditRecord &b) { return a.id < b.id; });

    ResultSet result;
    // The column order must match the values appended for each record below. Only ID gets the
    // integer type; every other column, the time included, is text.
    for (const char *name : {"ID", "AT", "USER", "COMPUTER", "ADDRESS", "TABLE_NAME", "ROW_KEY", "KIND", "CHANGES",
                             "CAUSE", "TABLE_CODE", "HASH"})
        result.columns.append({QString::fromLatin1(name), qstrcmp(name, "ID") == 0 ? QStringLiteral("integer") : QStringLiteral("text")});
    for (const AuditRecord &record : records) {
        // Codes are turned into names for display (table, kind, cause document), and CHANGES gets
        // the text audit::describe builds. The raw table code and the hash go into the hidden
        // columns.
        result.rows.append({record.id, record.at, record.user, record.computer, record.address,
                            audit::tableName(record.table), record.key, audit::kindName(record.kind),
                            audit::describe(record), audit::documentName(record.cause), record.table, record.hash});
    }
    ADOQryTotal->load(result);
    rememberComputers();
}

void TfrmShenJiJiLu::rememberComputers()
{
    // The computers seen so far, for the next filter.
    const QString typed = ComboComputer->currentText();
    // Empty names and names already listed are skipped, so the list only grows, one entry per
    // distinct computer.
    for (ADOQryTotal->first(); !ADOQryTotal->eof(); ADOQryTotal->next()) {
        const QString computer = ADOQryTotal->text(QStringLiteral("COMPUTER"));
        if (!computer.isEmpty() && ComboComputer->findText(computer) < 0)
            ComboComputer->addItem(computer);
    }
    // Walking the rows leaves the dataset at its end, so the first row is made current again.
    ADOQryTotal->first();
    // Adding items can change an editable box's text, so the text typed before the query is put
    // back and the next query keeps the same filter.
    ComboComputer->setCurrentText(typed);
}

void TfrmShenJiJiLu::ToolBtnExcelClick()
{
    // Nothing is exported when no records are loaded.
    if (ADOQryTotal->isEmpty())
        return;
    const QString file = ExportGridToExcel(*DBGridTotal, title(), this);
    // An empty path means nothing was written, so only a written file is logged, together with the
    // number of records loaded.
    if (!file.isEmpty())
        WriteLog(Module, QStringLiteral("导出审计记录：") + QString::number(ADOQryTotal->recordCount()) + QStringLiteral("条"),
                 QStringLiteral("导出审计记录"));
}

void TfrmShenJiJiLu::verifyChain()
{
    AuditCheck check;
    // Verification runs on the server over its records, not only those loaded. A lost connection
    // goes on to the caller; other server errors are shown and end the check.
    try {
        check = audit::verify(dataModule().SocketConnection1);
    } catch (const ConnectionLost &) {
        throw;
    } catch (const RemoteError &error) {
        inform(this, QStringLiteral("审计记录校验失败：") + error.message());
        return;
    }
    // A complete chain is logged and reported with check.count.
    if (check.ok) {
        const QString text = QStringLiteral("审计记录完整，共 %1 条").arg(check.count);
        WriteLog(Module, text, QStringLiteral("校验审计记录"));
        inform(this, text);
        return;
    }
    const QString text = QStringLiteral("第 %1 条审计记录已被改动，审计记录不完整").arg(check.broken);
    WriteLog(Module, text, QStringLiteral("校验审计记录"));
    // The grid is asked to move to the reported record, which it can do only when that record is
    // among the rows loaded.
    ADOQryTotal->locate(QStringLiteral("ID"), check.broken);
    warn(this, text);
}
