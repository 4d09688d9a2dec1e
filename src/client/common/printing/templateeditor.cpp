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
#include <QTextBrowser>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "printtemplates.h"
#include "prompt.h"
#include "reportprinter.h"
#include "reportrenderer.h"

TemplateEditor::TemplateEditor(const QString &layoutName, const ReportData &data, QWidget *parent)
    : QDialog(parent)
    , m_name(layoutName)
    , m_data(data)
    , m_text(new QPlainTextEdit(this))
    , m_preview(new QTextBrowser(this))
    , m_fields(new QTreeWidget(this))
    , m_save(new QPushButton(QStringLiteral("保存"), this))
    , m_close(new QPushButton(QStringLiteral("关闭"), this))
{
    setWindowTitle(QStringLiteral("修改打印格式[*]"));
    setSizeGripEnabled(true);
    resize(1100, 700);

    m_text->setObjectName(QStringLiteral("TemplateText"));
    m_text->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_text->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    m_text->setTabStopDistance(4 * m_text->fontMetrics().horizontalAdvance(u' '));
    m_preview->setObjectName(QStringLiteral("PreviewBrowser"));
    m_preview->setOpenLinks(false);
    m_fields->setObjectName(QStringLiteral("FieldList"));
    m_fields->setHeaderLabels({QStringLiteral("可用字段（双击插入）"), QStringLiteral("当前值")});
    m_fields->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_save->setObjectName(QStringLiteral("ButtonSave"));
    m_close->setObjectName(QStringLiteral("ButtonClose"));
    m_save->setAutoDefault(false);
    m_close->setAutoDefault(false);

    auto *left = new QSplitter(Qt::Vertical);
    left->addWidget(m_text);
    left->addWidget(m_fields);
    left->setStretchFactor(0, 3);
    left->setStretchFactor(1, 1);
    auto *panes = new QSplitter(Qt::Horizontal);
    panes->addWidget(left);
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
    connect(m_fields, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *item) {
        m_text->insertPlainText(item->data(0, Qt::UserRole).toString());
        m_text->setFocus();
    });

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
    QFile file(printLayoutDir() + u'/' + m_name);
    if (file.open(QIODevice::ReadOnly))
        text = QString::fromUtf8(file.readAll());
    {
        const QSignalBlocker loading(m_text);
        m_text->setPlainText(text);
    }
    m_text->document()->setModified(false);
    refreshPreview();
}

bool TemplateEditor::save()
{
    bool written = false;
    const bool plainName = !m_name.isEmpty() && QFileInfo(m_name).fileName() == m_name && m_name != u"..";
    if (plainName && QDir().mkpath(printLayoutDir())) {
        QSaveFile file(printLayoutDir() + u'/' + m_name);
        written = file.open(QIODevice::WriteOnly) && file.write(layoutText().toUtf8()) >= 0 && file.commit();
    }
    if (!written) {
        inform(this, QStringLiteral("保存打印格式失败!"));
        return false;
    }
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
    if (!error.isEmpty()) {
        m_preview->setHtml(QStringLiteral("<p style=\"color:#c00000\">打印格式有错误：") + error.toHtmlEscaped()
                           + QStringLiteral("</p>"));
        return;
    }
    ReportPrinter::setUp(*m_preview->document(), html);
}

void TemplateEditor::fillFieldList()
{
    auto add = [](QTreeWidgetItem *item, const QString &shown, const QString &inserted, const QString &value) {
        item->setText(0, shown);
        item->setText(1, value.left(40));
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
        auto *section = add(new QTreeWidgetItem(m_fields), open + QStringLiteral("…") + close,
                            open + u'\n' + close, QString());
        QVariantMap sample = it.value().toMap();
        if (it.value().typeId() == QMetaType::QVariantList) {
            const QVariantList rows = it.value().toList();
            sample = rows.isEmpty() ? QVariantMap() : rows.first().toMap();
        }
        for (auto field = sample.cbegin(); field != sample.cend(); ++field) {
            if (field.value().typeId() == QMetaType::QString)
                add(new QTreeWidgetItem(section), field.key(), QStringLiteral("{{") + field.key() + QStringLiteral("}}"),
                    field.value().toString());
        }
    }
}
