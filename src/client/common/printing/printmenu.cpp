/*
 * Builds a screen's print drop-down with preview, layout editing and restoring the default layout.
 * Each action works on the layout named at construction inside printLayoutDir(), and the default
 * template is copied there first when the file is absent. reportData sets the common values (print
 * date, user, account set, with captions), then the screen's filler adds its own. preview renders
 * the layout, reports layout errors, and hands the HTML and a suggested PDF path to ReportPrinter.
 */
#include "printmenu.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QMenu>
#include <QToolButton>

#include "datetext.h"
#include "environment.h"
#include "loginvalues.h"
#include "printtemplates.h"
#include "prompt.h"
#include "reportprinter.h"
#include "reportrenderer.h"
#include "templateeditor.h"

PrintMenu::PrintMenu(const QString &layoutName, Filler fill, QWidget *screen)
    : QObject(screen)
    , m_layoutName(layoutName)
    , m_fill(std::move(fill))
    , m_screen(screen)
    , m_menu(new QMenu(screen))
{
    // The menu and this object are both parented to the screen, so they go away with it.
    m_previewAction = m_menu->addAction(QStringLiteral("打印预览"), this, &PrintMenu::preview);
    m_editAction = m_menu->addAction(QStringLiteral("修改打印格式"), this, &PrintMenu::editLayout);
    m_restoreAction = m_menu->addAction(QStringLiteral("恢复默认格式"), this, &PrintMenu::restoreDefault);
    m_previewAction->setObjectName(QStringLiteral("NPreviewPrint"));
    m_editAction->setObjectName(QStringLiteral("NModPrint"));
    m_restoreAction->setObjectName(QStringLiteral("NRestorePrint"));
}

void PrintMenu::attach(QToolButton *button)
{
    button->setMenu(m_menu);
    button->setPopupMode(QToolButton::MenuButtonPopup);
    // Clicking the button itself previews; its arrow opens the menu.
    connect(button, &QToolButton::clicked, this, &PrintMenu::preview);
}

QString PrintMenu::layoutPath() const
{
    // The path is returned even when no template could be copied, leaving the renderer to meet a
    // missing file.
    const QString path = printLayoutDir() + u'/' + m_layoutName;
    if (!QFileInfo(path).isFile())
        CopyPrintTemplate(m_layoutName); // nothing to copy is no error here
    return path;
}

ReportData PrintMenu::reportData() const
{
    ReportData data;
    data.setValue(QStringLiteral("printDate"), datetext::date(environment::today()));
    data.setValue(QStringLiteral("userName"), loginValues().CurUserName);
    data.setValue(QStringLiteral("accountSet"), loginValues().CurZtText);
    data.setCaptions({{QStringLiteral("printDate"), QStringLiteral("打印日期")},
                      {QStringLiteral("userName"), QStringLiteral("操作员")},
                      {QStringLiteral("accountSet"), QStringLiteral("帐套")}});
    // The filler runs after the common values are set, so it sees them and can add to them.
    if (m_fill)
        m_fill(data);
    return data;
}

QString PrintMenu::render(QString *error) const
{
    return ReportRenderer::render(layoutPath(), reportData(), error);
}

void PrintMenu::preview()
{
    QString error;
    const QString html = render(&error);
    if (!error.isEmpty()) {
        inform(m_screen, QStringLiteral("打印格式有错误，无法预览：\n") + error);
        return;
    }
    // An empty result without an error ends quietly.
    if (html.isEmpty())
        return;
    ReportPrinter::preview(html, m_screen, pdfPath());
}

QString PrintMenu::pdfPath() const
{
    // The name is the window title, or else the layout's base name, plus "_" and the number when
    // one is given. For example, title "Asset card" and number "A/1" give Asset_card_A_1.pdf in
    // the Documents folder.
    QString name = m_screen ? m_screen->window()->windowTitle() : QString();
    if (name.isEmpty())
        name = QFileInfo(m_layoutName).completeBaseName();
    const QString number = m_number ? m_number().trimmed() : QString();
    if (!number.isEmpty())
        name += u'_' + number;
    static const QRegularExpression unsafe(QStringLiteral(R"([\\/:*?"<>|\s])"));
    name.replace(unsafe, QStringLiteral("_"));
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return QDir(folder).filePath(name + QStringLiteral(".pdf"));
}

void PrintMenu::editLayout()
{
    // Called only for its side effect: the editor then opens a layout file already copied from the
    // template.
    layoutPath();
    TemplateEditor editor(m_layoutName, reportData(), m_screen);
    editor.exec();
}

void PrintMenu::restoreDefault()
{
    // Nothing is copied unless the clerk confirms; the copy's result picks which message shows.
    if (!askYesNo(m_screen, m_texts.question, m_texts.questionCaption))
        return;
    if (CopyPrintTemplate(m_layoutName))
        inform(m_screen, m_texts.restored, m_texts.restoredCaption);
    else
        inform(m_screen, m_texts.notRestored, m_texts.notRestoredCaption);
}
