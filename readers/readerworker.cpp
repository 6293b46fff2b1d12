/*
 * Runs reader jobs on a thread of its own through a helper object that lives there, and posts each
 * job's follow-up back to the worker's thread with a queued call. A shared stop flag, captured by
 * both lambdas, lets stop() skip jobs not yet begun and results not yet delivered. The destructor
 * waits for the thread before it deletes the helper.
 */
#include "readerworker.h"

#include "tczkem.h"

ReaderWorker::ReaderWorker(std::shared_ptr<TCZKEM> reader, QObject *parent)
    : QObject(parent), m_reader(std::move(reader)), m_inner(new QObject)
{
    m_thread.setObjectName(QStringLiteral("isci-") + m_reader->objectName());
    m_inner->moveToThread(&m_thread);
    m_thread.start();
}

ReaderWorker::~ReaderWorker()
{
    stop();
    m_thread.wait();
    delete m_inner;
}

void ReaderWorker::stop()
{
    m_stopped->store(true);
    m_thread.quit();
}

void ReaderWorker::release(std::unique_ptr<ReaderWorker> worker)
{
    ReaderWorker *w = worker.release();
    w->setParent(nullptr);
    connect(&w->m_thread, &QThread::finished, w, &QObject::deleteLater);
    w->stop();
    // When the thread has already ended, finished was emitted before the connection above was made
    // and would never fire.
    if (w->m_thread.isFinished()) w->deleteLater();
}

void ReaderWorker::postJob(std::function<std::function<void()>(TCZKEM &)> job)
{
    ++m_pending;
    TCZKEM *reader = m_reader.get();
    const std::shared_ptr<std::atomic<bool>> stopped = m_stopped;
    QMetaObject::invokeMethod(
        m_inner,
        [this, reader, stopped, job = std::move(job)] {
            if (stopped->load()) return;
            std::function<void()> back = job(*reader);
            // This object goes only after the thread has ended, so it is there to post to.
            QMetaObject::invokeMethod(
                this,
                [this, stopped, back = std::move(back)] {
                    // Counted down even when stopped, so pending() counts only results that have
                    // not come back.
                    --m_pending;
                    if (!stopped->load() && back) back();
                },
                Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
}
