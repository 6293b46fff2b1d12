/*
 * A QDateEdit that can hold no date: the minimum date stands for empty and is shown as a blank
 * through the special value text. Keys, mouse and wheel are intercepted so that erasing empties
 * the editor and the first step or typed digit starts from today rather than from the minimum.
 * dateEdited reports only changes not made through setNullableDate.
 */
#include "dateedit.h"

#include <QCalendarWidget>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScopedValueRollback>

namespace
{

// The value that stands for no date: earlier than any date the system keeps.
const QDate empty(100, 1, 1);

} // namespace

DateEdit::DateEdit(QWidget *parent) : QDateEdit(parent)
{
    setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    setCalendarPopup(true);
    // The minimum is the empty value, so the special value text replaces it with a blank.
    setMinimumDate(empty);
    setSpecialValueText(QStringLiteral(" "));
    setDate(empty);
    connect(this, &QDateEdit::dateChanged, this, [this] {
        // Dates set programmatically raise m_setting and emit nothing; changes from keys, wheel
        // and calendar emit.
        if (!m_setting) emit dateEdited(nullableDate());
    });
}

void DateEdit::setNullableDate(const QDate &date)
{
    const QScopedValueRollback setting(m_setting, true);
    // Any date at or before the empty value also becomes empty.
    setDate(date.isValid() && date > empty ? date : empty);
}

QDate DateEdit::nullableDate() const
{
    return isEmpty() ? QDate() : date();
}

void DateEdit::startFromToday()
{
    if (!isEmpty()) return;
    setDate(today());
    setSelectedSection(QDateTimeEdit::DaySection);
}

void DateEdit::keyPressEvent(QKeyEvent *event)
{
    const bool erase = event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace;
    // Delete always empties; Backspace empties only an editor already empty or one whose whole
    // text is selected, and otherwise deletes a character as usual.
    if (erase && (isEmpty() || event->key() == Qt::Key_Delete ||
                  lineEdit()->selectedText().size() == lineEdit()->text().size())) {
        if (!isEmpty()) setDate(empty);
        event->accept();
        return;
    }
    const bool editing = !event->text().isEmpty() && event->text().at(0).isDigit();
    // Without this, stepping up or typing would begin from the minimum date in year 100.
    if (editing || event->key() == Qt::Key_Up || event->key() == Qt::Key_Down) startFromToday();
    QDateEdit::keyPressEvent(event);
}

void DateEdit::mousePressEvent(QMouseEvent *event)
{
    const bool wasEmpty = isEmpty();
    QDateEdit::mousePressEvent(event);
    // The calendar of an empty editor opens on this month, with nothing chosen yet.
    if (wasEmpty && calendarWidget() && calendarWidget()->isVisible()) {
        const QDate t = today();
        calendarWidget()->setCurrentPage(t.year(), t.month());
    }
}

void DateEdit::wheelEvent(QWheelEvent *event)
{
    startFromToday();
    QDateEdit::wheelEvent(event);
}
