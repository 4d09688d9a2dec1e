#pragma once

#include <QObject>
#include <QPointer>

#include <functional>

#include "reportdata.h"

class QAction;
class QMenu;
class QToolButton;

// The print menu of a document or statistics screen: "打印预览",
// "修改打印格式", "恢复默认格式" over one layout file, with the screen's data.
class PrintMenu : public QObject
{
    Q_OBJECT

public:
    // Fills the data a layout shows; called anew for every preview.
    using Filler = std::function<void(ReportData &)>;

    // The messages of "恢复默认格式"; screens differ in punctuation and captions.
    struct Texts
    {
        QString question = QStringLiteral("确定要恢复默认打印格式吗?");
        QString questionCaption = QStringLiteral("提示");
        QString restored = QStringLiteral("成功恢复了默认打印格式!");
        QString restoredCaption = QStringLiteral("提示");
        QString notRestored = QStringLiteral("恢复失败，找不到打印格式备份文件!");
        QString notRestoredCaption = QStringLiteral("提示");
    };

    PrintMenu(const QString &layoutName, Filler fill, QWidget *screen);

    void setTexts(const Texts &texts) { m_texts = texts; }
    // The shown document's number, for the name "保存为PDF" proposes.
    void setDocumentNumber(std::function<QString()> number) { m_number = std::move(number); }
    // <documents folder>/<screen title>_<number>.pdf
    QString pdfPath() const;
    const Texts &texts() const { return m_texts; }
    QString layoutName() const { return m_layoutName; }

    QMenu *menu() const { return m_menu; }
    QAction *previewAction() const { return m_previewAction; }
    QAction *editAction() const { return m_editAction; }
    QAction *restoreAction() const { return m_restoreAction; }
    // A click on the button previews, its arrow opens the menu.
    void attach(QToolButton *button);

    // print/<layout>, first copied from report/ when print/ lacks it.
    QString layoutPath() const;
    // The data as the layout gets it: printDate, userName, accountSet, then the screen's.
    ReportData reportData() const;
    // The filled layout; empty when there is no layout or it is faulty.
    QString render(QString *error = nullptr) const;

public slots:
    // Shows nothing when no layout exists.
    void preview();
    void editLayout();
    void restoreDefault();

private:
    QString m_layoutName;
    Filler m_fill;
    QPointer<QWidget> m_screen;
    Texts m_texts;
    std::function<QString()> m_number;
    QMenu *m_menu;
    QAction *m_previewAction;
    QAction *m_editAction;
    QAction *m_restoreAction;
};
