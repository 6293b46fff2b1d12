#pragma once

#include <QDateTime>
#include <QMutex>

// The program's one source of the present moment, injected so that decisions, timers and reports
// can be tested at any date and time. now() may be called from any thread.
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

// A clock that stands still until it is set or advanced. Worker threads may read it while a test
// moves it.
class FixedClock : public Clock
{
public:
    explicit FixedClock(const QDateTime &t = QDateTime::currentDateTime()) : m_now(t) {}
    QDateTime now() const override
    {
        QMutexLocker lock(&m_mutex);
        return m_now;
    }
    void set(const QDateTime &t)
    {
        QMutexLocker lock(&m_mutex);
        m_now = t;
    }
    void advance(qint64 ms)
    {
        QMutexLocker lock(&m_mutex);
        m_now = m_now.addMSecs(ms);
    }

private:
    mutable QMutex m_mutex;
    QDateTime m_now;
};
