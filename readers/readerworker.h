#pragma once

#include <QObject>
#include <QThread>
#include <atomic>
#include <functional>
#include <memory>
#include <type_traits>

class TCZKEM;

// A thread of its own for the blocking calls of one reader component, so that the thread that owns
// the worker (a window's) never waits for a reader. Jobs run one after the other in the order they
// were posted; what a job hands back runs on the owner's thread through a queued call.
class ReaderWorker : public QObject
{
    Q_OBJECT
public:
    explicit ReaderWorker(std::shared_ptr<TCZKEM> reader, QObject *parent = nullptr);
    // Drops the jobs not begun and waits for the one under way, which the component's time-outs
    // bound. Call stop() on several workers first to let their waits overlap.
    ~ReaderWorker() override;

    TCZKEM &reader() const { return *m_reader; }
    const std::shared_ptr<TCZKEM> &readerPtr() const { return m_reader; }

    // Runs job(reader) on the worker's thread, then done(result) on the owner's thread.
    template <typename Job, typename Done>
    void post(Job job, Done done)
    {
        using R = std::invoke_result_t<Job &, TCZKEM &>;
        if constexpr (std::is_void_v<R>)
            postJob([job = std::move(job), done = std::move(done)](TCZKEM &z) mutable -> std::function<void()> {
                job(z);
                return done;
            });
        else
            postJob([job = std::move(job), done = std::move(done)](TCZKEM &z) mutable -> std::function<void()> {
                return [done, r = job(z)]() mutable { done(std::move(r)); };
            });
    }
    // Jobs posted whose results have not come back yet.
    int pending() const { return m_pending; }

    // No more results come back; jobs not begun are dropped; the thread ends after the job under
    // way. Does not wait.
    void stop();
    // Lets go of a worker without waiting for it: stopped, it deletes itself (and lets go of its
    // component) once its thread has ended.
    static void release(std::unique_ptr<ReaderWorker> worker);

private:
    void postJob(std::function<std::function<void()>(TCZKEM &)> job);

    std::shared_ptr<TCZKEM> m_reader;
    QThread m_thread;
    QObject *m_inner; // lives on m_thread and runs the jobs
    std::shared_ptr<std::atomic<bool>> m_stopped = std::make_shared<std::atomic<bool>>(false);
    int m_pending = 0;
};
