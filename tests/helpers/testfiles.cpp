#include "testfiles.h"

#include <QFile>

QString shipped_word_list()
{
    return QStringLiteral(VANTREL_SOURCE_DIR "/data/anagramByKey.txt.xz");
}

QString read_text_file(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

bool write_raw_file(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}
