#pragma once

#include <cstddef>
#include <functional>
#include <vector>

#include <pthread.h>

namespace vantrel {

// Threads of the reader's own, started one by one and joined together. Their stacks are small:
// the work keeps its data on the heap, and a thread with a small stack starts and ends faster.
// The system's default stack (often 8 MiB) is too large for the C library to keep more than a
// few for the next threads, so most threads would map a stack afresh and unmap it at their end,
// each a change of the address space that every other running thread of the process pays for.
class ThreadGroup
{
public:
    ThreadGroup() = default;
    ThreadGroup(const ThreadGroup &) = delete;
    ThreadGroup &operator=(const ThreadGroup &) = delete;
    ~ThreadGroup() { join(); }

    // Runs `f` on a new thread. Throws std::system_error when no thread can be made; as with
    // std::thread, an exception that leaves `f` ends the process.
    void start(std::function<void()> f);
    // Waits for every thread started; the group is then empty.
    void join();
    std::size_t size() const { return m_threads.size(); }

    static std::size_t stack_bytes();

private:
    std::vector<pthread_t> m_threads;
};

} // namespace vantrel
