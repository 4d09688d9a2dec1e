/*
 * Maps columns to input controls and moves values between a ClientDataSet row and those controls
 * as plain text. Two helpers do the per-type work: setControlText writes a string into whichever
 * control type it recognises and controlText reads it back, so load, setText, text and textOf all
 * share one text form. Bindings keep the order they were bound in, and an empty column marks a
 * control that only setEditable touches. Lookup by column ignores case and takes the first match.
 */
#include "fieldbindings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTextEdit>

#include "amountedit.h"
#include "clientdataset.h"
#include "datebox.h"
#include "datetext.h"
#include "environment.h"

namespace {

void setControlText(QWidget *control, const QString &text)
{
    // Loading from code is not a user edit.
    const QSignalBlocker blocker(control);
    // Date text goes through datetext::parse; a text that does not give a valid date leaves the
    // box empty, since setValue empties it on an invalid date.
    if (auto *date = qobject_cast<DateBox *>(control))
        date->setValue(datetext::parse(text).date());
    else if (auto *money = qobject_cast<AmountEdit *>(control))
        money->setText(text);
    else if (auto *edit = qobject_cast<QLineEdit *>(control))
        edit->setText(text);
    else if (auto *plain = qobject_cast<QPlainTextEdit *>(control))
        plain->setPlainText(text);
    else if (auto *rich = qobject_cast<QTextEdit *>(control))
        rich->setPlainText(text);
    else if (auto *combo = qobject_cast<QComboBox *>(control)) {
        // findText gives -1 when the text is not among the items.
        int index = combo->findText(text);
        // An editable combo shows any text as typed, so the index is not needed there.
        if (combo->isEditable()) {
            combo->setEditText(text);
        } else {
            // A stored value outside the list must still show and be saved back.
            if (index < 0 && !text.isEmpty()) {
                // Example: items "A" and "B", stored "C": "C" is appended as the third item and
                // index becomes 2, so currentText gives "C" back on save. An empty text keeps
                // index -1, which clears the selection.
                combo->addItem(text);
                index = combo->count() - 1;
            }
            combo->setCurrentIndex(index);
        }
    } else if (auto *check = qobject_cast<QCheckBox *>(control))
        check->setChecked(text == u"1" || text.compare(QStringLiteral("true"), Qt::CaseInsensitive) == 0);
    else if (auto *whole = qobject_cast<QSpinBox *>(control))
        whole->setValue(text.toInt());
    else if (auto *real = qobject_cast<QDoubleSpinBox *>(control))
        real->setValue(text.toDouble());
}

QString controlText(const QWidget *control)
{
    // The reverse of setControlText: a check box reads "1" or "0", which load accepts back, and
    // any widget type not listed gives empty text.
    if (auto *date = qobject_cast<const DateBox *>(control))
        return date->text();
    if (auto *edit = qobject_cast<const QLineEdit *>(control))
        return edit->text();
    if (auto *plain = qobject_cast<const QPlainTextEdit *>(control))
        return plain->toPlainText();
    if (auto *rich = qobject_cast<const QTextEdit *>(control))
        return rich->toPlainText();
    if (auto *combo = qobject_cast<const QComboBox *>(control))
        return combo->currentText();
    if (auto *check = qobject_cast<const QCheckBox *>(control))
        return check->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
    if (auto *whole = qobject_cast<const QSpinBox *>(control))
        return QString::number(whole->value());
    if (auto *real = qobject_cast<const QDoubleSpinBox *>(control))
        return QString::number(real->value());
    return {};
}

} // namespace

void FieldBindings::bind(const QString &column, QWidget *control)
{
    // Nothing stops a column from being bound twice; control() then finds only the first binding.
    m_bindings.append({column, control});
}

void FieldBindings::load(const ClientDataSet &dataSet) const
{
    for (const Binding &binding : m_bindings) {
        // Bindings with no column are skipped, so picker buttons and grids keep their state on
        // load.
        if (!binding.column.isEmpty())
            setControlText(binding.control, dataSet.text(binding.column));
    }
}

void FieldBindings::clear() const
{
    for (const Binding &binding : m_bindings) {
        // Unbound controls and those marked with keepOnClear keep what they show.
        if (binding.column.isEmpty() || m_kept.contains(binding.control))
            continue;
        // Date fields reset to today rather than to no date, by way of the same text form load
        // uses.
        if (qobject_cast<DateBox *>(binding.control))
            setControlText(binding.control, datetext::date(environment::today()));
        else
            setControlText(binding.control, QString());
    }
}

void FieldBindings::setEditable(bool editable) const
{
    for (const Binding &binding : m_bindings) {
        QWidget *control = binding.control;
        // Text edits turn read-only, so their text can still be selected; a DateBox and any other
        // control is disabled instead.
        if (auto *date = qobject_cast<DateBox *>(control))
            date->setEnabled(editable);
        else if (auto *edit = qobject_cast<QLineEdit *>(control))
            edit->setReadOnly(!editable);
        else if (auto *plain = qobject_cast<QPlainTextEdit *>(control))
            plain->setReadOnly(!editable);
        else if (auto *rich = qobject_cast<QTextEdit *>(control))
            rich->setReadOnly(!editable);
        else
            control->setEnabled(editable);
    }
}

QString FieldBindings::text(const QString &column) const
{
    // A column with no control reads as empty text, the same as an empty field.
    const QWidget *bound = control(column);
    return bound ? controlText(bound) : QString();
}

QString FieldBindings::textOf(const QWidget *control)
{
    return controlText(control);
}

void FieldBindings::setText(const QString &column, const QString &text) const
{
    if (QWidget *bound = control(column))
        setControlText(bound, text);
}

QWidget *FieldBindings::control(const QString &column) const
{
    for (const Binding &binding : m_bindings) {
        // An empty column never matches, so unbound controls cannot be found by column.
        if (!column.isEmpty() && binding.column.compare(column, Qt::CaseInsensitive) == 0)
            return binding.control;
    }
    return nullptr;
}

bool FieldBindings::isEmpty(const QWidget *control)
{
    if (auto *date = qobject_cast<const DateBox *>(control))
        return !date->hasValue();
    // Check boxes and spin boxes always hold a value and so never count as empty; anything else is
    // empty when its text is only whitespace, e.g. a combo with no chosen item.
    if (qobject_cast<const QCheckBox *>(control) || qobject_cast<const QSpinBox *>(control)
        || qobject_cast<const QDoubleSpinBox *>(control))
        return false;
    return controlText(control).trimmed().isEmpty();
}
