#include "platform/uninstall.h"

#include <QFile>
#include <QProcess>

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace vantrel {

namespace {

const int DIR_OPEN_FLAGS = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// Opens the folder `name` (relative to `parentFd`, or a path when parentFd is AT_FDCWD) without
// following a link, and only when it still is the folder that `expected` describes.
int open_folder(int parentFd, const char *name, const struct stat &expected)
{
    const int fd = ::openat(parentFd, name, DIR_OPEN_FLAGS);
    if (fd < 0)
        return -1;
    struct stat st;
    if (::fstat(fd, &st) != 0 || st.st_dev != expected.st_dev || st.st_ino != expected.st_ino) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Removes everything inside the folder open at `dirFd` (which it closes), deepest level first.
// Entries that cannot be removed are passed over. Never follows a link and never descends into a
// folder whose device differs from `device`.
void empty_folder(int dirFd, dev_t device)
{
    DIR *dir = ::fdopendir(dirFd);
    if (!dir) {
        ::close(dirFd);
        return;
    }
    // Read all names first: removing entries while reading leaves readdir's order unspecified.
    std::vector<std::string> names;
    while (const struct dirent *entry = ::readdir(dir)) {
        const char *n = entry->d_name;
        if (n[0] == '.' && (n[1] == '\0' || (n[1] == '.' && n[2] == '\0')))
            continue;
        names.emplace_back(n);
    }
    const int fd = ::dirfd(dir);
    for (const std::string &name : names) {
        struct stat st;
        if (::fstatat(fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
            continue; // gone already, or cannot be looked at: passed over
        if (S_ISDIR(st.st_mode)) {
            if (st.st_dev == device) {
                const int sub = open_folder(fd, name.c_str(), st);
                if (sub >= 0)
                    empty_folder(sub, device);
            }
            ::unlinkat(fd, name.c_str(), AT_REMOVEDIR);
        } else {
            ::unlinkat(fd, name.c_str(), 0); // files, links (never followed), sockets, ...
        }
    }
    ::closedir(dir);
}

bool nothing_at(const QByteArray &name)
{
    struct stat st;
    return ::lstat(name.constData(), &st) != 0 && (errno == ENOENT || errno == ENOTDIR);
}

} // namespace

bool path_exists(const QString &path)
{
    if (path.isEmpty())
        return false;
    struct stat st;
    return ::stat(QFile::encodeName(path).constData(), &st) == 0;
}

bool remove_tree(const QString &path)
{
    QString top = path;
    while (top.size() > 1 && top.endsWith(QLatin1Char('/')))
        top.chop(1);
    const QByteArray name = QFile::encodeName(top);
    if (name.isEmpty())
        return true;

    struct stat st;
    if (::lstat(name.constData(), &st) != 0)
        return errno == ENOENT || errno == ENOTDIR;
    if (S_ISDIR(st.st_mode)) {
        const int fd = open_folder(AT_FDCWD, name.constData(), st);
        if (fd >= 0)
            empty_folder(fd, st.st_dev);
        ::rmdir(name.constData());
    } else {
        ::unlink(name.constData());
    }
    return nothing_at(name);
}

bool send_to_trash(const QStringList &paths)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(QStringLiteral("trash"), paths);
    if (!process.waitForStarted(-1))
        return false;
    if (process.state() != QProcess::NotRunning)
        process.waitForFinished(-1);
    return process.error() == QProcess::UnknownError && process.exitStatus() == QProcess::NormalExit
           && process.exitCode() == 0;
}

namespace {
QString question(const QString &body)
{
    return QStringLiteral("<span style=\"font-size: 14pt;\">\n") + QString(16, QLatin1Char(' ')) + body
           + QStringLiteral("</span>");
}
} // namespace

QString uninstall_question_text(const QString &app_name)
{
    return question(QStringLiteral("Do you want to remove ") + app_name + QStringLiteral(" from this computer?"));
}

QString prefs_question_text(const QString &app_name)
{
    return question(QStringLiteral("Do you want to send ") + app_name
                    + QStringLiteral("'s preferences file to the Trash?"));
}

QString cannot_remove_message(const QString &bundlePath)
{
    return QStringLiteral("Cannot remove file \"") + bundlePath + QStringLiteral("\".");
}

QString bundle_not_found_message(const QString &app_name)
{
    return app_name + QStringLiteral(".app was not found in /Applications.");
}

QString cannot_trash_message(const QString &prefsFile, const QString &logFile)
{
    return QStringLiteral("Cannot send files \"") + prefsFile + QStringLiteral("\" and \"") + logFile
           + QStringLiteral("\" to the Trash.");
}

QString bundle_path(const QString &folder, const QString &app_name)
{
    return folder + QLatin1Char('/') + app_name + QStringLiteral(".app");
}

} // namespace vantrel
