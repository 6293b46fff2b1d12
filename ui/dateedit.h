#pragma once

#include <QDateEdit>
#include <functional>

// A date editor that can be empty, for date fields that may hold no date. Empty shows no text;
// Delete (or Backspace over the whole text) empties it; typing into an empty editor, or opening
// its calendar, starts from today.
class DateEdit : public QDateEdit
{
    Q_OBJECT
public:
    explicit DateEdit(QWidget *parent = nullptr);

    // An invalid date empties the editor.
    void setNullableDate(const QDate &date);
    // Invalid when empty.
    QDate nullableDate() const;
    bool isEmpty() const { return date() == minimumDate(); }

    std::function<QDate()> today = [] { return QDate::currentDate(); };

signals:
    // The user changed the date (invalid: emptied it).
    void dateEdited(const QDate &date);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    void startFromToday();

    bool m_setting = false;
};
