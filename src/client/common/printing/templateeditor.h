#pragma once

#include <QDialog>

#include "reportdata.h"

class PrintFormEditor;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTextBrowser;
class QTreeWidget;
class QTreeWidgetItem;

// "修改打印格式": the layout of print/<name> as a form ("格式": title, fields
// and their captions, widths, orientation, lines, signatures) and as its
// HTML text ("HTML", with the layout's fields by their captions beside it;
// inserting one puts its placeholder at the cursor), and below both the
// layout filled with the screen's current data, updated as one edits.
// Editing the form rewrites the HTML; the HTML is what is saved.
class TemplateEditor : public QDialog
{
    Q_OBJECT

public:
    TemplateEditor(const QString &layoutName, const ReportData &data, QWidget *parent = nullptr);

    QString layoutName() const { return m_name; }
    QString layoutText() const;
    bool isModified() const;
    // Writes print/<name>; tells the user when it cannot.
    bool save();

    // "关闭", Esc and the close box: unsaved changes are asked about.
    void reject() override;

signals:
    void saved();

private:
    void load();
    void refreshPreview();
    void fillFieldList();
    void insertField(QTreeWidgetItem *item);
    void applyForm();
    void readForm();

    QString m_name;
    ReportData m_data;
    QTabWidget *m_tabs;
    PrintFormEditor *m_form;
    QString m_formText; // the text the form was last read from or written to
    QPlainTextEdit *m_text;
    QTextBrowser *m_preview;
    QTreeWidget *m_fields;
    QPushButton *m_insert;
    QPushButton *m_save;
    QPushButton *m_close;
};
