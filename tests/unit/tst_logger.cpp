/*
 * Checks the layout of log records and how the logger treats its file: when it is created, that it
 * grows across runs, which levels reach it and what happens when the path cannot be written. The
 * tests that log use a Logger and a temporary folder of their own, and read the file back while
 * the logger still exists.
 */
#include "program/logger.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <atomic>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using vantrel::Logger;

namespace {

// Gives a null string when the file cannot be opened, so a missing file reads like an empty one.
QString read_all(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

} // namespace

class TestLogger : public QObject
{
    Q_OBJECT

private slots:
    void formatRecord();
    void fileCreatedOnlyByFirstRecord();
    void recordsAreAppendedAcrossRuns();
    void lowerLevelsAreDropped();
    void unwritableFileIsDroppedSilently();
    void fifoAtThePath_droppedWithoutWaiting_data();
    void fifoAtThePath_droppedWithoutWaiting();
};

void TestLogger::formatRecord()
{
    // The 890 milliseconds do not appear in the record, and "%s" and "{0}" must come through as
    // plain text.
    const QDateTime when(QDate(2026, 3, 4), QTime(5, 6, 7, 890));
    QCOMPARE(Logger::formatRecord(when, Logger::Level::Error, QStringLiteral("\nline one\nline two %s {0}")),
             QStringLiteral("2026-03-04 05:06:07 ERROR \nline one\nline two %s {0}\n"));
}

void TestLogger::fileCreatedOnlyByFirstRecord()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Vantrel.log"));
    Logger logger;
    logger.setFile(path);
    QVERIFY(!QFile::exists(path));
    logger.error(QStringLiteral("first"));
    QVERIFY(QFile::exists(path));
    // Each record is on disk as soon as it is logged, while the logger still holds the file.
    const QString text = read_all(path);
    QVERIFY2(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d ERROR first\\n$"))
                 .match(text)
                 .hasMatch(),
             qPrintable(text));
}

void TestLogger::recordsAreAppendedAcrossRuns()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Vantrel.log"));
    {
        // The inner block ends the first logger before the second one opens the same path, as two
        // runs of the program would.
        Logger logger;
        logger.setFile(path);
        logger.error(QStringLiteral("one"));
    }
    Logger logger;
    logger.setFile(path);
    logger.error(QStringLiteral("two"));
    logger.error(QStringLiteral("three"));
    const QStringList lines = read_all(path).split(QLatin1Char('\n'));
    // Three records, each ended by a newline, split into four pieces, the last one empty.
    QCOMPARE(lines.size(), 4);
    QVERIFY(lines.at(0).endsWith(QLatin1String(" ERROR one")));
    QVERIFY(lines.at(2).endsWith(QLatin1String(" ERROR three")));
}

void TestLogger::lowerLevelsAreDropped()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Vantrel.log"));
    Logger logger;
    logger.setFile(path);
    logger.log(Logger::Level::Warning, QStringLiteral("ignored"));
    QVERIFY(!QFile::exists(path));
    logger.log(Logger::Level::Critical, QStringLiteral("kept"));
    QVERIFY(read_all(path).contains(QLatin1String(" CRITICAL kept\n")));
}

void TestLogger::unwritableFileIsDroppedSilently()
{
    // A missing folder on the way, then a folder in place of the file: each record is dropped,
    // nothing is made in its place, and the logger tries again with the next record.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("logs/Vantrel.log"));
    Logger logger;
    logger.setFile(path);
    logger.error(QStringLiteral("lost"));
    QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("logs"))));

    // This makes "logs" and, inside it, a folder named Vantrel.log, so the next record meets a
    // folder where its file should be.
    QVERIFY(QDir().mkpath(path));
    logger.error(QStringLiteral("lost too"));
    QVERIFY(QFileInfo(path).isDir());
    QVERIFY(QDir(path).isEmpty());

    QVERIFY(QDir().rmdir(path));
    logger.error(QStringLiteral("kept"));
    const QString text = read_all(path);
    // A single newline shows that the two lost records were not kept back and written later.
    QVERIFY2(text.endsWith(QLatin1String(" ERROR kept\n")) && text.count(QLatin1Char('\n')) == 1, qPrintable(text));
}

void TestLogger::fifoAtThePath_droppedWithoutWaiting_data()
{
    // Opening a FIFO for writing without blocking fails when nobody reads it but succeeds when a
    // reader holds it, so the second row needs more than a failed open to drop the record.
    QTest::addColumn<bool>("reader");
    QTest::newRow("nobody reads it") << false;
    QTest::newRow("a reader holds it open") << true;
}

void TestLogger::fifoAtThePath_droppedWithoutWaiting()
{
    QFETCH(bool, reader);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Vantrel.log"));
    const QByteArray name = QFile::encodeName(path);
    QCOMPARE(::mkfifo(name.constData(), 0600), 0);
    const int readFd = reader ? ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC) : -1;
    QVERIFY(!reader || readFd >= 0);

    Logger logger;
    logger.setFile(path);
    std::atomic<bool> done{false};
    // Logging runs in its own thread so that a blocked open cannot hang the test. The flag is
    // atomic because both threads use it.
    std::thread writer([&] {
        logger.error(QStringLiteral("lost"));
        logger.error(QStringLiteral("lost too"));
        done = true;
    });
    const QDeadlineTimer deadline(5000);
    while (!done && !deadline.hasExpired())
        QThread::msleep(10);
    const bool inTime = done;
    // A logger still waiting in open() is let go by a reader, so that the test ends.
    const int rescueFd = inTime ? -1 : ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    // Joined before the first check that follows, since a failed QVERIFY2 returns at once and
    // destroying a joinable std::thread ends the program.
    writer.join();
    char bytes[64];
    // The read end does not block: with nothing written, read gives 0 or -1, and both pass the
    // check below.
    const ssize_t got = reader ? ::read(readFd, bytes, sizeof bytes) : 0;
    for (int fd : {readFd, rescueFd})
        if (fd >= 0)
            ::close(fd);

    QVERIFY2(inTime, "the logger waited for a reader of the FIFO");
    QVERIFY2(got <= 0, "a record went into the FIFO");
    struct stat st;
    QVERIFY(::lstat(name.constData(), &st) == 0 && S_ISFIFO(st.st_mode));
}

QTEST_GUILESS_MAIN(TestLogger)
#include "tst_logger.moc"
