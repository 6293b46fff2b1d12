#pragma once

#include <QDateTime>

// The program's one source of the present moment, injected so that decisions, timers and reports
// can be tested at any date and time.
class Clock
{
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;
};

class SystemClock : public Clock
{
public:
    QDateTime now() const override { return QDateTime::currentDateTime(); }
};

// A clock that stands still until it is set or advanced.
class FixedClock : public Clock
{
public:
    explicit FixedClock(const QDateTime &t = QDateTime::currentDateTime()) : m_now(t) {}
    QDateTime now() const override { return m_now; }
    void set(const QDateTime &t) { m_now = t; }
    void advance(qint64 ms) { m_now = m_now.addMSecs(ms); }

private:
    QDateTime m_now;
};
