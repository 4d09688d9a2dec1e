#pragma once

#include <QDate>
#include <QPointer>
#include <QWidget>

class QCalendarWidget;
class QFrame;
class QLineEdit;
class QToolButton;

// A date field that may also hold no value (a query's date filter, an
// overhaul's dates before they are known). Typed or pasted text counts when
// it is one of the system's date texts (datetext::parse); "▼" opens a
// calendar at the field's date, or today when it has none.
class DateBox : public QWidget
{
    Q_OBJECT

public:
    explicit DateBox(QWidget *parent = nullptr);
    ~DateBox() override;

    bool hasValue() const;
    QDate value() const;              // invalid when empty or not a date
    void setValue(const QDate &date); // an invalid date empties the box
    void clearValue();
    // "yyyy-mm-dd", or empty text when the box holds no date.
    QString text() const;
    // Holds text that is no date.
    bool isMalformed() const;

    // Takes what was typed (as leaving the field does): a date is shown in
    // the system's form and an empty text means no date; anything else is
    // refused with a message, the last date comes back and the field keeps
    // the focus. False when refused.
    bool settle();
    // This field starts a range that `end` closes: settleAll() refuses an
    // end before the start with `message`.
    void setRangeEnd(DateBox *end, const QString &message = ReversedRangeMessage);
    // settle() of every date field on `screen`, then every range on it in
    // order; false (after telling the user) at the first that is not.
    static bool settleAll(QWidget *screen);

    QLineEdit *lineEdit() const { return m_edit; }
    QToolButton *dropButton() const { return m_drop; }
    QCalendarWidget *calendar() const { return m_calendar; }
    bool calendarShown() const;
    void showCalendar();

    static const QString MalformedMessage;
    static const QString ReversedRangeMessage;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void choose(const QDate &date);
    bool rangeInOrder();

    QLineEdit *m_edit;
    QToolButton *m_drop;
    QFrame *m_popup;
    QCalendarWidget *m_calendar;
    QDate m_settled; // the last date taken, restored after refused text
    QPointer<DateBox> m_rangeEnd;
    QString m_reversedMessage;
    bool m_settling = false;
};
