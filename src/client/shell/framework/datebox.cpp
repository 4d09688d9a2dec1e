/*
 * Date field built from a line edit, a drop-down button and a popup calendar. The typed text is
 * the source of truth: value() parses it on every call, and m_settled holds the last accepted
 * date, which is restored after a malformed entry. settle runs when editing finishes; it rewrites
 * a good date or warns and restores. settleAll checks every enabled box on a screen, then each
 * range declared with setRangeEnd. The calendar opens from the button, F4 or Alt+Down.
 */
#include "datebox.h"

#include <QCalendarWidget>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>

#include "datetext.h"
#include "environment.h"
#include "prompt.h"

const QString DateBox::MalformedMessage = QStringLiteral("请输入正确的日期，例如2026-12-13！");
const QString DateBox::ReversedRangeMessage = QStringLiteral("结束日期不能早于开始日期！");

DateBox::DateBox(QWidget *parent)
    : QWidget(parent),
      m_edit(new QLineEdit(this)),
      m_drop(new QToolButton(this)),
      m_popup(new QFrame(this, Qt::Popup)),
      m_calendar(new QCalendarWidget(m_popup))
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_edit, 1);
    layout->addWidget(m_drop);
    // Focus given to the box goes to the edit.
    setFocusProxy(m_edit);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);

    // Wide enough for a full date plus 16 pixels of margin.
    m_edit->setMinimumWidth(m_edit->fontMetrics().horizontalAdvance(QStringLiteral("2026-12-13")) + 16);
    m_edit->installEventFilter(this);
    m_drop->setArrowType(Qt::DownArrow);
    m_drop->setFocusPolicy(Qt::NoFocus);
    m_drop->setToolTip(QStringLiteral("选择日期"));

    m_popup->setFrameShape(QFrame::StyledPanel);
    auto *popupLayout = new QVBoxLayout(m_popup);
    popupLayout->setContentsMargins(0, 0, 0, 0);
    popupLayout->addWidget(m_calendar);
    m_calendar->setGridVisible(true);

    connect(m_edit, &QLineEdit::editingFinished, this, [this] { settle(); });
    connect(m_drop, &QToolButton::clicked, this, &DateBox::showCalendar);
    connect(m_calendar, &QCalendarWidget::clicked, this, &DateBox::choose);
    connect(m_calendar, &QCalendarWidget::activated, this, &DateBox::choose);
}

DateBox::~DateBox() = default;

QDate DateBox::value() const
{
    const QString typed = m_edit->text().trimmed();
    // Empty text means no date, not a malformed one.
    return typed.isEmpty() ? QDate() : datetext::parse(typed).date();
}

bool DateBox::hasValue() const
{
    return value().isValid();
}

bool DateBox::isMalformed() const
{
    // Only non-empty text that does not parse counts as malformed.
    return !m_edit->text().trimmed().isEmpty() && !value().isValid();
}

void DateBox::setValue(const QDate &date)
{
    // Invalid dates are stored as a null QDate, so m_settled is always either valid or null.
    m_settled = date.isValid() ? date : QDate();
    m_edit->setText(m_settled.isValid() ? datetext::date(m_settled) : QString());
}

void DateBox::clearValue()
{
    setValue(QDate());
}

QString DateBox::text() const
{
    const QDate date = value();
    return date.isValid() ? datetext::date(date) : QString();
}

bool DateBox::settle()
{
    // The message box moves focus and fires editingFinished again. m_settling makes that nested
    // call return at once.
    if (m_settling)
        return true;
    if (!isMalformed()) {
        // Rewrites a good typed date in datetext's standard form and records it in m_settled.
        setValue(value());
        return true;
    }
    m_settling = true;
    inform(window(), MalformedMessage);
    // Restores the last accepted date instead of leaving the bad text in place.
    setValue(m_settled);
    m_edit->setFocus();
    m_edit->selectAll();
    m_settling = false;
    return false;
}

void DateBox::setRangeEnd(DateBox *end, const QString &message)
{
    m_rangeEnd = end;
    m_reversedMessage = message;
}

bool DateBox::settleAll(QWidget *screen)
{
    // findChildren searches the whole tree, so boxes inside nested widgets are included.
    const QList<DateBox *> boxes = screen->findChildren<DateBox *>();
    for (DateBox *box : boxes) {
        // The first bad box stops the check, so only one message is shown. Disabled boxes skip the
        // format check but still take part in the range check.
        if (box->isEnabled() && !box->settle())
            return false;
    }
    for (DateBox *box : boxes) {
        if (!box->rangeInOrder())
            return false;
    }
    return true;
}

bool DateBox::rangeInOrder()
{
    // Passes when no end is set, when either date is empty, or when the dates are equal.
    if (!m_rangeEnd || !hasValue() || !m_rangeEnd->hasValue() || value() <= m_rangeEnd->value())
        return true;
    inform(window(), m_reversedMessage);
    // The end is usually what was typed last; a shown-only end leaves the start.
    if (m_rangeEnd->isEnabled())
        m_rangeEnd->setFocus();
    else
        setFocus();
    return false;
}

bool DateBox::calendarShown() const
{
    return m_popup->isVisible();
}

void DateBox::showCalendar()
{
    if (!isEnabled())
        return;
    // A typed date counts; otherwise the calendar opens at today.
    const QDate shown = hasValue() ? value() : environment::today();
    m_calendar->setLocale(locale());
    m_calendar->setSelectedDate(shown);
    m_calendar->setCurrentPage(shown.year(), shown.month());
    m_popup->adjustSize();
    // The popup opens below the box by default.
    QPoint at = mapToGlobal(QPoint(0, height()));
    if (const QScreen *screen = this->screen()) {
        const QRect room = screen->availableGeometry();
        // When it would pass the bottom of the available area, it opens above the box instead.
        if (at.y() + m_popup->height() > room.bottom())
            at.setY(mapToGlobal(QPoint(0, 0)).y() - m_popup->height());
        // x is clamped to the screen's available width. qMax keeps the left edge when the popup is
        // wider than the screen.
        at.setX(qBound(room.left(), at.x(), qMax(room.left(), room.right() - m_popup->width())));
    }
    m_popup->move(at);
    m_popup->show();
    // The calendar takes focus so the arrow keys move through its days.
    m_calendar->setFocus();
}

void DateBox::choose(const QDate &date)
{
    // The popup closes, the date is taken as settled, and focus returns to the edit.
    m_popup->hide();
    setValue(date);
    m_edit->setFocus();
}

bool DateBox::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_edit && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // The handled keys are consumed, so the edit never receives them.
        if (key->key() == Qt::Key_F4 || (key->key() == Qt::Key_Down && key->modifiers() & Qt::AltModifier)) {
            showCalendar();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void DateBox::changeEvent(QEvent *event)
{
    // Disabling the box closes an open calendar, so no date can be chosen into a disabled box.
    if (event->type() == QEvent::EnabledChange && !isEnabled())
        m_popup->hide();
    QWidget::changeEvent(event);
}
