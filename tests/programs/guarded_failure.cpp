// Runs a block under the program's top-level error handler, or start-up steps under the start-up's
// own, and fails in the way that the first argument names, so that tests can watch the handlers
// from outside the process.
#include "program/program.h"
#include "startup/errorhandler.h"

#include <QCoreApplication>
#include <QTimer>

#include <cstring>
#include <stdexcept>
#include <vector>

int main(int argc, char **argv)
{
    vantrel::init_program_values(vantrel::executable_dir(argv[0]));
    const char *mode = argc > 1 ? argv[1] : "";
    std::vector<char *> args{argv[0], nullptr};
    if (std::strcmp(mode, "throw-at-start-up") == 0)
        return vantrel::run_start_up([]() -> int { throw std::runtime_error("boom at start-up"); });
    if (std::strcmp(mode, "throw-int-at-start-up") == 0)
        return vantrel::run_start_up([]() -> int { throw 42; });
    return vantrel::run_guarded([&] {
        if (std::strcmp(mode, "throw") == 0)
            throw std::runtime_error("boom in the main block");
        int qtArgc = 1;
        vantrel::Application application(qtArgc, args.data());
        if (std::strcmp(mode, "throw-in-event") == 0)
            QTimer::singleShot(0, &application, [] { throw std::logic_error("boom in an event"); });
        else if (std::strcmp(mode, "exit-3") == 0)
            QTimer::singleShot(0, &application, [] { QCoreApplication::exit(3); });
        application.exec();
    });
}
