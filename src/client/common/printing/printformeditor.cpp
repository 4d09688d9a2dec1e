/*
 * Presents a PrintForm as editable widgets and reads it back. setForm copies the form into m_form,
 * gathers from the report data the fields each part can offer (the document first, then one entry
 * per list in form.lists), and fills the widgets under m_loading so that no changed() fires. The
 * table shows one part at a time. Switching parts first saves the shown table into m_form through
 * keepPart, then showPart rebuilds the table. form() starts from m_form and folds in the table
 * still shown and the simple widgets, so the current table's edits count even if the clerk never
 * switched parts.
 */
#include "printformeditor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Table column indexes. ColumnCount follows the last one, so it sizes the table and bounds loops
// over columns.
enum Column { Printed, Caption, Name, Width, WholeRow, ColumnCount };

// Data keys that are never offered as fields even when they hold text; matched case-sensitively,
// unlike InternalColumns.
const QStringList NotFields = {QStringLiteral("ROW_NO"), QStringLiteral("NOT_FIRST"), QStringLiteral("printDate"),
                               QStringLiteral("userName"), QStringLiteral("accountSet"), QStringLiteral("title")};
// Columns the system keeps for itself: nothing a clerk prints.
const QStringList InternalColumns = {QStringLiteral("I_VERSION"), QStringLiteral("N_REG_ID_FK"),
                                     QStringLiteral("N_ZC_STATE_Old")};

// The text fields of a record, or of a list's first row.
QStringList fieldNames(const QVariant &value)
{
    // A map is read as the record itself. For a list, its first row stands for all rows; an empty
    // list gives an empty map, so nothing is offered.
    QVariantMap record = value.toMap();
    if (value.typeId() == QMetaType::QVariantList)
        record = value.toList().value(0).toMap();
    QStringList names;
    for (auto it = record.cbegin(); it != record.cend(); ++it) {
        // Only string values count, so numbers and nested lists or maps (a record's own lists) are
        // skipped. The order is QVariantMap's key order, sorted by key, so {"B":…,"A":…} offers A
        // then B.
        if (it.value().typeId() == QMetaType::QString && !NotFields.contains(it.key())
            && !InternalColumns.contains(it.key(), Qt::CaseInsensitive))
            names.append(it.key());
    }
    return names;
}

// Each name becomes a candidate with the data's caption, width 0 (as it falls) and not on a row of
// its own.
QList<PrintForm::Field> offered(const QStringList &names, const ReportData &data)
{
    QList<PrintForm::Field> fields;
    for (const QString &name : names)
        fields.append({name, data.caption(name), 0, false});
    return fields;
}

// The cell's only editable state is the check mark; it is used for both the Printed and WholeRow
// columns.
QTableWidgetItem *checkItem(bool checked)
{
    auto *item = new QTableWidgetItem;
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
    item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    return item;
}

} // namespace

PrintFormEditor::PrintFormEditor(QWidget *parent)
    : QWidget(parent),
      m_title(new QLineEdit(this)),
      m_orientation(new QComboBox(this)),
      m_repeat(new QCheckBox(QStringLiteral("打印浏览中的全部单据，每张一页"), this)),
      m_pairs(new QSpinBox(this)),
      m_part(new QComboBox(this)),
      m_table(new QTableWidget(0, ColumnCount, this)),
      m_up(new QPushButton(QStringLiteral("上移"), this)),
      m_down(new QPushButton(QStringLiteral("下移"), this)),
      m_header(new QPlainTextEdit(this)),
      m_footer(new QPlainTextEdit(this)),
      m_signatures(new QLineEdit(this)),
      m_handWritten(new QLabel(this))
{
    m_title->setObjectName(QStringLiteral("FormTitle"));
    m_orientation->setObjectName(QStringLiteral("FormOrientation"));
    m_orientation->addItems({QStringLiteral("纵向"), QStringLiteral("横向")});
    m_repeat->setObjectName(QStringLiteral("FormRepeat"));
    m_pairs->setObjectName(QStringLiteral("FormPairs"));
    // Caps caption and value pairs per row at 1 to 3. setValue clamps a loaded pairsPerRow that
    // falls outside this range.
    m_pairs->setRange(1, 3);
    m_part->setObjectName(QStringLiteral("FormPart"));
    m_table->setObjectName(QStringLiteral("FormFields"));
    m_table->setHorizontalHeaderLabels({QStringLiteral("打印"), QStringLiteral("名称"), QStringLiteral("字段"),
                                        QStringLiteral("宽度(%)"), QStringLiteral("独占一行")});
    m_table->verticalHeader()->hide();
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->horizontalHeader()->setSectionResizeMode(Caption, QHeaderView::Stretch);
    m_up->setObjectName(QStringLiteral("ButtonFieldUp"));
    m_down->setObjectName(QStringLiteral("ButtonFieldDown"));
    m_header->setObjectName(QStringLiteral("FormHeader"));
    m_footer->setObjectName(QStringLiteral("FormFooter"));
    for (QPlainTextEdit *lines : {m_header, m_footer}) {
        lines->setPlaceholderText(QStringLiteral("每行一条，可写 {{printDate}}、{{userName}} 等"));
        // Header and footer boxes are each capped at the height of four text lines.
        lines->setMaximumHeight(lines->fontMetrics().height() * 4);
    }
    m_signatures->setObjectName(QStringLiteral("FormSignatures"));
    m_signatures->setPlaceholderText(QStringLiteral("例如：申请人签字、审核人签字"));
    m_handWritten->setObjectName(QStringLiteral("FormHandWritten"));
    m_handWritten->setWordWrap(true);
    m_handWritten->setText(QStringLiteral("这个格式的HTML是手工编写的：在这里修改后将按表单重新生成HTML，"
                                          "表单以外的内容（例如合计、附录）会被替换。只改HTML请用“HTML”页。"));
    // Stays hidden until setHandWritten(true).
    m_handWritten->hide();

    auto *top = new QFormLayout;
    top->addRow(QStringLiteral("标题："), m_title);
    auto *page = new QHBoxLayout;
    page->addWidget(m_orientation);
    page->addSpacing(12);
    page->addWidget(new QLabel(QStringLiteral("每行字段数："), this));
    page->addWidget(m_pairs);
    page->addSpacing(12);
    page->addWidget(m_repeat);
    page->addStretch();
    top->addRow(QStringLiteral("纸张方向："), page);
    auto *partRow = new QHBoxLayout;
    partRow->addWidget(m_part, 1);
    partRow->addWidget(m_up);
    partRow->addWidget(m_down);
    top->addRow(QStringLiteral("内容："), partRow);

    auto *bottom = new QFormLayout;
    bottom->addRow(QStringLiteral("页眉："), m_header);
    bottom->addRow(QStringLiteral("页脚："), m_footer);
    bottom->addRow(QStringLiteral("签字栏："), m_signatures);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_handWritten);
    layout->addLayout(top);
    layout->addWidget(m_table, 1);
    layout->addLayout(bottom);

    // setForm's clear() and addItem() emit currentIndexChanged after m_form already holds the new
    // form. Without this guard, keepPart would write the old table into the new form.
    connect(m_part, &QComboBox::currentIndexChanged, this, [this](int part) {
        if (m_loading)
            return;
        keepPart(m_form);
        showPart(part);
    });
    connect(m_up, &QPushButton::clicked, this, [this] { moveRow(-1); });
    connect(m_down, &QPushButton::clicked, this, [this] { moveRow(1); });
    // Table item changes count as edits. fillTable and moveRow block the table's signals, so their
    // own writes don't count.
    connect(m_table, &QTableWidget::itemChanged, this, &PrintFormEditor::edited);
    connect(m_title, &QLineEdit::textEdited, this, &PrintFormEditor::edited);
    connect(m_orientation, &QComboBox::activated, this, &PrintFormEditor::edited);
    connect(m_repeat, &QCheckBox::clicked, this, &PrintFormEditor::edited);
    connect(m_pairs, &QSpinBox::valueChanged, this, &PrintFormEditor::edited);
    // textChanged also fires on setPlainText, and valueChanged fires on setValue. edited() ignores
    // these while m_loading is set.
    connect(m_header, &QPlainTextEdit::textChanged, this, &PrintFormEditor::edited);
    connect(m_footer, &QPlainTextEdit::textChanged, this, &PrintFormEditor::edited);
    connect(m_signatures, &QLineEdit::textEdited, this, &PrintFormEditor::edited);
}

void PrintFormEditor::setForm(const PrintForm &form, const ReportData &data)
{
    // m_loading covers every setter below whose signal also fires on programmatic changes.
    m_loading = true;
    m_form = form;
    const QVariantMap context = data.context();
    // The document's fields: the shown record's, or a browse set's rows'.
    QStringList names = fieldNames(context);
    for (const QString &name : fieldNames(context.value(QStringLiteral("rows")))) {
        if (!names.contains(name))
            names.append(name);
    }
    // Part 0 of m_offered is the document and part i+1 is form.lists[i], matching the combo box
    // entries added below, so both indexes line up.
    m_offered = {offered(names, data)};
    m_part->clear();
    m_part->addItem(QStringLiteral("单据字段"));
    for (const PrintForm::List &list : form.lists) {
        // A list whose section is absent from the data offers nothing, but its chosen columns
        // still show, because they come from the form.
        m_offered.append(offered(fieldNames(context.value(list.section)), data));
        m_part->addItem(QStringLiteral("明细列表：") + (list.heading.isEmpty() ? list.section : list.heading));
    }
    m_title->setText(form.title);
    m_orientation->setCurrentIndex(form.landscape ? 1 : 0);
    m_pairs->setValue(form.pairsPerRow);
    // The box is usable when the data has a rows list, or when the form already repeats, so the
    // clerk can turn repeating off.
    m_repeat->setEnabled(context.value(QStringLiteral("rows")).typeId() == QMetaType::QVariantList
                         || !form.repeatSection.isEmpty());
    m_repeat->setChecked(!form.repeatSection.isEmpty());
    m_header->setPlainText(form.headerLines.join(u'\n'));
    m_footer->setPlainText(form.footerLines.join(u'\n'));
    m_signatures->setText(form.signatures.join(QStringLiteral("、")));
    m_shownPart = -1;
    showPart(0);
    m_loading = false;
}

void PrintFormEditor::setHandWritten(bool handWritten)
{
    m_handWritten->setVisible(handWritten);
}

QList<PrintFormEditor::Row> PrintFormEditor::rowsOf(int part) const
{
    // A part index past form.lists gets an empty column list from value() rather than going out of
    // range.
    const QList<PrintForm::Field> chosen = part == 0 ? m_form.fields : m_form.lists.value(part - 1).columns;
    QList<Row> rows;
    QStringList taken;
    for (const PrintForm::Field &field : chosen) {
        rows.append({field, true});
        taken.append(field.name);
    }
    // Chosen fields come first in the form's order, checked; offered fields not yet chosen follow
    // unchecked. For example, chosen C,A and offered A,B,C give C✓, A✓, B.
    for (const PrintForm::Field &field : m_offered.value(part)) {
        if (!taken.contains(field.name))
            rows.append({field, false});
    }
    return rows;
}

void PrintFormEditor::fillTable(const QList<Row> &rows)
{
    // Rebuilding emits no itemChanged, so showing a part never counts as an edit.
    const QSignalBlocker loading(m_table);
    m_table->setRowCount(int(rows.size()));
    for (int i = 0; i < rows.size(); ++i) {
        const PrintForm::Field &field = rows[i].field;
        m_table->setItem(i, Printed, checkItem(rows[i].printed));
        m_table->setItem(i, Caption, new QTableWidgetItem(field.caption));
        auto *name = new QTableWidgetItem(field.name);
        // The name is read-only because tableFields takes it as the field's identity.
        name->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        m_table->setItem(i, Name, name);
        auto *width = new QTableWidgetItem;
        // Stored as an int under EditRole, so the cell edits as a number and reads back with
        // toInt().
        width->setData(Qt::EditRole, field.width);
        m_table->setItem(i, Width, width);
        m_table->setItem(i, WholeRow, checkItem(field.wholeRow));
    }
    m_table->resizeColumnToContents(Printed);
    m_table->resizeColumnToContents(Name);
}

void PrintFormEditor::showPart(int part)
{
    m_shownPart = part;
    const bool list = part > 0;
    // A document's field: the width of its value cell; a list's: of its column.
    m_table->setColumnHidden(WholeRow, list);
    fillTable(rowsOf(part));
}

QList<PrintForm::Field> PrintFormEditor::tableFields() const
{
    QList<PrintForm::Field> chosen;
    // Rows are read in table order, so the order moveRow leaves is the printed order. Unchecked
    // rows are dropped and return next time only as offered fields.
    for (int i = 0; i < m_table->rowCount(); ++i) {
        if (m_table->item(i, Printed)->checkState() != Qt::Checked)
            continue;
        // The caption is trimmed and the width clamped to 0..100, so 150 becomes 100 and -5
        // becomes 0.
        chosen.append({m_table->item(i, Name)->text(), m_table->item(i, Caption)->text().trimmed(),
                       qBound(0, m_table->item(i, Width)->data(Qt::EditRole).toInt(), 100),
                       m_table->item(i, WholeRow)->checkState() == Qt::Checked});
    }
    return chosen;
}

void PrintFormEditor::keepPart(PrintForm &form) const
{
    // With m_shownPart at -1 (nothing shown yet), nothing is written. The upper bound keeps a part
    // index past form.lists from writing out of range.
    if (m_shownPart == 0)
        form.fields = tableFields();
    else if (m_shownPart > 0 && m_shownPart <= form.lists.size())
        form.lists[m_shownPart - 1].columns = tableFields();
}

PrintForm PrintFormEditor::form() const
{
    // Starting from m_form keeps each list's section and heading, and the parts not shown as
    // keepPart last stored them.
    PrintForm form = m_form;
    keepPart(form);
    form.title = m_title->text().trimmed();
    form.landscape = m_orientation->currentIndex() == 1;
    form.pairsPerRow = m_pairs->value();
    // Checking the box keeps the form's own section, or uses "rows" when the form had none.
    form.repeatSection = m_repeat->isChecked() ? (m_form.repeatSection.isEmpty() ? QStringLiteral("rows") : m_form.repeatSection)
                                               : QString();
    // Blank lines are dropped and each kept line is trimmed, so " a \n\n b " gives a and b.
    const auto lines = [](const QPlainTextEdit *edit) {
        QStringList kept;
        for (const QString &line : edit->toPlainText().split(u'\n')) {
            if (!line.trimmed().isEmpty())
                kept.append(line.trimmed());
        }
        return kept;
    };
    form.headerLines = lines(m_header);
    form.footerLines = lines(m_footer);
    // Splits on the enumeration comma that setForm joins with, on full-width and ASCII commas, and
    // on whitespace, so a name containing a space becomes two signatures.
    static const QRegularExpression separators(QStringLiteral("[、，,\\s]+"));
    form.signatures = m_signatures->text().split(separators, Qt::SkipEmptyParts);
    return form;
}

void PrintFormEditor::moveRow(int step)
{
    const int row = m_table->currentRow();
    const int target = row + step;
    // Nothing happens when no row is current or the move would pass either end.
    if (row < 0 || target < 0 || target >= m_table->rowCount())
        return;
    {
        const QSignalBlocker moving(m_table);
        for (int column = 0; column < ColumnCount; ++column) {
            // takeItem detaches each item without deleting it, so both cells of every column are
            // swapped and reinserted.
            QTableWidgetItem *from = m_table->takeItem(row, column);
            QTableWidgetItem *to = m_table->takeItem(target, column);
            m_table->setItem(row, column, to);
            m_table->setItem(target, column, from);
        }
    }
    // The current cell follows the moved row so repeated clicks keep moving it; edited() runs
    // once, so a move is one change.
    m_table->setCurrentCell(target, Caption);
    edited();
}

void PrintFormEditor::edited()
{
    if (!m_loading)
        emit changed();
}
