#pragma once

#include <QApplication>
#include <QString>

#include <exception>
#include <functional>

namespace vantrel {

// The report of an unexpected failure: rules of 79 "=" around the program name, the heading
// and the diagnostic text (which ends with a line feed).
QString failure_report(const QString &appName, const QString &diagnostic);

// The diagnostic text of an exception: its type and message, ended by a line feed.
QString describe_exception(std::exception_ptr failure);

// Logs the report of `failure` and writes it to standard error.
void report_unexpected_failure(std::exception_ptr failure);

// An interrupt from the terminal ends the process at once with "*** User break" and status 1.
void install_interrupt_handler();

// Runs the start-up steps before the main block and returns their status. A failure there is
// not the main block's: it ends the program with status 1 and its diagnostic text on standard
// error, and nothing is logged.
int run_start_up(const std::function<int()> &steps);

// Runs `block` under the top-level error handler: status 0 when it returns, 1 after an
// unexpected failure (reported and logged).
int run_guarded(const std::function<void()> &block);

// The application object. Delivering events is where the toolkit calls the program's code,
// so a failure escaping an operation of the event loop is caught here, reported like any
// failure of the main block, and ends the process.
class Application : public QApplication
{
    Q_OBJECT

public:
    Application(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;
};

} // namespace vantrel
