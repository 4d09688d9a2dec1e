/*
 * Runs the layout editor dialog. The HTML text in m_text is what gets saved: the form tab is read
 * from that text and writes its result back into it, and every text change re-renders the preview
 * from the ReportData copy taken at construction. m_formText holds the text the form last matched,
 * so switching back to the form re-reads it only when the HTML was edited meanwhile. Saving writes
 * print/<name> through QSaveFile and clears the document's modified flag, which drives the title's
 * [*] and the question asked on close.
 */
#include "templateeditor.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QSignalBlocker>
#include <QSplitter>
#include <QTabWidget>
#include <QTextBrowser>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "printform.h"
#include "printformeditor.h"
#include "printtemplates.h"
#include "prompt.h"
#include "reportprinter.h"
#include "reportrenderer.h"

TemplateEditor::TemplateEditor(const QString &layoutName, const ReportData &data, QWidget *parent)
    : QDialog(parent)
    , m_name(layoutName)
    , m_data(data)
    , m_tabs(new QTabWidget(this))
    , m_form(new PrintFormEditor(this))
    , m_text(new QPlainTextEdit(this))
    , m_preview(new QTextBrowser(this))
    , m_fields(new QTreeWidget(this))
    , m_insert(new QPushButton(QStringLiteral("插入字段"), this))
    , m_save(new QPushButton(QStringLiteral("保存"), this))
    , m_close(new QPushButton(QStringLiteral("关闭"), this))
{
    // [*] is where setWindowModified shows its mark; it follows the text document's modified flag
    // connected below.
    setWindowTitle(QStringLiteral("修改打印格式[*]"));
    setSizeGripEnabled(true);
    resize(1100, 700);

    m_text->setObjectName(QStringLiteral("TemplateText"));
    m_text->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_text->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // Tab stops four spaces wide in the fixed font.
    m_text->setTabStopDistance(4 * m_text->fontMetrics().horizontalAdvance(u' '));
    m_preview->setObjectName(QStringLiteral("PreviewBrowser"));
    // Links in a rendered layout do not navigate, so clicking one leaves the preview in place.
    m_preview->setOpenLinks(false);
    m_fields->setObjectName(QStringLiteral("FieldList"));
    m_fields->setHeaderLabels({QStringLiteral("字段（双击或回车插入）"), QStringLiteral("当前值"), QStringLiteral("占位符")});
    m_fields->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_insert->setObjectName(QStringLiteral("ButtonInsertField"));
    // No button is auto-default, so Enter in the field list activates the item, inserting its
    // placeholder, instead of pressing a dialog button.
    m_insert->setAutoDefault(false);
    m_save->setObjectName(QStringLiteral("ButtonSave"));
    m_close->setObjectName(QStringLiteral("ButtonClose"));
    m_save->setAutoDefault(false);
    m_close->setAutoDefault(false);

    // The fields beside the text, the live preview below both.
    auto *fieldPane = new QWidget;
    auto *fieldLayout = new QVBoxLayout(fieldPane);
    fieldLayout->setContentsMargins(0, 0, 0, 0);
    fieldLayout->addWidget(m_fields, 1);
    fieldLayout->addWidget(m_insert);
    auto *editing = new QSplitter(Qt::Horizontal);
    editing->addWidget(m_text);
    editing->addWidget(fieldPane);
    editing->setStretchFactor(0, 3);
    editing->setStretchFactor(1, 2);
    // The form first: a clerk edits the layout there, an expert its HTML.
    m_tabs->setObjectName(QStringLiteral("EditorTabs"));
    m_tabs->addTab(m_form, QStringLiteral("格式"));
    m_tabs->addTab(editing, QStringLiteral("HTML"));
    auto *panes = new QSplitter(Qt::Vertical);
    panes->addWidget(m_tabs);
    panes->addWidget(m_preview);
    panes->setStretchFactor(0, 1);
    panes->setStretchFactor(1, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(new QLabel(QStringLiteral("打印格式文件：print/") + m_name));
    buttons->addStretch();
    buttons->addWidget(m_save);
    buttons->addWidget(m_close);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(panes, 1);
    layout->addLayout(buttons);

    connect(m_save, &QPushButton::clicked, this, &TemplateEditor::save);
    connect(m_close, &QPushButton::clicked, this, &TemplateEditor::reject);
    connect(m_text, &QPlainTextEdit::textChanged, this, &TemplateEditor::refreshPreview);
    connect(m_text->document(), &QTextDocument::modificationChanged, this, &QWidget::setWindowModified);
    connect(m_fields, &QTreeWidget::itemActivated, this, &TemplateEditor::insertField);
    // Each form edit rewrites the whole HTML through applyForm.
    connect(m_form, &PrintFormEditor::changed, this, &TemplateEditor::applyForm);
    // Tab 0 is the form, added first above.
    connect(m_tabs, &QTabWidget::currentChanged, this, [this](int tab) {
        // Back on the form after typing HTML: the form shows what the text says.
        if (tab == 0 && layoutText() != m_formText)
            readForm();
    });
    connect(m_insert, &QPushButton::clicked, this, [this] {
        if (QTreeWidgetItem *item = m_fields->currentItem())
            insertField(item);
    });

    // load fills the text, form and preview before the field list is built; fillFieldList depends
    // only on m_data.
    load();
    fillFieldList();
}

QString TemplateEditor::layoutText() const
{
    return m_text->toPlainText();
}

bool TemplateEditor::isModified() const
{
    return m_text->document()->isModified();
}

void TemplateEditor::load()
{
    QString text;
    // A missing or unreadable file leaves the text empty, so editing starts from a blank layout
    // and saving creates the file.
    QFile file(printLayoutDir() + u'/' + m_name);
    if (file.open(QIODevice::ReadOnly))
        text = QString::fromUtf8(file.readAll());
    {
        // Blocking textChanged keeps the load from rendering the preview before the form is read;
        // the preview is refreshed once at the end instead.
        const QSignalBlocker loading(m_text);
        m_text->setPlainText(text);
    }
    // Loaded text is not an edit, so closing right away asks nothing.
    m_text->document()->setModified(false);
    readForm();
    refreshPreview();
}

void TemplateEditor::readForm()
{
    m_formText = layoutText();
    m_form->setForm(PrintForm::read(m_formText, m_data), m_data);
    // Empty text does not count as hand-written, so the form can start a fresh layout; non-empty
    // text the form did not generate is flagged.
    m_form->setHandWritten(!m_formText.trimmed().isEmpty() && !PrintForm::isGenerated(m_formText));
}

void TemplateEditor::applyForm()
{
    // Through the cursor, so the change can be undone and counts as an edit.
    QTextCursor cursor(m_text->document());
    cursor.select(QTextCursor::Document);
    // insertText emits textChanged, which refreshes the preview; m_formText is taken afterwards so
    // a later tab switch sees no difference.
    cursor.insertText(m_form->form().toHtml());
    m_formText = layoutText();
    m_form->setHandWritten(false);
}

bool TemplateEditor::save()
{
    bool written = false;
    // Only a bare file name is accepted: "a/b.html" or ".." fails, so the write stays inside
    // print/.
    const bool plainName = !m_name.isEmpty() && QFileInfo(m_name).fileName() == m_name && m_name != u"..";
    if (plainName && QDir().mkpath(printLayoutDir())) {
        QSaveFile file(printLayoutDir() + u'/' + m_name);
        // QSaveFile replaces the file only on commit, so a failed write leaves the previous layout
        // in place.
        written = file.open(QIODevice::WriteOnly) && file.write(layoutText().toUtf8()) >= 0 && file.commit();
    }
    if (!written) {
        inform(this, QStringLiteral("保存打印格式失败!"));
        return false;
    }
    // Cleared only after success, so a failed save keeps the question on close.
    m_text->document()->setModified(false);
    emit saved();
    return true;
}

void TemplateEditor::reject()
{
    if (isModified()) {
        const auto answer = prompt().message(this, QStringLiteral("提示"), QStringLiteral("打印格式已修改，是否保存?"),
                                             QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
                                             Prompt::Icon::Question);
        // Cancel, or closing the message box, keeps the dialog open; a failed save also keeps it
        // open after its own message.
        if (answer != QMessageBox::Yes && answer != QMessageBox::No)
            return;
        if (answer == QMessageBox::Yes && !save())
            return;
    }
    QDialog::reject();
}

void TemplateEditor::refreshPreview()
{
    QString error;
    const QString html = ReportRenderer::renderText(layoutText(), m_data, &error);
    // A faulty layout shows its escaped error in red instead of a rendered page.
    if (!error.isEmpty()) {
        m_preview->setHtml(QStringLiteral("<p style=\"color:#c00000\">打印格式有错误：") + error.toHtmlEscaped()
                           + QStringLiteral("</p>"));
        return;
    }
    // The same setUp as printing, so the preview uses the print font and size.
    ReportPrinter::setUp(*m_preview->document(), html);
}

void TemplateEditor::insertField(QTreeWidgetItem *item)
{
    // UserRole holds the exact text to insert: a placeholder, or a section's opening and closing
    // tags on two lines.
    m_text->insertPlainText(item->data(0, Qt::UserRole).toString());
    m_text->setFocus();
}

void TemplateEditor::fillFieldList()
{
    auto add = [this](QTreeWidgetItem *item, const QString &name, const QString &inserted, const QString &value) {
        item->setText(0, m_data.caption(name));
        item->setText(1, value.left(40));
        // simplified turns the section's line break into a space for display.
        item->setText(2, inserted.simplified());
        item->setToolTip(0, name);
        item->setData(0, Qt::UserRole, inserted);
        return item;
    };
    const QVariantMap context = m_data.context();
    for (auto it = context.cbegin(); it != context.cend(); ++it) {
        const QString &name = it.key();
        if (it.value().typeId() == QMetaType::QString) {
            add(new QTreeWidgetItem(m_fields), name, QStringLiteral("{{") + name + QStringLiteral("}}"),
                it.value().toString());
            continue;
        }
        // Sections: a record or a list of rows; their fields go inside.
        const QString open = QStringLiteral("{{#") + name + QStringLiteral("}}");
        const QString close = QStringLiteral("{{/") + name + QStringLiteral("}}");
        auto *section = add(new QTreeWidgetItem(m_fields), name, open + u'\n' + close, QString());
        QVariantMap sample = it.value().toMap();
        // A list section uses its first row as the sample; an empty list gives a section without
        // children.
        if (it.value().typeId() == QMetaType::QVariantList) {
            const QVariantList rows = it.value().toList();
            sample = rows.isEmpty() ? QVariantMap() : rows.first().toMap();
        }
        for (auto field = sample.cbegin(); field != sample.cend(); ++field) {
            // Only string fields are listed: CELLS, being a list, is skipped, and NOT_FIRST is
            // absent because the sample is the first row.
            if (field.value().typeId() == QMetaType::QString)
                add(new QTreeWidgetItem(section), field.key(), QStringLiteral("{{") + field.key() + QStringLiteral("}}"),
                    field.value().toString());
        }
    }
}
