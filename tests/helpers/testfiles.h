#pragma once

#include <QByteArray>
#include <QString>

// The shipped word list in the source tree.
QString shipped_word_list();

QString read_text_file(const QString &path);

bool write_raw_file(const QString &path, const QByteArray &bytes);
