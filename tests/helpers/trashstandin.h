#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// A stand-in for the outside `trash` tool: a script `trash` in `folder` that writes the number of
// its arguments and then each argument on a line of its own to `record`, then runs `body`. It uses
// shell builtins only, and the search path is set to `folder` alone, so no other `trash` can be
// reached; the caller restores the search path. Returns the script's path, or an empty string
// when it cannot be written.
QString install_trash_stand_in(const QString &folder, const QString &record, const QByteArray &body);

// The arguments that the stand-in wrote to `record`; {"<unreadable record>"} when the record is
// missing or its count does not match its lines.
QStringList recorded_trash_arguments(const QString &record);
