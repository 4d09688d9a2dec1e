#pragma once

#include <QWidget>

#include "printform.h"
#include "reportdata.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QTableWidget;

// The "格式" page of the layout editor: a print layout as a form a clerk
// fills in (title, which fields in which order under which captions, list
// column widths, page orientation, lines above and below, signatures).
class PrintFormEditor : public QWidget
{
    Q_OBJECT

public:
    explicit PrintFormEditor(QWidget *parent = nullptr);

    // Shows the form; `data` offers the fields to choose from. Emits nothing.
    void setForm(const PrintForm &form, const ReportData &data);
    PrintForm form() const;
    // The note that saving the form replaces hand-written HTML.
    void setHandWritten(bool handWritten);

signals:
    void changed();

private:
    struct Row
    {
        PrintForm::Field field;
        bool printed = false;
    };

    void showPart(int part);
    // The shown part's table into `form`.
    void keepPart(PrintForm &form) const;
    QList<PrintForm::Field> tableFields() const;
    QList<Row> rowsOf(int part) const;
    void fillTable(const QList<Row> &rows);
    void moveRow(int step);
    void edited();

    QLineEdit *m_title;
    QComboBox *m_orientation;
    QCheckBox *m_repeat;
    QSpinBox *m_pairs;
    QComboBox *m_part;
    QTableWidget *m_table;
    QPushButton *m_up;
    QPushButton *m_down;
    QPlainTextEdit *m_header;
    QPlainTextEdit *m_footer;
    QLineEdit *m_signatures;
    QLabel *m_handWritten;

    PrintForm m_form;
    // What each part offers: the document's fields, then each list's.
    QList<QList<PrintForm::Field>> m_offered;
    int m_shownPart = -1;
    bool m_loading = false;
};
