#pragma once

#include <QByteArray>
#include <QString>

// The shipped word list in the source tree.
QString shipped_word_list();

QString read_text_file(const QString &path);

bool write_raw_file(const QString &path, const QByteArray &bytes);

// Sets or clears the immutable attribute (what `chattr +i` / `-i` does), which holds for root too;
// false when the file system or the process's privileges do not allow it.
bool set_immutable(const QString &path, bool on);
