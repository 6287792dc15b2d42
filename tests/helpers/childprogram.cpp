/*
 * Runs the built program with its home, settings folder and working directory moved to a test's
 * own folder, and ends it by signal.
 */
#include "childprogram.h"

#include "program/buildconfig.h"

#include <QDir>
#include <QTest>

#include <csignal>

void start_in_home(QProcess &program, const QString &home)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), QDir(home).filePath(QStringLiteral(".config")));
    program.setProcessEnvironment(env);
    program.setWorkingDirectory(home);
    program.start(QStringLiteral(VANTREL_EXECUTABLE), QStringList());
    // A failure returns from this function only; the caller goes on with a program that does not
    // run.
    QVERIFY(program.waitForStarted());
}

bool interrupted_by_user(QProcess &program)
{
    ::kill(pid_t(program.processId()), SIGINT);
    // The exit code and the complete error output are there only once the process has ended, so
    // the wait comes first.
    return program.waitForFinished(5000) && program.exitCode() == 1
           && program.readAllStandardError().contains("*** User break");
}

QString settings_file_in_home(const QString &home)
{
    return QDir(home).filePath(QStringLiteral(".config/") + QString::fromUtf8(vantrel::build::AUTHOR)
                               + QStringLiteral("/Vantrel.conf"));
}
