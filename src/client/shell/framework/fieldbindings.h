#pragma once

#include <QList>
#include <QString>

class ClientDataSet;
class QWidget;

// The fields of a document screen: which control shows which column.
// Loading, clearing and locking the fields is the same for every screen,
// so screens declare their bindings and let this do the work.
class FieldBindings
{
public:
    // Line edits, text edits, combo boxes, date boxes, check boxes and spin
    // boxes. An empty column binds a control that is only locked and unlocked
    // (a picker button, a detail grid).
    void bind(const QString &column, QWidget *control);
    void addControl(QWidget *control) { bind(QString(), control); }
    // A field whose value outlives the document shown (a date a screen
    // sets once when it opens): clear() leaves it alone.
    void keepOnClear(QWidget *control) { m_kept.append(control); }

    // Current row of `dataSet` into the controls; empty values for absent fields.
    void load(const ClientDataSet &dataSet) const;
    // Empty texts, unticked boxes, today in date fields; kept fields stay.
    void clear() const;
    // Edits read-only, everything else disabled, when not editable.
    void setEditable(bool editable) const;

    // No text, no chosen item, no date.
    static bool isEmpty(const QWidget *control);

    QString text(const QString &column) const;
    // What an input control shows as text; empty for any other widget.
    static QString textOf(const QWidget *control);
    void setText(const QString &column, const QString &text) const;
    QWidget *control(const QString &column) const;

private:
    struct Binding
    {
        QString column;
        QWidget *control;
    };
    QList<Binding> m_bindings;
    QList<QWidget *> m_kept;
};
