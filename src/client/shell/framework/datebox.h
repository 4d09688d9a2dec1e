#pragma once

#include <QDateEdit>

// A date field that can also hold no value (shown blank), as the query
// screens' date filters need: an empty box applies no date condition.
class DateBox : public QDateEdit
{
    Q_OBJECT

public:
    explicit DateBox(QWidget *parent = nullptr);

    bool hasValue() const;
    QDate value() const;             // invalid when empty
    void setValue(const QDate &date); // an invalid date empties the box
    void clearValue();
    // "yyyy-mm-dd", or empty text when the box is empty.
    QString text() const;

protected:
    void keyPressEvent(QKeyEvent *event) override;
};
