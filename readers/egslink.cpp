#include "egslink.h"

#include "fonksiyonlar.h"

EgsLink::EgsLink(LineChannel &line, Host &host) : m_line(line), m_host(host) {}

void EgsLink::baslat()
{
    m_parser.clear();
    m_mode = 1;
    m_step = StartupStep;
    m_line.startTimer(Interval);
}

void EgsLink::adreslemeyiBaslat()
{
    m_deviceCount = 0;
    m_busy = true;
    m_parser.clear();
    m_step = 0;
    m_line.startTimer(Interval);
}

void EgsLink::cihazagonder(int device, int verdict)
{
    send(egs::verdict(device & 0xFF, verdict));
}

void EgsLink::dsrChanged(bool on)
{
    if (!on || m_busy) return;
    m_parser.clear();
    m_step = StartupStep;
    m_line.startTimer(Interval);
    m_busy = true;
}

bool EgsLink::lineReset()
{
    m_parser.clear();
    m_line.setDtr(false);
    m_line.close();
    if (!m_line.open()) return false;
    m_line.setDtr(true);
    return true;
}

void EgsLink::send(const egs::Frame &frame)
{
    m_line.write(QByteArray(reinterpret_cast<const char *>(frame.data()), qsizetype(frame.size())));
}

void EgsLink::resetFailed(bool fatal)
{
    if (fatal) {
        // The window ends the program here; the service waits for the port and starts again.
        m_line.stopTimer();
        m_busy = false;
    }
    m_host.lineFailed(m_line.errorString(), fatal);
}

void EgsLink::endAddressing()
{
    m_mode = 1;
    m_host.addressingEnded(m_deviceCount);
}

void EgsLink::timeElapsed()
{
    if (!m_host.connected()) return;
    ++m_step;
    const int s = m_step;
    if (s <= 1450) {
        const int lastAssignment = 1006 + 2 * m_deviceCount;
        if (s == 1 || s == 3) {
            if (!lineReset()) resetFailed(true);
        } else if (s == 2) {
            m_parser.clear();
            send(egs::addressingStart());
            m_mode = 0;
        } else if (s == 4) {
            m_parser.clear();
            send(egs::addressingQuery());
        } else if (s == 1004) {
            // No end frame came (a line without readers sends none): the search ends here, so the
            // cards are decided again and the progress window closes.
            if (m_mode == 0) endAddressing();
            m_rows = m_host.devices();
            m_row = 0;
            m_deviceCount = int(m_rows.size());
        } else if (s == 1005) {
            if (!lineReset()) resetFailed(false);
        } else if (s >= 1006 && s <= lastAssignment) {
            if (s % 2 != 0) {
                if (!lineReset()) resetFailed(false);
            } else if (!m_rows.isEmpty()) {
                // The cursor stays on the last row, so its frame goes out twice.
                m_parser.clear();
                const Device &d = m_rows[m_row];
                send(egs::assignment(d.address, d.device));
                if (m_row + 1 < m_rows.size()) ++m_row;
            }
        } else if (s == lastAssignment + 1) {
            m_parser.clear();
            send(egs::run(m_deviceCount));
            m_line.stopTimer();
            m_busy = false;
        }
        return;
    }
    if (s == StartupStep + 2) {
        if (!lineReset()) resetFailed(true);
    } else if (s == StartupStep + 3) {
        m_parser.clear();
        send(egs::run(m_host.deviceCount()));
        m_line.stopTimer();
        m_busy = false;
    }
}

void EgsLink::received(const QByteArray &bytes)
{
    if (!m_host.connected()) return;
    m_parser.push(reinterpret_cast<const std::uint8_t *>(bytes.constData()), std::size_t(bytes.size()));
    // Every whole frame is taken at once: frames left for a later receive event would pile up
    // while the readers keep sending.
    egs::Frame f;
    while (m_parser.next(&f) == egs::FrameParser::Result::Frame)
        frame(f);
}

void EgsLink::frame(const egs::Frame &f)
{
    if (m_mode == 1) {
        if (egs::isCard(f)) m_host.card(sayibicimle(10, 0, 1, true, double(egs::cardNumber(f))), f[0]);
        return;
    }
    if (egs::isPresent(f)) {
        ++m_deviceCount;
        m_host.present(m_deviceCount, f[0]);
    } else if (egs::isEnd(f)) {
        m_step = 1003; // programming follows at the next step
        endAddressing();
    }
}
