/*
 * Holds the program-wide values and fills most of them at start-up. The start-up code finds the
 * executable's folder with executable_dir() and hands it to init_program_values(), which derives
 * names, contact texts, the log and the paths from it and from the build settings. Later values
 * are built from earlier ones, so the order of the assignments matters. The help and About texts
 * are set afterwards, from these values.
 */
#include "program/program.h"

#include "platform/filename.h"
#include "program/buildconfig.h"
#include "program/identification.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <climits>
#include <cstdint>
#include <unistd.h>

#ifdef Q_OS_MACOS
#include <mach-o/dyld.h>
#endif

namespace vantrel {

QString _RCS_ID;
QString _app_name;
QString _release;
QString _date;
QString _author;
QString _domain;
QString _mailbox;
QString _email;
QString _URL;

QString _q_home_path;
QString logfile;
Logger logger;

QString _anagram_dictionary;
QString basedir;
QString resourcesdir;
QString _dict;
QString _iconFile;
QString applicationsdir;

QString _help_text;
QString _about_text;

QApplication *app = nullptr;

QString executable_dir(const char *argv0)
{
    QString exe;
#ifdef Q_OS_MACOS
    // The system's path of the executable may hold links and "." or ".." components.
    uint32_t size = 0;
    // With no buffer this call fails but stores the needed length in `size`, which the second call
    // then uses.
    _NSGetExecutablePath(nullptr, &size);
    QByteArray path(qsizetype(size), '\0');
    if (_NSGetExecutablePath(path.data(), &size) == 0)
        exe = QFileInfo(QFile::decodeName(path.constData())).canonicalFilePath();
#else
    char buffer[PATH_MAX];
    // readlink() adds no terminating null, so the length `n` is passed on with the buffer.
    const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n > 0)
        exe = QFile::decodeName(QByteArray(buffer, n));
#endif
    // argv[0] is a bare name when the program was found through the search path: a last resort.
    if (exe.isEmpty() && argv0)
        exe = _std_file_name(QFile::decodeName(argv0));
    return QFileInfo(exe).absolutePath();
}

bool is_app_path(const QString &dir)
{
    return dir.contains(QLatin1String("Contents/MacOS"));
}

bool isApp()
{
    // Before init_program_values() has set `basedir` this is false, as the empty string does not
    // hold the searched text.
    return is_app_path(basedir);
}

void init_program_values(const QString &programDir)
{
    _RCS_ID = QString::fromUtf8(build::RCS_ID);
    const Identification id = parse_rcs_id(_RCS_ID);
    _app_name = id.app_name;
    _release = id.release;
    _date = id.date;

    _author = QString::fromUtf8(build::AUTHOR);
    _domain = QString::fromUtf8(build::DOMAIN);
    _mailbox = QString::fromUtf8(build::MAILBOX);
    _email = _mailbox + QLatin1Char('@') + _domain;
    _URL = QStringLiteral("<a href=\"https://%1\">%1</a>").arg(_domain);

    _q_home_path = QDir::homePath();
    logfile = _q_home_path + QLatin1Char('/') + _app_name + QStringLiteral(".log");
    logger.setThreshold(Logger::Level::Error);
    // Opens nothing yet: the log file appears with the first error.
    logger.setFile(logfile);

    _anagram_dictionary = QStringLiteral("anagramByKey.txt.xz");
    basedir = programDir;
    resourcesdir = basedir + QStringLiteral("/Resources");
    _dict = resourcesdir + QLatin1Char('/') + _anagram_dictionary;
    _iconFile = _app_name + QStringLiteral(".icns");
    // isApp() reads `basedir`, so this test must follow its assignment; inside a bundle the icon
    // lies in the sibling folder of the executable's.
    if (isApp())
        _iconFile = basedir + QStringLiteral("/../Resources/") + _app_name + QStringLiteral(".icns");
    applicationsdir = QStringLiteral("/Applications");
}

} // namespace vantrel
