/*
 * Writes a shell script that records how it was called, makes it the only program on this
 * process's search path, and reads the record back.
 */
#include "trashstandin.h"

#include "testfiles.h"

#include <QFile>

QString install_trash_stand_in(const QString &folder, const QString &record, const QByteArray &body)
{
    const QString path = folder + QStringLiteral("/trash");
    const QByteArray script = "#!/bin/sh\n"
                              "{ printf '%s\\n' \"$#\"; for a in \"$@\"; do printf '%s\\n' \"$a\"; done; } > '"
                              + QFile::encodeName(record) + "'\n" + body + "\n";
    if (!write_raw_file(path, script)
        || !QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner))
        return QString();
    qputenv("PATH", QFile::encodeName(folder));
    return path;
}

QStringList recorded_trash_arguments(const QString &record)
{
    // "2\na\nb\n" splits into "2", "a", "b" and an empty text, which shows that the last line was
    // finished. A missing file leaves nothing after takeLast, and an argument with a line break
    // upsets the count.
    QStringList lines = read_text_file(record).split(u'\n');
    if (lines.isEmpty() || lines.takeLast() != QString() || lines.isEmpty() || lines.takeFirst().toInt() != lines.size())
        return {QStringLiteral("<unreadable record>")};
    return lines;
}
