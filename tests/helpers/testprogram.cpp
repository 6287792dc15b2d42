/*
 * Puts the program's global values and its settings store into a known state; a QCoreApplication
 * must exist before init_test_program runs.
 */
#include "testprogram.h"

#include "program/helptext.h"
#include "program/program.h"

#include <QCoreApplication>
#include <QSettings>

void init_test_program(const QString &dict, const QString &logFile)
{
    vantrel::init_program_values(QCoreApplication::applicationDirPath());
    // Set after the start-up values so that these paths hold, and before the help text, which is
    // built from the log's path.
    vantrel::_dict = dict;
    vantrel::logfile = logFile;
    vantrel::logger.setFile(logFile);
    vantrel::_help_text = vantrel::make_help_text(vantrel::_app_name, vantrel::logfile);
    vantrel::_about_text = vantrel::make_about_text(vantrel::_app_name, vantrel::_email, vantrel::_release,
                                                    vantrel::_date, vantrel::_author, vantrel::_URL);
    // The names that address the settings store, as the main block sets them.
    QCoreApplication::setOrganizationName(vantrel::_author);
    QCoreApplication::setOrganizationDomain(vantrel::_domain);
    QCoreApplication::setApplicationName(vantrel::_app_name);
}

void clear_test_settings()
{
    // Finds its store by the application's names, so init_test_program must have run.
    QSettings settings;
    settings.clear();
    settings.sync();
}
