/*
 * A top-level help window whose text browser fills it without margins. `showPage` records the path
 * and loads `.txt` files as UTF-8 plain text. Any other page goes through the browser's source,
 * with external links opened outside. It then brings the window forward.
 */
#include "helpwindow.h"

#include <QFile>
#include <QKeyEvent>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

#include "windowplacement.h"

HelpWindow::HelpWindow(QWidget *parent)
    : QWidget(parent, Qt::Window), m_browser(new QTextBrowser(this))
{
    setWindowTitle(QStringLiteral("帮助"));
    // Deleted when closed, which nulls any `QPointer` held to it.
    setAttribute(Qt::WA_DeleteOnClose);
    m_browser->setOpenExternalLinks(true);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_browser);
    resize(720, 560);
}

void HelpWindow::keyPressEvent(QKeyEvent *event)
{
    // A window, not a dialog: Esc closes it as it closes every screen.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void HelpWindow::showPage(const QString &path)
{
    m_page = path;
    if (path.endsWith(QStringLiteral(".txt"), Qt::CaseInsensitive)) {
        QFile file(path);
        // A page that cannot be opened shows as empty text.
        m_browser->setPlainText(file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString());
    } else {
        m_browser->setSource(QUrl::fromLocalFile(path));
    }
    // Placed only when not yet visible, so a window the user moved stays put for later topics.
    if (!isVisible())
        WindowPlacement::fitOnScreen(this);
    show();
    raise();
    activateWindow();
}
