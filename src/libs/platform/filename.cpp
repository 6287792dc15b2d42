/*
 * Turns a file name as a user may write it into an absolute path with its links resolved.
 * _std_file_name passes the name through expand_environment, expand_tilde and resolve_path, in
 * that order. A step that cannot do its work hands back the text it could not convert instead of
 * reporting an error. No state is kept between calls, but results depend on the environment, the
 * current folder, the user database and the links on disk.
 */
#include "platform/filename.h"

#include <QDir>
#include <QFile>
#include <QStringList>

#include <algorithm>
#include <optional>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vantrel {

namespace {

// ASCII only, so an accented letter ends a variable name.
bool is_name_char(QChar c)
{
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
           || (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('_');
}

// A variable that is set but empty gives an empty string, so its reference disappears; an unset
// one gives nullopt, so its reference stays as written, as does "${}".
std::optional<QString> environment_value(const QString &name)
{
    const QByteArray key = name.toLocal8Bit();
    if (key.isEmpty() || !qEnvironmentVariableIsSet(key.constData()))
        return std::nullopt;
    return qEnvironmentVariable(key.constData());
}

QString join_path(const QString &dir, const QString &name)
{
    if (dir.isEmpty())
        return name;
    return dir.endsWith(QLatin1Char('/')) ? dir + name : dir + QLatin1Char('/') + name;
}

// "/usr/lib" gives "/usr"; "/usr" and "/" both give "/", so ".." cannot climb above the root.
QString parent_of(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash <= 0 ? QStringLiteral("/") : path.left(slash);
}

// A missing entry gives nullopt just as a plain file or folder does, which is how resolve_links
// keeps components that do not exist.
std::optional<QString> read_link(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat st;
    if (::lstat(name.constData(), &st) != 0 || !S_ISLNK(st.st_mode))
        return std::nullopt;
    // One byte more than the reported length, so that a complete read leaves room over: a 10-byte
    // target gets 11 bytes and n is 10. Links reporting size 0 start with 4096.
    QByteArray target(st.st_size > 0 ? qsizetype(st.st_size) + 1 : 4096, Qt::Uninitialized);
    for (;;) {
        const ssize_t n = ::readlink(name.constData(), target.data(), size_t(target.size()));
        if (n < 0)
            return std::nullopt;
        // readlink cuts off silently, so a completely filled buffer may hold only part of the
        // target; it is doubled and read again.
        if (n < target.size()) {
            target.truncate(n);
            return QFile::decodeName(target);
        }
        target.resize(target.size() * 2);
    }
}

// The most symbolic links that one resolution follows, as the kernel's own lookup does (MAXSYMLINKS).
const int MAX_LINKS = 40;

// Resolves the absolute `name` component by component, following at most MAX_LINKS links; false
// when there are more, as in a loop or an overlong chain.
bool resolve_links(const QString &name, QString &path)
{
    path = QStringLiteral("/");
    // The components still to walk, the next one last.
    QStringList rest = name.split(QLatin1Char('/'));
    std::reverse(rest.begin(), rest.end());
    int links = 0;
    while (!rest.isEmpty()) {
        const QString part = rest.takeLast();
        if (part.isEmpty() || part == QLatin1String("."))
            continue;
        // path is already resolved here, so ".." leaves the link's target, not the link's own
        // folder: with /l pointing to /x/y, "/l/.." gives "/x".
        if (part == QLatin1String("..")) {
            path = parent_of(path);
            continue;
        }
        const QString next = join_path(path, part);
        const std::optional<QString> target = read_link(next);
        if (!target) {
            path = next;
            continue;
        }
        // The 40th link is still followed, the 41st ends the walk. path is then half built, and
        // resolve_path discards it.
        if (++links > MAX_LINKS)
            return false;
        // The target is walked from the link's folder, or from the root when it is absolute.
        if (target->startsWith(QLatin1Char('/')))
            path = QStringLiteral("/");
        QStringList parts = target->split(QLatin1Char('/'));
        std::reverse(parts.begin(), parts.end());
        // The target's components are walked before what remained: with "c" left and target "x/y",
        // rest becomes c, y, x and is taken from the end as x, y, c.
        rest += parts;
    }
    return true;
}

} // namespace

QString expand_environment(const QString &name)
{
    QString result;
    result.reserve(name.size());
    qsizetype i = 0;
    while (i < name.size()) {
        const QChar c = name.at(i);
        // A "$" in last place has no name after it and is copied as it is.
        if (c != QLatin1Char('$') || i + 1 >= name.size()) {
            result += c;
            ++i;
            continue;
        }
        qsizetype end = i + 1;
        QString var;
        if (name.at(end) == QLatin1Char('{')) {
            const qsizetype close = name.indexOf(QLatin1Char('}'), end + 1);
            // Without a closing brace only the "$" is copied and scanning goes on at "{", so later
            // references still expand.
            if (close < 0) {
                result += c;
                ++i;
                continue;
            }
            // For "${AB}" at i = 0, end is 1 and close is 4: two characters are taken from index
            // 2, and end moves to 5, past the brace.
            var = name.mid(end + 1, close - end - 1);
            end = close + 1;
        } else {
            while (end < name.size() && is_name_char(name.at(end)))
                ++end;
            var = name.mid(i + 1, end - i - 1);
            // No name follows, as with the first "$" of "$$HOME": it is copied, and the second one
            // starts a reference.
            if (var.isEmpty()) {
                result += c;
                ++i;
                continue;
            }
        }
        if (const std::optional<QString> value = environment_value(var))
            result += *value; // inserted text is not expanded again
        else
            result += QStringView(name).mid(i, end - i);
        i = end;
    }
    return result;
}

QString expand_tilde(const QString &name)
{
    if (!name.startsWith(QLatin1Char('~')))
        return name;
    // The slash ends the user part: 1 in "~/x", 5 in "~user/x", and the full length when there is
    // none.
    qsizetype slash = name.indexOf(QLatin1Char('/'), 1);
    if (slash < 0)
        slash = name.size();
    QString home;
    if (slash == 1) {
        if (const std::optional<QString> value = environment_value(QStringLiteral("HOME"))) {
            home = *value;
        } else {
            // The record lies in storage that a later lookup may overwrite, so the folder is
            // copied out at once.
            const struct passwd *pw = ::getpwuid(::getuid());
            if (!pw)
                return name;
            home = QFile::decodeName(pw->pw_dir);
        }
    } else {
        const QByteArray user = QFile::encodeName(name.mid(1, slash - 1));
        const struct passwd *pw = ::getpwnam(user.constData());
        if (!pw)
            return name;
        home = QFile::decodeName(pw->pw_dir);
    }
    // Stops a doubled slash: with home "/", "~/x" becomes "/x". A bare "~" then leaves nothing,
    // which the last line turns back into "/".
    while (home.endsWith(QLatin1Char('/')))
        home.chop(1);
    const QString result = home + name.mid(slash);
    return result.isEmpty() ? QStringLiteral("/") : result;
}

QString resolve_path(const QString &name)
{
    const QString absolute = name.startsWith(QLatin1Char('/')) ? name : join_path(QDir::currentPath(), name);
    // Links that cannot be resolved leave the name as written, which then fails to open for the
    // same reason.
    QString path;
    return resolve_links(absolute, path) ? path : absolute;
}

// The order matters: a variable may itself yield a leading tilde, and "~/a" must be expanded
// before resolve_path would join it to the current folder.
QString _std_file_name(const QString &fn)
{
    // File names on POSIX systems have no case normalisation.
    return resolve_path(expand_tilde(expand_environment(fn)));
}

} // namespace vantrel
