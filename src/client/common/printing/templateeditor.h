#pragma once

#include <QDialog>

#include "reportdata.h"

class QPlainTextEdit;
class QPushButton;
class QTextBrowser;
class QTreeWidget;
class QTreeWidgetItem;

// "修改打印格式": the layout text of print/<name> with the layout's fields by
// their captions beside it (inserting one puts its placeholder at the
// cursor), and below them the layout filled with the screen's current data,
// updated as one types.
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

    QString m_name;
    ReportData m_data;
    QPlainTextEdit *m_text;
    QTextBrowser *m_preview;
    QTreeWidget *m_fields;
    QPushButton *m_insert;
    QPushButton *m_save;
    QPushButton *m_close;
};
