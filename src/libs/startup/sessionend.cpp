/*
 * Turns SIGTERM and SIGHUP into an orderly quit. The signal handler writes a byte to a pipe, the
 * event loop sees the pipe become readable, and the notifier's slot calls quit() in ordinary code,
 * where Qt may be used.
 */
#include "startup/sessionend.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace vantrel {

namespace {

int quit_pipe[2] = {-1, -1};

extern "C" void on_session_end(int)
{
    // Only async-signal-safe calls here: one byte into a non-blocking pipe, read by the event loop.
    const int saved = errno;
    const char byte = 1;
    ssize_t ignored = ::write(quit_pipe[1], &byte, 1);
    (void)ignored;
    // The interrupted code may be about to read errno, which write() can change.
    errno = saved;
}

bool open_quit_pipe()
{
    if (quit_pipe[0] >= 0)
        return true;
    int fds[2];
    if (::pipe(fds) != 0)
        return false;
    for (int fd : fds) {
        ::fcntl(fd, F_SETFD, FD_CLOEXEC);
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    }
    quit_pipe[0] = fds[0];
    quit_pipe[1] = fds[1];
    return true;
}

} // namespace

void quit_on_session_end(QCoreApplication &application)
{
    // Without a pipe no handler is installed, and the signals keep ending the process directly.
    if (!open_quit_pipe())
        return;
    auto *notifier = new QSocketNotifier(quit_pipe[0], QSocketNotifier::Read, &application);
    QObject::connect(notifier, &QSocketNotifier::activated, &application, [] {
        char bytes[64];
        // Empties the pipe, as several signals may have come; leftover bytes would activate the
        // notifier again. The non-blocking read ends the loop.
        while (::read(quit_pipe[0], bytes, sizeof bytes) > 0) {
        }
        QCoreApplication::quit();
    });
    struct sigaction action = {};
    action.sa_handler = on_session_end;
    sigemptyset(&action.sa_mask);
    // Lets interrupted system calls resume where the system supports it, instead of failing with
    // EINTR.
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGHUP, &action, nullptr);
}

} // namespace vantrel
