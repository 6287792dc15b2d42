#pragma once

#include <QDateTime>
#include <QString>

namespace vantrel {

// The program's one log: a file appended to, opened only when the first record is written.
// Each record goes out in a single write, so it is on disk at once; a record that cannot be
// written, or whose path is not a regular file, is dropped and the program carries on.
class Logger
{
public:
    enum class Level { Debug = 10, Info = 20, Warning = 30, Error = 40, Critical = 50 };

    Logger() = default;
    Logger(const Logger &) = delete;
    Logger &operator=(const Logger &) = delete;
    ~Logger();

    // Names the file; it is not opened here. A file already open is closed.
    void setFile(const QString &path);
    QString file() const { return m_path; }
    void setThreshold(Level level) { m_threshold = level; }

    void log(Level level, const QString &message);
    void error(const QString &message) { log(Level::Error, message); }

    static QString levelName(Level level);
    // "YYYY-MM-DD HH:MM:SS LEVEL message" and a line feed.
    static QString formatRecord(const QDateTime &when, Level level, const QString &message);

private:
    QString m_path;
    int m_fd = -1;
    Level m_threshold = Level::Error;
};

} // namespace vantrel
