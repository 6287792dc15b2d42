/*
 * Checks the removal of a folder tree, the handing of two files to a `trash` tool, and the texts
 * shown to the user. Qt Test builds a fresh temporary folder with a populated bundle tree before
 * each test and puts PATH and the current folder back after it. The removal tests call remove_tree
 * on that tree or on something placed in or near it, then compare the result and a listing of what
 * is left on disk. The trash tests first install a script in a folder shared by the whole run,
 * then look at the result of send_to_trash and at the record the script leaves. The text tests
 * compare finished strings row by row.
 */
#include "platform/uninstall.h"
#include "testprogram.h"
#include "trashstandin.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace vantrel;

// The tests run as root here, which ignores permission bits; entries that cannot be removed are
// therefore made with means that hold for root too: the immutable attribute (FS_IOC_SETFLAGS, what
// `chattr +i` does) and a mount point in a private mount namespace of this test process.
// The `trash` tests put a stand-in script on PATH and PATH holds nothing else, so the real tool
// (trash-cli) can never be reached.
class TestUninstall : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs initTestCase once at the start, and init and cleanup around every test, or
    // around every row where a slot of the same name ending in _data supplies rows.
    void initTestCase();
    void init();
    void cleanup();

    void pathExists();

    void removeTree_nestedFoldersAndFiles();
    void removeTree_linkToOutsideFolderInside();
    void removeTree_topIsLinkToFolder_data();
    void removeTree_topIsLinkToFolder();
    void removeTree_danglingLinks();
    void removeTree_topIsFile();
    void removeTree_nothingThere();
    void removeTree_immutableFileIsPassedOver();
    void removeTree_immutableFolderIsPassedOver();
    void removeTree_mountPointIsNotEntered();

    void sendToTrash_argumentsArriveWhole_data();
    void sendToTrash_argumentsArriveWhole();
    void sendToTrash_exitStatus_data();
    void sendToTrash_exitStatus();
    void sendToTrash_killedBySignal();
    void sendToTrash_missingTool();
    void sendToTrash_notExecutable();
    void sendToTrash_standardInputIsEmpty();
    void sendToTrash_outputIsForwarded();

    void texts_data();
    void texts();

private:
    QString writeStandIn(const QString &body);

    // Replaced in init, which destroys the previous object and with it the previous folder.
    // Anything that would block deletion, such as an immutable attribute or a mount, must
    // therefore be gone when a test returns.
    std::unique_ptr<QTemporaryDir> m_dir; // a fresh folder for each test
    QString m_top;                        // Vantrel.app in m_dir: a populated bundle tree
    QByteArray m_path;                    // PATH at the start, restored after each test
    // Lives as long as the test object, so the script and its record would carry over from one
    // test to the next if cleanup did not delete them.
    QTemporaryDir m_standInDir;           // holds the stand-in `trash`
    QString m_record;                     // where the stand-in writes its arguments
    QString m_startFolder;                // current folder at the start, restored after each test
};

namespace {

// "what (the current errno's text)", for QSKIP.
QByteArray because(const char *what)
{
    // errno is saved first because building the byte array may allocate memory and change it. For
    // the same reason the failing call must come directly before the call of this function. With
    // EPERM, for example, the result reads like "no private mount namespace (Operation not
    // permitted)".
    const int error = errno;
    return QByteArray(what) + " (" + std::strerror(error) + ')';
}

// The default content "x" is what the expected listings show at the end of a file's line, as in
// "sibling file x".
bool make_file(const QString &path, const QByteArray &content = QByteArrayLiteral("x"))
{
    return write_raw_file(path, content);
}

// The target is stored as given and need not exist. A relative target is resolved from the folder
// that holds the link, not from the current folder. An entry already present under the link's name
// makes this return false.
bool make_link(const QString &target, const QString &link)
{
    return ::symlink(QFile::encodeName(target).constData(), QFile::encodeName(link).constData()) == 0;
}

// Looks at the entry itself, so a dangling link counts as present, whereas path_exists follows
// links and reports it as absent. The removal tests need this form, since a link left behind would
// otherwise go unnoticed.
bool lexists(const QString &path)
{
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

// Everything below `root`, links not followed: relative path, type and (for files) content.
QStringList snapshot(const QString &root)
{
    QStringList out;
    // Hidden is needed for names with a leading dot, System for fifos and dangling links. Without
    // them leftovers of these kinds would be missing from the listing. FollowSymlinks is not
    // given, so a link is listed but not entered.
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info(path);
        QString line = QDir(root).relativeFilePath(path) + QLatin1Char(' ');
        // Links must be tested first: isDir and isFile look through a link, so a link to a folder
        // would otherwise be listed as "dir".
        if (info.isSymLink()) {
            line += QStringLiteral("link ") + info.symLinkTarget();
        } else if (info.isDir()) {
            line += QStringLiteral("dir");
        } else if (!info.isFile()) {
            line += QStringLiteral("special"); // a fifo: opening it would wait for a writer
        } else {
            QFile f(path);
            // A file that cannot be opened gets "?" in place of its content, so the listing still
            // has a line for it.
            line += QStringLiteral("file ")
                    + (f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QStringLiteral("?"));
        }
        out << line;
    }
    // The iterator promises no order. Sorting makes two listings comparable and lets the tests
    // write their expected lines in a fixed order, a folder ahead of what is in it.
    out.sort();
    return out;
}

// A populated bundle tree; returns false when it cannot be made.
bool make_tree(const QString &top)
{
    QDir d;
    // The chain stops at the first step that fails. Folders come before the files that go into
    // them. The tree mixes the kinds of entry a removal has to cope with: nested and empty
    // folders, a hidden file, a name full of shell characters, a fifo, and a link whose relative
    // target resolves to Contents/MacOS inside the same tree.
    return d.mkpath(top + QStringLiteral("/Contents/MacOS"))
           && d.mkpath(top + QStringLiteral("/Contents/Resources/deep/er/est"))
           && d.mkpath(top + QStringLiteral("/empty folder")) && make_file(top + QStringLiteral("/Contents/Info.plist"))
           && make_file(top + QStringLiteral("/Contents/MacOS/Vantrel"))
           && make_file(top + QStringLiteral("/Contents/Resources/deep/er/est/leaf"))
           && make_file(top + QStringLiteral("/Contents/Resources/deep/.hidden"))
           && make_file(top + QStringLiteral("/name with blanks and 'quotes' $HOME"))
           && ::mkfifo(QFile::encodeName(top + QStringLiteral("/a fifo")).constData(), 0600) == 0
           && make_link(QStringLiteral("Contents/MacOS"), top + QStringLiteral("/relative link to folder"));
}

} // namespace

void TestUninstall::initTestCase()
{
    m_path = qgetenv("PATH");
    m_startFolder = QDir::currentPath();
    QVERIFY(m_standInDir.isValid());
    m_record = m_standInDir.filePath(QStringLiteral("record.txt"));
}

void TestUninstall::init()
{
    // The new folder is created before the old one is destroyed by the assignment.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_top = m_dir->filePath(QStringLiteral("Vantrel.app"));
    QVERIFY(make_tree(m_top));
}

// Qt Test calls this after failed and skipped tests too, which is why the shared state is restored
// here and not at the end of each test.
void TestUninstall::cleanup()
{
    qputenv("PATH", m_path);
    QDir::setCurrent(m_startFolder);
    // A record left over from an earlier test would spoil the checks that use the file's existence
    // to tell whether the script ran. The result is ignored because many tests create neither the
    // record nor the script.
    QFile::remove(m_record);
    QFile::remove(m_standInDir.filePath(QStringLiteral("trash")));
}

// Pins down that links are followed: a link counts as existing only if the end of its chain
// exists.
void TestUninstall::pathExists()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("file"));
    const QString folder = dir.filePath(QStringLiteral("folder"));
    QVERIFY(make_file(file));
    QVERIFY(QDir().mkdir(folder));
    QVERIFY(make_link(file, dir.filePath(QStringLiteral("to file"))));
    QVERIFY(make_link(folder, dir.filePath(QStringLiteral("to folder"))));
    QVERIFY(make_link(dir.filePath(QStringLiteral("nowhere")), dir.filePath(QStringLiteral("dangling"))));
    // A chain of two links, "to dangling" to "dangling" to "nowhere", whose first step exists
    // while its end does not.
    QVERIFY(make_link(QStringLiteral("dangling"), dir.filePath(QStringLiteral("to dangling"))));

    QVERIFY(path_exists(file));
    QVERIFY(path_exists(folder));
    QVERIFY(path_exists(folder + QLatin1Char('/')));
    QVERIFY(path_exists(dir.filePath(QStringLiteral("to file"))));
    QVERIFY(path_exists(dir.filePath(QStringLiteral("to folder"))));
    QVERIFY(!path_exists(dir.filePath(QStringLiteral("dangling"))));
    QVERIFY(!path_exists(dir.filePath(QStringLiteral("to dangling"))));
    QVERIFY(!path_exists(dir.filePath(QStringLiteral("nowhere"))));
    // Here a file stands where the path needs a folder, so the lookup fails with ENOTDIR and not
    // ENOENT. Both have to count as absent.
    QVERIFY(!path_exists(file + QStringLiteral("/below a file")));
    QVERIFY(!path_exists(QString()));
}

void TestUninstall::removeTree_nestedFoldersAndFiles()
{
    // A neighbour of the bundle, to show that the removal takes the named tree and leaves the
    // folder around it alone.
    QVERIFY(make_file(m_dir->filePath(QStringLiteral("sibling"))));

    QVERIFY(remove_tree(m_top));
    QVERIFY(!lexists(m_top));
    QCOMPARE(snapshot(m_dir->path()), QStringList{QStringLiteral("sibling file x")});
}

void TestUninstall::removeTree_linkToOutsideFolderInside()
{
    QTemporaryDir outside;
    QVERIFY(outside.isValid());
    QVERIFY(QDir().mkpath(outside.filePath(QStringLiteral("sub/subsub"))));
    QVERIFY(make_file(outside.filePath(QStringLiteral("precious"))));
    QVERIFY(make_file(outside.filePath(QStringLiteral("sub/subsub/precious too"))));
    // Taken before the links are made, as the reference for the comparison after the removal.
    const QStringList before = snapshot(outside.path());

    QVERIFY(make_link(outside.path(), m_top + QStringLiteral("/to outside folder")));
    QVERIFY(
        make_link(outside.filePath(QStringLiteral("precious")), m_top + QStringLiteral("/Contents/to outside file")));
    QVERIFY(
        make_link(outside.filePath(QStringLiteral("sub")), m_top + QStringLiteral("/Contents/Resources/deep/to sub")));

    const bool removed = remove_tree(m_top);
    // The outside folder is compared before the result is checked. A failed check ends the test at
    // once, so in the other order a false result would hide whether files outside the tree were
    // lost.
    QCOMPARE(snapshot(outside.path()), before);
    QVERIFY(removed);
    QVERIFY(!lexists(m_top));
}

void TestUninstall::removeTree_topIsLinkToFolder_data()
{
    QTest::addColumn<QString>("suffix");
    QTest::newRow("plain") << QString();
    // "link/" names the target for most calls: the link itself must still be what goes.
    QTest::newRow("trailing slashes") << QStringLiteral("//");
}

void TestUninstall::removeTree_topIsLinkToFolder()
{
    QFETCH(QString, suffix);
    // The bundle tree is the link's target here, in a folder apart from the link.
    QTemporaryDir links;
    QVERIFY(links.isValid());
    // The link lies in a different temporary folder, so this listing covers just the target and
    // must be identical after the link is gone.
    const QStringList before = snapshot(m_dir->path());
    const QString link = links.filePath(QStringLiteral("Vantrel.app"));
    QVERIFY(make_link(m_top, link));

    // In the second row the path ends in "Vantrel.app//". The system resolves a link followed by a
    // slash to the folder behind it, so the slashes have to be dealt with before the path is
    // examined or unlinked.
    const bool removed = remove_tree(link + suffix);
    QCOMPARE(snapshot(m_dir->path()), before);
    QVERIFY(removed);
    QVERIFY(!lexists(link));
}

void TestUninstall::removeTree_danglingLinks()
{
    QVERIFY(make_link(m_dir->filePath(QStringLiteral("nowhere")), m_top + QStringLiteral("/dangling")));
    // Resolved from Contents, this points to "nowhere" directly in the bundle, which does not
    // exist.
    QVERIFY(make_link(QStringLiteral("../nowhere"), m_top + QStringLiteral("/Contents/dangling relative")));
    QVERIFY(remove_tree(m_top));
    QVERIFY(!lexists(m_top));

    const QString topLink = m_dir->filePath(QStringLiteral("Dangling.app"));
    QVERIFY(make_link(m_dir->filePath(QStringLiteral("nowhere")), topLink));
    // States the trap of this case: path_exists reports nothing here although there is a link to
    // remove. A removal that relied on it to decide whether there is work would leave the link
    // behind and still report success.
    QVERIFY(!path_exists(topLink));
    QVERIFY(remove_tree(topLink));
    QVERIFY(!lexists(topLink));
    QVERIFY(!lexists(m_dir->filePath(QStringLiteral("nowhere"))));
}

void TestUninstall::removeTree_topIsFile()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("Vantrel.app"));
    QVERIFY(make_file(file));
    QVERIFY(remove_tree(file));
    QVERIFY(!lexists(file));
}

// A missing path counts as success, because the wanted state is already reached. This holds when
// the parent folder is missing as well, and the existing parent must survive.
void TestUninstall::removeTree_nothingThere()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(remove_tree(dir.filePath(QStringLiteral("Vantrel.app"))));
    QVERIFY(remove_tree(dir.filePath(QStringLiteral("no folder/Vantrel.app"))));
    QVERIFY(QFileInfo(dir.path()).isDir());
}

void TestUninstall::removeTree_immutableFileIsPassedOver()
{
    // Siblings before and after the locked file in any reading order.
    const QString folder = m_top + QStringLiteral("/Contents/Resources");
    // Despite their names, locked-1 and locked-2 are ordinary files that have to go; only "m" gets
    // the attribute. The spread of names makes it likely that some entries are read after the
    // obstacle, which shows that the removal carries on past it.
    for (const char *name : {"a", "m", "z", "locked-1", "locked-2"})
        QVERIFY(make_file(folder + QLatin1Char('/') + QLatin1String(name)));
    const QString locked = folder + QStringLiteral("/m");
    if (!set_immutable(locked, true))
        QSKIP(because("cannot set the immutable attribute (needs root and a file system that supports it)").constData());
    // A failed check returns from the function, and the guard then still clears the attribute.
    // Otherwise the temporary folder could not be deleted. On the normal path the file is already
    // gone when the guard runs, and its result is ignored.
    auto unlock = qScopeGuard([&] { set_immutable(locked, false); });
    QVERIFY(::unlink(QFile::encodeName(locked).constData()) != 0); // it really resists, even root

    // False means that something is left, not that the removal stopped at the first obstacle.
    QVERIFY(!remove_tree(m_top));
    // Only the locked file and the folders on its way are left.
    QCOMPARE(snapshot(m_dir->path()),
             (QStringList{QStringLiteral("Vantrel.app dir"), QStringLiteral("Vantrel.app/Contents dir"),
                          QStringLiteral("Vantrel.app/Contents/Resources dir"),
                          QStringLiteral("Vantrel.app/Contents/Resources/m file x")}));

    // Once the obstacle is gone, a second run removes the rest.
    QVERIFY(set_immutable(locked, false));
    // The tree is now only partly there, so this also shows that a removal can be repeated after
    // an incomplete one.
    QVERIFY(remove_tree(m_top));
    QVERIFY(!lexists(m_top));
}

void TestUninstall::removeTree_immutableFolderIsPassedOver()
{
    const QString locked = m_top + QStringLiteral("/Contents/Locked");
    // The content must be in place before the attribute is set, since an immutable folder accepts
    // no new entries.
    QVERIFY(QDir().mkpath(locked + QStringLiteral("/inner")));
    QVERIFY(make_file(locked + QStringLiteral("/inside")));
    QVERIFY(make_file(locked + QStringLiteral("/inner/deeper")));
    if (!set_immutable(locked, true))
        QSKIP(because("cannot set the immutable attribute").constData());
    auto unlock = qScopeGuard([&] { set_immutable(locked, false); });

    // The attribute protects the folder's own list of entries and is not passed on to "inner". So
    // Locked/inside and Locked/inner stay, while Locked/inner/deeper can be deleted.
    QVERIFY(!remove_tree(m_top));
    // Nothing directly inside the immutable folder can go; below its sub-folder everything can.
    QCOMPARE(snapshot(m_dir->path()),
             (QStringList{QStringLiteral("Vantrel.app dir"), QStringLiteral("Vantrel.app/Contents dir"),
                          QStringLiteral("Vantrel.app/Contents/Locked dir"),
                          QStringLiteral("Vantrel.app/Contents/Locked/inner dir"),
                          QStringLiteral("Vantrel.app/Contents/Locked/inside file x")}));
    QVERIFY(set_immutable(locked, false));
    QVERIFY(remove_tree(m_top));
    QVERIFY(!lexists(m_top));
}

// A mounted file system inside the tree must keep its content, and the mount point itself must
// stay. Leaving the old namespace is not undone afterwards, so the tests that follow run in the
// private one too.
void TestUninstall::removeTree_mountPointIsNotEntered()
{
    // A private mount namespace keeps the mount invisible to the rest of the system; it ends
    // with this process at the latest.
    if (::unshare(CLONE_NEWNS) != 0)
        QSKIP(because("no private mount namespace").constData());
    // A new namespace starts with copies of the mounts, and these may still pass changes on to the
    // original ones. Making them private, recursively from the root, stops the tmpfs from
    // appearing outside.
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        QSKIP(because("cannot make the mounts private").constData());

    const QString mountPoint = m_top + QStringLiteral("/Contents/mounted");
    QVERIFY(QDir().mkpath(mountPoint));
    if (::mount("vantrel-test", QFile::encodeName(mountPoint).constData(), "tmpfs", 0, "size=1m") != 0)
        QSKIP(because("cannot mount a tmpfs").constData());
    // MNT_DETACH takes the mount out of the tree even while it is in use, so the guard also works
    // after a failure in the middle of the test. It must run before the temporary folder is
    // deleted.
    auto unmount = qScopeGuard([&] { ::umount2(QFile::encodeName(mountPoint).constData(), MNT_DETACH); });
    // Written after the mount, so these entries lie on the tmpfs and not in the folder beneath it.
    QVERIFY(make_file(mountPoint + QStringLiteral("/other file system")));
    QVERIFY(QDir().mkpath(mountPoint + QStringLiteral("/folder there")));

    QVERIFY(!remove_tree(m_top));
    // Unlike remove_tree, the listing does enter the mount, and so it can show that both entries
    // there were left untouched.
    QCOMPARE(snapshot(m_dir->path()),
             (QStringList{QStringLiteral("Vantrel.app dir"), QStringLiteral("Vantrel.app/Contents dir"),
                          QStringLiteral("Vantrel.app/Contents/mounted dir"),
                          QStringLiteral("Vantrel.app/Contents/mounted/folder there dir"),
                          QStringLiteral("Vantrel.app/Contents/mounted/other file system file x")}));

    // Without MNT_DETACH the unmount fails with EBUSY while something there is open. Its success
    // therefore also shows that remove_tree left no descriptor open on that file system.
    QVERIFY(::umount2(QFile::encodeName(mountPoint).constData(), 0) == 0);
    // The mount is gone, so the guard has nothing left to undo. What remains is an empty ordinary
    // folder that the second removal can take.
    unmount.dismiss();
    QVERIFY(remove_tree(m_top));
    QVERIFY(!lexists(m_top));
}

// The callers take an empty result as failure and a non-empty one as the script's path. The body
// is shell code, and its exit status is what the tool appears to return.
QString TestUninstall::writeStandIn(const QString &body)
{
    return install_trash_stand_in(m_standInDir.path(), m_record, body.toUtf8());
}

// Each value would change if a shell took part on the way. Unquoted, "/Users/a b/prefs file.plist"
// would become the three words "/Users/a", "b/prefs" and "file.plist", "*" would become a list of
// file names, and "$HOME" would be replaced. The values with a leading dash must also pass through
// unaltered.
void TestUninstall::sendToTrash_argumentsArriveWhole_data()
{
    QTest::addColumn<QString>("prefs");
    QTest::addColumn<QString>("log");
    QTest::newRow("plain paths") << QStringLiteral("/Users/me/Library/Preferences/com.vantrel.Vantrel.plist")
                                 << QStringLiteral("/Users/me/Vantrel.log");
    QTest::newRow("blank and $HOME") << QStringLiteral("/Users/a b/prefs file.plist")
                                     << QStringLiteral("$HOME/Vantrel.log");
    QTest::newRow("semicolon command") << QStringLiteral(";rm -rf x") << QStringLiteral("a; echo hacked");
    QTest::newRow("quotes and star") << QStringLiteral("'\"*") << QStringLiteral("*");
    QTest::newRow("substitutions") << QStringLiteral("$(touch MARKER)") << QStringLiteral("`touch MARKER` && | > <");
    QTest::newRow("options-like and backslash") << QStringLiteral("-rf") << QStringLiteral("--help \\ \\n");
    QTest::newRow("non-ASCII") << QStringLiteral("/Users/Jürgen Müller/Préférences.plist")
                               << QStringLiteral("~/日本.log");
}

void TestUninstall::sendToTrash_argumentsArriveWhole()
{
    QFETCH(QString, prefs);
    QFETCH(QString, log);
    QVERIFY(!writeStandIn(QStringLiteral("exit 0")).isEmpty());
    QDir::setCurrent(m_standInDir.path()); // where a `touch MARKER` run by a shell would land

    QVERIFY(send_to_trash({prefs, log}));

    // Compares the number and the order of the arguments as well as their text, so an added option
    // or a split path fails here.
    QCOMPARE(recorded_trash_arguments(m_record), (QStringList{prefs, log}));
    QVERIFY(!QFile::exists(m_standInDir.filePath(QStringLiteral("MARKER"))));
    QVERIFY(!QFile::exists(m_standInDir.filePath(QStringLiteral("x"))));
}

void TestUninstall::sendToTrash_exitStatus_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("expected");
    QTest::newRow("0") << 0 << true;
    QTest::newRow("1") << 1 << false;
    QTest::newRow("3") << 3 << false;
    // 255 is the largest status a process can return through exit, as only the low eight bits are
    // kept.
    QTest::newRow("255") << 255 << false;
}

void TestUninstall::sendToTrash_exitStatus()
{
    QFETCH(int, status);
    QVERIFY(!writeStandIn(QStringLiteral("exit %1").arg(status)).isEmpty());
    // QTEST compares with the "expected" column of the current row, so that column needs no
    // QFETCH.
    QTEST(send_to_trash({QStringLiteral("/p"), QStringLiteral("/l")}), "expected");
    // Without this, a script that was not found would also give false and the failing rows would
    // pass for the wrong reason.
    QVERIFY(QFile::exists(m_record)); // the stand-in did run
}

// A process ended by a signal has no exit status, and this has to count as failure. On Linux,
// WEXITSTATUS applied to the wait status of a process killed by signal 9 yields 0, so looking at
// that value alone would report success.
void TestUninstall::sendToTrash_killedBySignal()
{
    // `$$` is the process id of the script's own shell, so the `exit 0` after it is not reached.
    // The check for the record below relies on the arguments being written before this body runs.
    QVERIFY(!writeStandIn(QStringLiteral("kill -KILL $$\nexit 0")).isEmpty());
    QVERIFY(!send_to_trash({QStringLiteral("/p"), QStringLiteral("/l")}));
    QVERIFY(QFile::exists(m_record));

    // The record of the first run still exists at this point, so its presence would prove nothing
    // about the second run and is not checked again.
    QVERIFY(!writeStandIn(QStringLiteral("kill -TERM $$\nexit 0")).isEmpty());
    QVERIFY(!send_to_trash({QStringLiteral("/p"), QStringLiteral("/l")}));
}

void TestUninstall::sendToTrash_missingTool()
{
    QTemporaryDir empty;
    QVERIFY(empty.isValid());
    qputenv("PATH", QFile::encodeName(empty.path())); // a set, existing PATH without `trash`
    QVERIFY(!send_to_trash({QStringLiteral("/p"), QStringLiteral("/l")}));

    // The first PATH entry does not exist and the second is empty, so the search has to get past a
    // missing folder and still end in failure.
    qputenv("PATH", QFile::encodeName(empty.path() + QStringLiteral("/missing:") + empty.path()));
    QVERIFY(!send_to_trash({QStringLiteral("/p"), QStringLiteral("/l")}));
}

void TestUninstall::sendToTrash_notExecutable()
{
    const QString path = writeStandIn(QStringLiteral("exit 0"));
    QVERIFY(!path.isEmpty());
    // Root passes over read and write bits, but running a file needs at least one execute bit even
    // for root. Taking them all away therefore works here without the immutable attribute.
    QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    QVERIFY(!send_to_trash({QStringLiteral("/p"), QStringLiteral("/l")}));
    QVERIFY(!QFile::exists(m_record));
}

void TestUninstall::sendToTrash_standardInputIsEmpty()
{
    // A tool that reads its standard input meets its end at once (with an open pipe instead, it and
    // send_to_trash would wait forever, and this test would end by its time limit).
    QVERIFY(!writeStandIn(QStringLiteral("if read line; then exit 7; fi\nexit 0")).isEmpty());
    // `read` fails at the end of input, so the script goes on to `exit 0`. If it got a line
    // instead, it would leave with 7 and the result would be false.
    QVERIFY(send_to_trash({QStringLiteral("/p"), QStringLiteral("/l")}));
}

void TestUninstall::sendToTrash_outputIsForwarded()
{
    QVERIFY(!writeStandIn(QStringLiteral("printf 'to stdout\\n'\nprintf 'to stderr\\n' >&2\nexit 0")).isEmpty());
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QByteArray out = QFile::encodeName(dir.filePath(QStringLiteral("out")));
    const QByteArray err = QFile::encodeName(dir.filePath(QStringLiteral("err")));

    // This process's own standard output and error go to files while the tool runs.
    std::fflush(stdout);
    // Text still held in the stdio buffers would otherwise be written after the switch and end up
    // in the files, where the exact comparison below would fail.
    std::fflush(stderr);
    const int savedOut = ::dup(1), savedErr = ::dup(2);
    // The last check before the redirection. From here until descriptors 1 and 2 are restored
    // there must be no QVERIFY: a failure would return early and leave the rest of the test run
    // writing into these files.
    QVERIFY(savedOut >= 0 && savedErr >= 0);
    // O_CLOEXEC keeps these descriptors out of the tool. The copies made by dup2 as 1 and 2 do not
    // carry the flag, so the tool still gets those.
    const int outFd = ::open(out.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    const int errFd = ::open(err.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    bool ok = false;
    // If a file could not be opened or a descriptor not switched, the tool is not started and `ok`
    // stays false, which is reported after the restore.
    if (outFd >= 0 && errFd >= 0 && ::dup2(outFd, 1) == 1 && ::dup2(errFd, 2) == 2)
        ok = send_to_trash({QStringLiteral("/p"), QStringLiteral("/l")});
    ::dup2(savedOut, 1);
    ::dup2(savedErr, 2);
    // A failed open leaves -1, which is skipped.
    for (int fd : {savedOut, savedErr, outFd, errFd})
        if (fd >= 0)
            ::close(fd);

    QVERIFY(ok);
    QFile outFile(QFile::decodeName(out)), errFile(QFile::decodeName(err));
    QVERIFY(outFile.open(QIODevice::ReadOnly) && errFile.open(QIODevice::ReadOnly));
    QCOMPARE(outFile.readAll(), QByteArrayLiteral("to stdout\n"));
    QCOMPARE(errFile.readAll(), QByteArrayLiteral("to stderr\n"));
}

// The functions under test are called here, while the table is built; texts() only compares the
// finished strings.
void TestUninstall::texts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    const QString v = QStringLiteral("Vantrel");
    // The line break and the 16 blanks after it belong to the text and are compared exactly. The
    // first two rows spell them out, the rows with another name build them from this string.
    const QString blanks = QString(16, QLatin1Char(' '));
    QTest::newRow("_uninstall_text") << uninstall_question_text(v)
                                     << QStringLiteral("<span style=\"font-size: 14pt;\">\n                Do you want "
                                                       "to remove Vantrel from this computer?</span>");
    QTest::newRow("_prefs_text") << prefs_question_text(v)
                                 << QStringLiteral("<span style=\"font-size: 14pt;\">\n                Do you want to "
                                                   "send Vantrel's preferences file to the Trash?</span>");
    // A second name shows that the argument is used and the product's name is not fixed in the
    // text.
    QTest::newRow("_uninstall_text, other name")
        << uninstall_question_text(QStringLiteral("Other"))
        << QStringLiteral("<span style=\"font-size: 14pt;\">\n") + blanks
               + QStringLiteral("Do you want to remove Other from this computer?</span>");
    QTest::newRow("_prefs_text, other name")
        << prefs_question_text(QStringLiteral("Other"))
        << QStringLiteral("<span style=\"font-size: 14pt;\">\n") + blanks
               + QStringLiteral("Do you want to send Other's preferences file to the Trash?</span>");
    QTest::newRow("cannot remove") << cannot_remove_message(QStringLiteral("/Applications/Vantrel.app"))
                                   << QStringLiteral("Cannot remove file \"/Applications/Vantrel.app\".");
    QTest::newRow("bundle not found") << bundle_not_found_message(v)
                                      << QStringLiteral("Vantrel.app was not found in /Applications.");
    QTest::newRow("cannot trash")
        << cannot_trash_message(QStringLiteral("/Users/a b/Library/Preferences/com.vantrel.Vantrel.plist"),
                                QStringLiteral("/Users/a b/Vantrel.log"))
        << QStringLiteral("Cannot send files \"/Users/a b/Library/Preferences/com.vantrel.Vantrel.plist\" and "
                          "\"/Users/a b/Vantrel.log\" to the Trash.");
    // The separator and the ".app" suffix are added by the function: "/Applications" and "Vantrel"
    // give "/Applications/Vantrel.app".
    QTest::newRow("bundle path") << bundle_path(QStringLiteral("/Applications"), v)
                                 << QStringLiteral("/Applications/Vantrel.app");
    QTest::newRow("bundle path, other name") << bundle_path(QStringLiteral("/Applications"), QStringLiteral("Other"))
                                             << QStringLiteral("/Applications/Other.app");
}

void TestUninstall::texts()
{
    QFETCH(QString, text);
    QTEST(text, "expected");
}

// Starts a QCoreApplication, so the tests need no display. The .moc file has to be included
// because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_GUILESS_MAIN(TestUninstall)
#include "tst_uninstall.moc"
