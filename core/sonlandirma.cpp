/*
 * Turns SIGTERM and SIGINT into the geldi signal through a socket pair. The handler writes one
 * byte to the write end, and a QSocketNotifier on the read end drains it and emits geldi in the
 * event loop. The handlers are installed only once the pair exists, and the destructor restores
 * default handling before it closes both ends.
 */
#include "sonlandirma.h"

#include <QSocketNotifier>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace
{

// The write end, global so that the handler can reach it; -1 while no object holds a pair.
int writeEnd = -1;

void onSignal(int)
{
    const char b = 1;
    [[maybe_unused]] const ssize_t n = ::write(writeEnd, &b, 1);
}

} // namespace

SonlandirmaSinyali::SonlandirmaSinyali(QObject *parent) : QObject(parent)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, m_fds) != 0) return;
    writeEnd = m_fds[1];
    auto *notifier = new QSocketNotifier(m_fds[0], QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, [this] {
        char b;
        [[maybe_unused]] const ssize_t n = ::read(m_fds[0], &b, 1);
        emit geldi();
    });
    struct sigaction sa = {};
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);
}

SonlandirmaSinyali::~SonlandirmaSinyali()
{
    if (m_fds[0] < 0) return;
    signal(SIGTERM, SIG_DFL);
    signal(SIGINT, SIG_DFL);
    writeEnd = -1;
    ::close(m_fds[0]);
    ::close(m_fds[1]);
}
