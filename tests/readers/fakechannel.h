#pragma once

#include "linechannel.h"

#include <QList>
#include <QStringList>

// A line for the protocol tests: records what the protocol does with it (open, close, DTR, every
// write), fails to open when told to, and leaves firing the timer to the test.
class FakeChannel : public LineChannel
{
public:
    bool opens = true; // whether open() succeeds
    QStringList calls; // "close", "open", "open failed", "dtr on", "dtr off"
    QList<QByteArray> writes;
    int timerMs = 0;

    bool open() override
    {
        calls << (opens ? QStringLiteral("open") : QStringLiteral("open failed"));
        m_open = opens;
        return opens;
    }
    void close() override
    {
        calls << QStringLiteral("close");
        m_open = false;
    }
    bool isOpen() const override { return m_open; }
    QString errorString() const override
    {
        return m_open ? QString() : QStringLiteral("No such file or directory");
    }
    void setDtr(bool on) override { calls << (on ? QStringLiteral("dtr on") : QStringLiteral("dtr off")); }
    qint64 write(const QByteArray &bytes) override
    {
        writes << bytes;
        return bytes.size();
    }
    void startTimer(int ms) override
    {
        timerMs = ms;
        m_timer = true;
    }
    void stopTimer() override { m_timer = false; }
    bool timerActive() const override { return m_timer; }

    // The writes so far as upper-case hexadecimal pairs ("01 32 AA ..."), and forgets them.
    QStringList takeHex()
    {
        QStringList out;
        for (const QByteArray &w : std::as_const(writes))
            out << QString::fromLatin1(w.toHex(' ').toUpper());
        writes.clear();
        return out;
    }
    // The writes so far joined as text, and forgets them.
    QByteArray takeText()
    {
        QByteArray out;
        for (const QByteArray &w : std::as_const(writes))
            out += w;
        writes.clear();
        return out;
    }

private:
    bool m_open = false;
    bool m_timer = false;
};
