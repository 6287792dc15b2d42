#include "startup/startup.h"

#include "program/buildconfig.h"
#include "program/helptext.h"
#include "program/program.h"
#include "startup/errorhandler.h"
#include "startup/sessionend.h"
#include "ui/mainwindow.h"

#include <QFont>
#include <QStyleFactory>

#include <cstdio>
#include <cstring>
#include <vector>

namespace vantrel {

namespace {

// What start_up() returns when the main block is to run.
const int GO_ON = -1;

bool first_argument_is(const std::vector<char *> &args, const char *word)
{
    return args.size() >= 2 && std::strcmp(args[1], word) == 0;
}

void main_block(std::vector<char *> args)
{
    int argc = int(args.size());
    args.push_back(nullptr); // argv ends with a null pointer, as the toolkit expects
    Application application(argc, args.data());
    app = &application;
    application.setOrganizationName(_author);
    application.setOrganizationDomain(_domain);
    application.setApplicationName(_app_name);

    MainWindow mainWindow;
    mainWindow.setFont(QFont());
    QObject::connect(&application, &QCoreApplication::aboutToQuit, &mainWindow, &MainWindow::quit_app);
    mainWindow.showNormal();
    if (mainWindow.show_first_help)
        run_first_start_help(mainWindow);
    QApplication::setStyle(QStringLiteral("Fusion"));
    quit_on_session_end(application);
    application.exec(); // its return value does not decide the exit status
    app = nullptr;
}

// The start-up steps before the main block: the exit status when they end the program (MAKEHELP),
// GO_ON otherwise.
int start_up(std::vector<char *> &args)
{
    init_program_values(executable_dir(args.empty() ? nullptr : args.front()));
    _help_text = make_help_text(_app_name, logfile);

    if (first_argument_is(args, "MAKEHELP")) {
        const QString fileName = _app_name + QStringLiteral("Help.html");
        QString error;
        if (!write_help_file(fileName, _help_text, QString::fromUtf8(build::HOME_PREFIX), &error)) {
            std::fprintf(stderr, "%s\n", error.toLocal8Bit().constData());
            return 1;
        }
        std::printf("%s written\n", fileName.toLocal8Bit().constData());
        return 0;
    }

    _about_text = make_about_text(_app_name, _email, _release, _date, _author, _URL);

    if (first_argument_is(args, "DEBUG"))
        args.erase(args.begin() + 1);
    return GO_ON;
}

} // namespace

void run_first_start_help(MainWindow &mainWindow)
{
    mainWindow.center_window(&mainWindow);
    mainWindow.help();
    mainWindow.show_first_help = false;
    mainWindow.write_settings();
}

int run(int argc, char **argv)
{
    std::vector<char *> args(argv, argv + argc);
    const int status = run_start_up([&args] { return start_up(args); });
    if (status != GO_ON)
        return status;
    return run_guarded([&args] { main_block(args); });
}

} // namespace vantrel
