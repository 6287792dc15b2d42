#pragma once

#include <QProcess>
#include <QString>

// The built program as a child process, for a user whose home and settings folder is `home`.
// Fails the current test when it cannot be started.
void start_in_home(QProcess &program, const QString &home);

// Interrupts the program as a terminal would; true when it ended as a user break does
// (status 1, "*** User break" on standard error).
bool interrupted_by_user(QProcess &program);

// The settings file of the program run by start_in_home.
QString settings_file_in_home(const QString &home);
