// The reader's threads: each function runs on a thread of its own, with the group's stack size,
// and the group waits for all of them.

#include "words/threads.h"

#include <QTest>

#include <atomic>
#include <chrono>
#include <set>
#include <thread>
#include <vector>

#include <pthread.h>

using vantrel::ThreadGroup;

class TestThreads : public QObject
{
    Q_OBJECT

private slots:
    void eachRunsOnItsOwnThreadAndIsJoined();
    void stackSize();
};

void TestThreads::eachRunsOnItsOwnThreadAndIsJoined()
{
    constexpr int COUNT = 8;
    std::vector<std::thread::id> ids(COUNT);
    std::atomic<int> done{0};
    {
        ThreadGroup group;
        for (int i = 0; i < COUNT; ++i)
            group.start([&, i] {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                ids[std::size_t(i)] = std::this_thread::get_id();
                ++done;
            });
        QCOMPARE(group.size(), std::size_t(COUNT));
        group.join();
        QCOMPARE(done.load(), COUNT);
        QCOMPARE(group.size(), std::size_t(0));

        // The group is used again, and its end waits for what it started.
        group.start([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            ++done;
        });
    }
    QCOMPARE(done.load(), COUNT + 1);
    std::set<std::thread::id> distinct(ids.begin(), ids.end());
    distinct.insert(std::this_thread::get_id());
    QCOMPARE(distinct.size(), std::size_t(COUNT + 1));
}

void TestThreads::stackSize()
{
#if defined(__linux__)
    std::size_t size = 0;
    ThreadGroup group;
    group.start([&] {
        pthread_attr_t attr;
        if (pthread_getattr_np(pthread_self(), &attr) == 0) {
            pthread_attr_getstacksize(&attr, &size);
            pthread_attr_destroy(&attr);
        }
    });
    group.join();
    QCOMPARE(size, ThreadGroup::stack_bytes());
#else
    QSKIP("the stack of a running thread is read on Linux only");
#endif
}

QTEST_GUILESS_MAIN(TestThreads)
#include "tst_threads.moc"
