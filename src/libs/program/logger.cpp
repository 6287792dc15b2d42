/*
 * Appends timestamped records to a file through one descriptor, which the first record to pass the
 * threshold opens and later records reuse. setFile() closes it and stores the new path, so the
 * next log() opens that file instead.
 */
#include "program/logger.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vantrel {

Logger::~Logger()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

void Logger::setFile(const QString &path)
{
    if (m_fd >= 0) {
        ::close(m_fd);
        // Without this reset log() would go on writing to a closed number, which the system may
        // since have given to another file.
        m_fd = -1;
    }
    m_path = path;
}

QString Logger::levelName(Level level)
{
    switch (level) {
    case Level::Debug:
        return QStringLiteral("DEBUG");
    case Level::Info:
        return QStringLiteral("INFO");
    case Level::Warning:
        return QStringLiteral("WARNING");
    case Level::Error:
        return QStringLiteral("ERROR");
    case Level::Critical:
        return QStringLiteral("CRITICAL");
    }
    return QString();
}

QString Logger::formatRecord(const QDateTime &when, Level level, const QString &message)
{
    return when.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QLatin1Char(' ') + levelName(level) + QLatin1Char(' ')
           + message + QLatin1Char('\n');
}

void Logger::log(Level level, const QString &message)
{
    // At the threshold Error (40) a Warning (30) is dropped, while Error and Critical (50) pass.
    if (level < m_threshold || m_path.isEmpty())
        return;
    if (m_fd < 0) {
        // Opening never waits (a FIFO in the file's place would block a plain open for ever),
        // and only a regular file takes records.
        const QByteArray name = QFile::encodeName(m_path);
        const int fd = ::open(name.constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0666);
        if (fd < 0)
            return; // dropped; the next record tries again
        struct stat st;
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            ::close(fd);
            return;
        }
        // Stored once the file has passed the check, so a refused file is tried afresh by the next
        // record.
        m_fd = fd;
    }
    const QByteArray record = formatRecord(QDateTime::currentDateTime(), level, message).toUtf8();
    const char *data = record.constData();
    qsizetype left = record.size();
    while (left > 0) {
        const ssize_t n = ::write(m_fd, data, size_t(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return; // the rest of this record is dropped
        // After a short write, say 60 of 100 bytes, the loop goes on with the remaining 40.
        data += n;
        left -= n;
    }
}

} // namespace vantrel
