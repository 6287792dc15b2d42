/*
 * Checks how a file name as a user writes it becomes a full path, with variables and a leading
 * tilde expanded and symbolic links followed. Most tests take one step alone, through
 * expand_environment(), expand_tilde() or resolve_path(); the link chains and the last test go
 * through _std_file_name(), which joins them. All share one temporary folder that is not emptied
 * between tests, so each link needs a name of its own, as QFile::link() fails on one that exists.
 */
#include "platform/filename.h"
#include "testfiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <fcntl.h>
#include <pwd.h>
#include <unistd.h>

using namespace vantrel;

class TestFileName : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void environment_data();
    void environment();
    void tilde_data();
    void tilde();
    void resolve_missingComponentsKept();
    void resolve_followsLinksComponentByComponent();
    void resolve_relativeToCurrentFolder();
    void resolve_linkLoopDoesNotHang();
    void resolve_linkChain_data();
    void resolve_linkChain();
    void canonical_allStepsInOrder();

private:
    QTemporaryDir m_dir;
    QString m_root; // m_dir's path with its own links resolved
};

void TestFileName::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // The temporary folder may itself lie behind a link, which resolve_path() would follow;
    // expected paths built from m_dir.path() would then not match.
    m_root = QDir(m_dir.path()).canonicalPath();
    qputenv("VANTREL_T_A", "alpha");
    // The value looks like a reference itself, for the row that checks that inserted text is not
    // expanded again.
    qputenv("VANTREL_T_REF", "$VANTREL_T_A");
    // The test may inherit such a variable from the shell that starts it.
    qunsetenv("VANTREL_T_UNSET");
}

void TestFileName::environment_data()
{
    QTest::addColumn<QString>("in");
    QTest::addColumn<QString>("out");
    QTest::newRow("plain name") << QStringLiteral("/a/b") << QStringLiteral("/a/b");
    QTest::newRow("$NAME") << QStringLiteral("/x/$VANTREL_T_A/y") << QStringLiteral("/x/alpha/y");
    // The braces end the name before the y; without them the variable looked up would be
    // VANTREL_T_Ay.
    QTest::newRow("${NAME}") << QStringLiteral("/x/${VANTREL_T_A}y") << QStringLiteral("/x/alphay");
    QTest::newRow("name ends at a non-word character")
        << QStringLiteral("$VANTREL_T_A.txt") << QStringLiteral("alpha.txt");
    QTest::newRow("unset variable stays") << QStringLiteral("/x/$VANTREL_T_UNSET/${VANTREL_T_UNSET}")
                                          << QStringLiteral("/x/$VANTREL_T_UNSET/${VANTREL_T_UNSET}");
    QTest::newRow("inserted value is not expanded again")
        << QStringLiteral("$VANTREL_T_REF") << QStringLiteral("$VANTREL_T_A");
    QTest::newRow("lone and trailing dollar") << QStringLiteral("a$ b$") << QStringLiteral("a$ b$");
    QTest::newRow("unclosed brace stays") << QStringLiteral("${VANTREL_T_A") << QStringLiteral("${VANTREL_T_A");
}

void TestFileName::environment()
{
    QFETCH(QString, in);
    QTEST(expand_environment(in), "out");
}

void TestFileName::tilde_data()
{
    QTest::addColumn<QString>("in");
    QTest::addColumn<QString>("out");
    const QString home = qEnvironmentVariable("HOME");
    // The name and home folder of user 0 are looked up because they differ between systems.
    // getpwuid() returns storage that a later lookup may overwrite, so the strings are copied into
    // the rows before expand_tilde() runs.
    const struct passwd *root = ::getpwuid(0);
    QVERIFY(root);
    const QString rootHome = QFile::decodeName(root->pw_dir);
    QTest::newRow("~ alone") << QStringLiteral("~") << home;
    QTest::newRow("~/file") << QStringLiteral("~/file") << home + QStringLiteral("/file");
    QTest::newRow("~user") << QStringLiteral("~%1/x").arg(QFile::decodeName(root->pw_name))
                           << rootHome + QStringLiteral("/x");
    QTest::newRow("unknown user stays") << QStringLiteral("~no_such_user_vantrel/x")
                                        << QStringLiteral("~no_such_user_vantrel/x");
    QTest::newRow("tilde not at the start") << QStringLiteral("/a/~/b") << QStringLiteral("/a/~/b");
}

void TestFileName::tilde()
{
    QFETCH(QString, in);
    QTEST(expand_tilde(in), "out");
}

void TestFileName::resolve_missingComponentsKept()
{
    // None of these folders exist: the single dot and the doubled slash still go, and the other
    // names stay.
    QCOMPARE(resolve_path(m_root + QStringLiteral("/missing/./deeper//file.xz")),
             m_root + QStringLiteral("/missing/deeper/file.xz"));
    QCOMPARE(resolve_path(m_root + QStringLiteral("/missing/../other")), m_root + QStringLiteral("/other"));
    // The parent of the root folder is the root itself, so surplus ".." components have no effect.
    QCOMPARE(resolve_path(QStringLiteral("/../..")), QStringLiteral("/"));
}

void TestFileName::resolve_followsLinksComponentByComponent()
{
    QVERIFY(QDir(m_root).mkpath(QStringLiteral("real/inner")));
    QVERIFY(QFile::link(m_root + QStringLiteral("/real"), m_root + QStringLiteral("/abs")));
    // A relative target counts from the folder that holds the link, here m_root, and not from the
    // current folder.
    QVERIFY(QFile::link(QStringLiteral("real/inner"), m_root + QStringLiteral("/rel")));
    // A link to a link: the fully resolved target replaces it.
    QVERIFY(QFile::link(QStringLiteral("abs"), m_root + QStringLiteral("/chain")));

    QCOMPARE(resolve_path(m_root + QStringLiteral("/abs/inner/f")), m_root + QStringLiteral("/real/inner/f"));
    QCOMPARE(resolve_path(m_root + QStringLiteral("/rel/f")), m_root + QStringLiteral("/real/inner/f"));
    QCOMPARE(resolve_path(m_root + QStringLiteral("/chain/inner")), m_root + QStringLiteral("/real/inner"));
    // ".." after a link goes up from the link's target, not from the link.
    QCOMPARE(resolve_path(m_root + QStringLiteral("/rel/../x")), m_root + QStringLiteral("/real/x"));
}

void TestFileName::resolve_relativeToCurrentFolder()
{
    const QString saved = QDir::currentPath();
    QVERIFY(QDir::setCurrent(m_root));
    const QString resolved = resolve_path(QStringLiteral("sub/file"));
    // Restored before the comparison, because a failing QCOMPARE returns at once and would leave
    // later tests in the wrong folder.
    QDir::setCurrent(saved);
    QCOMPARE(resolved, m_root + QStringLiteral("/sub/file"));
}

void TestFileName::resolve_linkLoopDoesNotHang()
{
    QVERIFY(QFile::link(m_root + QStringLiteral("/loopB"), m_root + QStringLiteral("/loopA")));
    QVERIFY(QFile::link(m_root + QStringLiteral("/loopA"), m_root + QStringLiteral("/loopB")));
    // The two links lead to each other without end, so the whole name comes back as it was
    // written, the part after the link included.
    QCOMPARE(resolve_path(m_root + QStringLiteral("/loopA/x")), m_root + QStringLiteral("/loopA/x"));
}

void TestFileName::resolve_linkChain_data()
{
    QTest::addColumn<int>("links");
    QTest::addColumn<bool>("resolved");
    QTest::newRow("40 links, as many as the kernel follows") << 40 << true;
    QTest::newRow("41 links") << 41 << false;
    // Far past the limit, so that a resolver whose stack or running time grew with each link would
    // show it.
    QTest::newRow("20000 links") << 20000 << false;
}

void TestFileName::resolve_linkChain()
{
    QFETCH(int, links);
    QFETCH(bool, resolved);
    // chain/l0 -> l1 -> ... -> folder, which holds the file.
    const QString dir = m_root + QStringLiteral("/chain%1").arg(links);
    QVERIFY(QDir().mkpath(dir + QStringLiteral("/folder")));
    QVERIFY(write_raw_file(dir + QStringLiteral("/folder/list.xz"), "x"));
    for (int i = 0; i < links; ++i) {
        // With 3 links, l0 points to l1 and l1 to l2; at i = 2 there is no next link, so l2 points
        // to the folder.
        const QString target = i + 1 < links ? QStringLiteral("l%1").arg(i + 1) : QStringLiteral("folder");
        QVERIFY(QFile::link(target, dir + QStringLiteral("/l%1").arg(i)));
    }
    const QString name = dir + QStringLiteral("/l0/list.xz");

    const QString result = _std_file_name(name);
    QCOMPARE(result, resolved ? dir + QStringLiteral("/folder/list.xz") : name);
    // A name left as written fails to open for the same reason, as the reader then reports.
    const int fd = ::open(QFile::encodeName(result).constData(), O_RDONLY | O_CLOEXEC);
    // Saved before close(), which may change errno. After a successful open the value means
    // nothing, and it is compared only when the open is expected to fail.
    const int error = errno;
    if (fd >= 0)
        ::close(fd);
    // Ties the result to the kernel's own view: the returned name opens exactly when the chain
    // counts as resolved.
    QCOMPARE(fd >= 0, resolved);
    if (!resolved)
        QCOMPARE(error, ELOOP);
}

void TestFileName::canonical_allStepsInOrder()
{
    QVERIFY(QDir(m_root).mkpath(QStringLiteral("data")));
    QVERIFY(QFile::link(m_root + QStringLiteral("/data"), m_root + QStringLiteral("/via")));
    qputenv("VANTREL_T_ROOT", m_root.toLocal8Bit());
    QCOMPARE(_std_file_name(QStringLiteral("$VANTREL_T_ROOT/via/list.xz")), m_root + QStringLiteral("/data/list.xz"));
    // Stays changed for the rest of the process; tilde_data() reads HOME afresh for its rows.
    qputenv("HOME", m_root.toLocal8Bit());
    // The tilde gives m_root, the variable gives "alpha" and the link via leads to data. No file
    // named alpha exists there, and its name is kept.
    QCOMPARE(_std_file_name(QStringLiteral("~/via/${VANTREL_T_A}")), m_root + QStringLiteral("/data/alpha"));
}

QTEST_GUILESS_MAIN(TestFileName)
#include "tst_filename.moc"
