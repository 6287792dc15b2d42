/*
 * Turns exceptions that nobody caught into readable text and an exit status of 1. run_start_up()
 * covers the steps before the main block and only prints; run_guarded() covers the main block and
 * Application::notify() the event handlers, and both go through report_unexpected_failure(), which
 * also logs.
 */
#include "startup/errorhandler.h"

#include "program/program.h"

#include <QByteArray>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cxxabi.h>
#include <memory>
#include <typeinfo>
#include <unistd.h>

namespace vantrel {

namespace {

QString type_name(const std::type_info *type)
{
    if (!type)
        return QStringLiteral("unknown exception");
    int status = 0;
    // __cxa_demangle() allocates its result with malloc, so it has to be released with free, not
    // delete.
    std::unique_ptr<char, void (*)(void *)> demangled(abi::__cxa_demangle(type->name(), nullptr, nullptr, &status),
                                                      std::free);
    return QString::fromUtf8(status == 0 && demangled ? demangled.get() : type->name());
}

extern "C" void on_interrupt(int)
{
    // Only async-signal-safe calls here: the interrupt may arrive anywhere.
    static const char message[] = "\n*** User break\n";
    ssize_t ignored = ::write(STDERR_FILENO, message, sizeof message - 1);
    (void)ignored;
    ::_exit(1);
}

void write_to_stderr(const QString &text)
{
    const QByteArray bytes = text.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
    std::fflush(stderr);
}

} // namespace

QString failure_report(const QString &appName, const QString &diagnostic)
{
    const QString rule(79, QLatin1Char('='));
    // No line feed is added after the diagnostic: without its own, the closing rule would run on
    // from its last line.
    return rule + QLatin1Char('\n') + appName + QStringLiteral(": Unexpected error: diagnostic information follows")
           + QStringLiteral(":\n") + diagnostic + rule;
}

QString describe_exception(std::exception_ptr failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception &e) {
        // The type comes from the exception being handled, so it must be asked for inside the
        // handler. A std::runtime_error holding "no file" gives "std::runtime_error: no file".
        return type_name(abi::__cxa_current_exception_type()) + QStringLiteral(": ") + QString::fromLocal8Bit(e.what())
               + QLatin1Char('\n');
    } catch (...) {
        return type_name(abi::__cxa_current_exception_type()) + QLatin1Char('\n');
    }
}

void report_unexpected_failure(std::exception_ptr failure)
{
    const QString report = failure_report(_app_name, describe_exception(failure));
    // The leading line feed moves the report's first rule below the record's time and level.
    logger.error(QLatin1Char('\n') + report);
    write_to_stderr(report + QLatin1Char('\n'));
}

void install_interrupt_handler()
{
    struct sigaction action = {};
    action.sa_handler = on_interrupt;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGINT, &action, nullptr);
}

int run_start_up(const std::function<int()> &steps)
{
    try {
        return steps();
    } catch (...) {
        write_to_stderr(describe_exception(std::current_exception()));
        return 1;
    }
}

int run_guarded(const std::function<void()> &block)
{
    // Installed here and not earlier, so an interrupt during the start-up steps still has the
    // system's default effect.
    install_interrupt_handler();
    try {
        block();
    } catch (...) {
        report_unexpected_failure(std::current_exception());
        return 1;
    }
    return 0;
}

Application::Application(int &argc, char **argv)
    : QApplication(argc, argv)
{
}

bool Application::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        report_unexpected_failure(std::current_exception());
        // Ends the process without running destructors or leaving the event loop, so aboutToQuit
        // is not emitted and the settings are not written.
        std::_Exit(1);
    }
}

} // namespace vantrel
