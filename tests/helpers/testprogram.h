#pragma once

#include <QString>

// Sets the program-wide values as the start-up does, then points the word list and the log at
// the given files, so that a test never reads or writes anything of the user's.
void init_test_program(const QString &dict, const QString &logFile);

// The shipped word list in the source tree.
QString shipped_word_list();

QString read_text_file(const QString &path);

bool write_raw_file(const QString &path, const QByteArray &bytes);
