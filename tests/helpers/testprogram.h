#pragma once

#include "testfiles.h"

#include <QString>

// Sets the program-wide values as the start-up does, then points the word list and the log at
// the given files, so that a test never reads or writes anything of the user's.
// Also gives the application the names that address the settings store.
void init_test_program(const QString &dict, const QString &logFile);

// Empties the settings store (which lies in the test's own settings folder).
void clear_test_settings();
