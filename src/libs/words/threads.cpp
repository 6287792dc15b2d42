/*
 * Runs callables on POSIX threads with a stack size of its own choosing. Each callable travels as
 * a heap copy from start() through pthread_create to run_thread, which runs and frees it, while
 * the handle stays in the group until join().
 */
#include "words/threads.h"

#include <algorithm>
#include <exception>
#include <memory>
#include <system_error>

#include <limits.h>

namespace vantrel {

namespace {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr std::size_t STACK_BYTES = std::size_t(8) << 20; // the sanitizers' frames are larger
#else
constexpr std::size_t STACK_BYTES = std::size_t(512) << 10;
#endif

void *run_thread(void *arg)
{
    const std::unique_ptr<std::function<void()>> f(static_cast<std::function<void()> *>(arg));
    try {
        (*f)();
    } catch (...) {
        std::terminate();
    }
    return nullptr;
}

} // namespace

std::size_t ThreadGroup::stack_bytes()
{
    // A size below PTHREAD_STACK_MIN would make pthread_attr_setstacksize fail with EINVAL.
    return std::max<std::size_t>(STACK_BYTES, PTHREAD_STACK_MIN);
}

void ThreadGroup::start(std::function<void()> f)
{
    m_threads.reserve(m_threads.size() + 1); // no failure once the thread runs
    auto arg = std::make_unique<std::function<void()>>(std::move(f));
    pthread_attr_t attr;
    int error = pthread_attr_init(&attr);
    if (error == 0) {
        error = pthread_attr_setstacksize(&attr, stack_bytes());
        pthread_t thread;
        if (error == 0)
            error = pthread_create(&thread, &attr, run_thread, arg.get());
        pthread_attr_destroy(&attr);
        if (error == 0) {
            // The new thread owns the copy now and may already have deleted it; release() only
            // forgets the pointer. On failure `arg` still frees it.
            arg.release();
            m_threads.push_back(thread);
            return;
        }
    }
    throw std::system_error(error, std::generic_category(), "cannot start a thread");
}

void ThreadGroup::join()
{
    for (pthread_t thread : m_threads)
        pthread_join(thread, nullptr);
    // Joining a handle twice is undefined, and the destructor calls join() again after an explicit
    // one.
    m_threads.clear();
}

} // namespace vantrel
