/*
 * Writes each JSON object as one compact line on standard output, flushed at once, and reads
 * standard input through a socket notifier, handing each complete line to a callback.
 */
#include "simcommon.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <cstdio>
#include <unistd.h>

void printEvent(const QJsonObject &object)
{
    const QByteArray line = QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n';
    std::fwrite(line.constData(), 1, std::size_t(line.size()), stdout);
    // Flushed at once so a driver reading the pipe sees each line as it happens.
    std::fflush(stdout);
}

void printError(const QString &message)
{
    printEvent({{QStringLiteral("event"), QStringLiteral("error")}, {QStringLiteral("message"), message}});
}

CommandInput::CommandInput(std::function<void(const QString &)> onLine, QObject *parent)
    : QObject(parent), m_onLine(std::move(onLine)), m_notifier(STDIN_FILENO, QSocketNotifier::Read)
{
    connect(&m_notifier, &QSocketNotifier::activated, this, &CommandInput::readInput);
}

void CommandInput::readInput()
{
    char buffer[4096];
    const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
    // Zero is the end of input and a negative count is a read error; either one stops reading and
    // quits.
    if (n <= 0) {
        m_notifier.setEnabled(false);
        QCoreApplication::quit();
        return;
    }
    m_pending.append(buffer, n);
    qsizetype nl;
    while ((nl = m_pending.indexOf('\n')) >= 0) {
        // Decoded only once a line is whole, so a UTF-8 character split across two reads stays
        // intact.
        const QString line = QString::fromUtf8(m_pending.left(nl));
        m_pending.remove(0, nl + 1);
        m_onLine(line);
    }
}
