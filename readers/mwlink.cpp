#include "mwlink.h"

#include "fonksiyonlar.h"

MwLink::MwLink(LineChannel &line, Host &host) : m_line(line), m_host(host) {}

void MwLink::setDevices(const QList<int> &devices)
{
    m_entries.clear();
    for (int d : devices)
        m_entries.append({0, d, QString::fromStdString(mw::address(d))});
}

void MwLink::baslat()
{
    if (m_entries.isEmpty()) return;
    if (m_position >= m_entries.size()) m_position = 0;
    gonder();
}

void MwLink::durdur()
{
    m_line.stopTimer();
}

void MwLink::gonder()
{
    const Entry &e = m_entries[m_position];
    // One character at a time, as the readers take it.
    for (char c : mw::poll(e.address.toStdString()))
        m_line.write(QByteArray(1, c));
    m_line.startTimer(e.miss <= 5 ? AnswerTime : AbsentAnswerTime);
}

void MwLink::next()
{
    m_position = (m_position + 1) % int(m_entries.size());
    gonder();
}

void MwLink::timeElapsed()
{
    m_line.stopTimer();
    if (m_entries.isEmpty()) return;
    if (m_position >= m_entries.size()) m_position = 0;
    quint8 &miss = m_entries[m_position].miss;
    if (miss > 5) {
        --miss;
        if (miss < 10) miss = 0;
    } else {
        ++miss;
        if (miss == 3) miss = 35;
    }
    next();
}

void MwLink::received(const QByteArray &bytes)
{
    if (!m_host.hasDeviceRows()) return;
    m_parser.push(bytes.constData(), std::size_t(bytes.size()));
    // Every answer of the text is taken now: answers left for a later receive event would pile
    // up when noise keeps arriving.
    mw::Answer a;
    for (mw::AnswerParser::Result r; (r = m_parser.next(&a)) != mw::AnswerParser::Result::NeedMore;)
        if (r == mw::AnswerParser::Result::Answer) answer(a);
}

void MwLink::answer(const mw::Answer &a)
{
    if (m_entries.isEmpty() || m_position >= m_entries.size()) return;
    Entry &e = m_entries[m_position];
    if (QString::fromStdString(a.address) != e.address) return; // another reader's: not acted upon
    if (a.status != 'Y') {
        m_line.stopTimer();
        next();
        return;
    }
    // The timer keeps running: its tick moves the poll on (and counts a miss).
    e.miss = 0;
    m_lastCard = QString::fromStdString(a.card);
    bool ok = false;
    const int device = QString::fromStdString(a.address).toInt(&ok);
    m_host.card(hexkartno(m_lastCard, QStringLiteral("0"), 10), ok ? device : -1);
}

void MwLink::cihazagonder(int device, int verdict)
{
    Q_UNUSED(device); // the entry being polled is the one whose card was just decided
    if (m_entries.isEmpty() || m_position >= m_entries.size()) return;
    m_line.write(QByteArray::fromStdString(
        mw::reply(m_entries[m_position].address.toStdString(), m_lastCard.toStdString(), verdict == 1)));
}
