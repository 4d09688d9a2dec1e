#pragma once

#include <QDialog>

class GuideDiagram;
class QCheckBox;
class QScrollArea;
class QTabWidget;

// "操作向导": diagrams of the order of work whose boxes open the real
// screens through the main window's entries.
class TFrm_GDZC_CaoZXD : public QDialog
{
    Q_OBJECT

public:
    explicit TFrm_GDZC_CaoZXD(QWidget *parent = nullptr);

    QTabWidget *tabs() const { return m_tabs; }
    QCheckBox *dontShowAgain() const { return m_dontShow; }
    GuideDiagram *preparationDiagram() const { return m_preparation; }
    GuideDiagram *assetDiagram() const { return m_assets; }
    QScrollArea *assetScroller() const { return m_scroller; }

    void done(int result) override;

signals:
    // A box was clicked: the main window runs that entry (right test first).
    void entryChosen(const QString &target);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QTabWidget *m_tabs;
    QCheckBox *m_dontShow;
    GuideDiagram *m_preparation;
    GuideDiagram *m_assets;
    QScrollArea *m_scroller;
};
