#include "testprogram.h"

#include "helptext.h"
#include "program.h"

#include <QCoreApplication>
#include <QFile>
#include <QSettings>

void init_test_program(const QString &dict, const QString &logFile)
{
    vantrel::init_program_values(QCoreApplication::applicationDirPath());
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
    QSettings settings;
    settings.clear();
    settings.sync();
}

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
