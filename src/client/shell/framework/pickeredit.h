#pragma once

#include <QVariantMap>
#include <QWidget>

class QLineEdit;
class QToolButton;

// A text field with a "..." button that opens a registered picker and
// takes one field of the chosen row (a department's BMMC, a contact's MC).
class PickerEdit : public QWidget
{
    Q_OBJECT

public:
    PickerEdit(const QString &picker, const QString &field, QWidget *parent = nullptr);

    QLineEdit *edit() const { return m_edit; }
    QToolButton *button() const { return m_button; }
    QString text() const;
    void setText(const QString &text);
    void clear();
    // Opens the picker as the button does.
    void pick();

signals:
    // The whole chosen row, after the field was taken.
    void picked(const QVariantMap &row);

private:
    QString m_picker;
    QString m_field;
    QLineEdit *m_edit;
    QToolButton *m_button;
};
