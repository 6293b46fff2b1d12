#pragma once

#include <QObject>

// SIGTERM and SIGINT as a Qt signal on the thread that created the object, for programs that run
// as services: the handler only writes a byte, the rest runs in the event loop.
class SonlandirmaSinyali : public QObject
{
    Q_OBJECT
public:
    explicit SonlandirmaSinyali(QObject *parent = nullptr);
    ~SonlandirmaSinyali() override;

signals:
    void geldi();

private:
    int m_fds[2] = {-1, -1};
};
