#pragma once

#include <QWidget>

class QTextBrowser;

// The in-app help viewer: one window, reused for every topic.
class HelpWindow : public QWidget
{
    Q_OBJECT

public:
    explicit HelpWindow(QWidget *parent = nullptr);

    void showPage(const QString &path);
    QString currentPage() const { return m_page; }
    QTextBrowser *browser() const { return m_browser; }

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    QTextBrowser *m_browser;
    QString m_page;
};
