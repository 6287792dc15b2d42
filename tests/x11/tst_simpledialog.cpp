// SimpleDialog under a real X server (xvfb-run, 1280x1024). No window manager runs, so a window's
// frame geometry equals its geometry and the X server places windows where they are moved to.
#include "ui/placement.h"
#include "ui/simpledialog.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTextBrowser>
#include <QVBoxLayout>
#include <QWidget>

#include <memory>

using namespace vantrel;

namespace {

// 900 characters of HTML: 7 * 30 = 210 wide, 252 high on a 1280x1024 screen.
QString text900()
{
    const QString head = QStringLiteral("<p>Help <a href=\"https://www.gnu.org/\">link</a></p>");
    return head + QString(900 - head.size(), u'x');
}

QTextBrowser *browser_of(SimpleDialog *dialog)
{
    const auto browsers = dialog->findChildren<QTextBrowser *>();
    return browsers.size() == 1 ? browsers.first() : nullptr;
}

} // namespace

class TestSimpleDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void construction();
    void minimumSizeFromTextAndScreen_data();
    void minimumSizeFromTextAndScreen();
    void textBrowserSettings();
    void hiddenAfterConstruction();
    void okHidesAndShowsAgain();
    void escapeHides();
    void besideOnTheRight();
    void besideOnTheLeft();
    void besideNearTheBottom();
    void besideRepeatedPlacesAnew();

private:
    // Shows the main-window stand-in at `pos` with `size` and waits until the X server agrees.
    bool showWindowAt(const QPoint &pos, const QSize &size);
    void checkBeside();

    std::unique_ptr<QWidget> m_window;
    SimpleDialog *m_dialog = nullptr; // a child of m_window
    QRect m_area;
};

void TestSimpleDialog::initTestCase()
{
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    m_area = QGuiApplication::primaryScreen()->availableGeometry();
    QVERIFY(m_area.width() >= 1000 && m_area.height() >= 700);
    qInfo("available geometry %d,%d %dx%d", m_area.x(), m_area.y(), m_area.width(), m_area.height());
}

void TestSimpleDialog::init()
{
    m_window = std::make_unique<QWidget>();
    m_window->setWindowTitle(QStringLiteral("window"));
    m_dialog = new SimpleDialog(m_window.get(), QStringLiteral("Vantrel Help"), text900());
}

void TestSimpleDialog::cleanup()
{
    m_window.reset();
    m_dialog = nullptr;
}

bool TestSimpleDialog::showWindowAt(const QPoint &pos, const QSize &size)
{
    m_window->resize(size);
    m_window->move(pos);
    m_window->show();
    if (!QTest::qWaitForWindowExposed(m_window.get()))
        return false;
    // Without a window manager the requested place holds; wait for the configure notify.
    return QTest::qWaitFor([&] { return m_window->pos() == pos && m_window->size() == size; }, 5000);
}

void TestSimpleDialog::construction()
{
    QCOMPARE(m_dialog->parentWidget(), m_window.get());
    QCOMPARE(m_dialog->windowTitle(), QStringLiteral("Vantrel Help"));
    QVERIFY(m_dialog->isWindow());
    QVERIFY(!m_dialog->isModal());

    QVERIFY(m_dialog->buttonBox != nullptr);
    QCOMPARE(m_dialog->buttonBox->standardButtons(), QDialogButtonBox::StandardButtons(QDialogButtonBox::Ok));
    QCOMPARE(m_dialog->buttonBox->buttons().size(), 1);

    // The member is the installed layout: the browser above the button box.
    QVERIFY(m_dialog->layout != nullptr);
    QCOMPARE(static_cast<QDialog *>(m_dialog)->layout(), m_dialog->layout);
    QCOMPARE(m_dialog->QWidget::layout(), m_dialog->layout);
    QCOMPARE(m_dialog->layout->count(), 2);
    QTextBrowser *browser = browser_of(m_dialog);
    QVERIFY(browser != nullptr);
    QCOMPARE(m_dialog->layout->itemAt(0)->widget(), browser);
    QCOMPARE(m_dialog->layout->itemAt(1)->widget(), m_dialog->buttonBox);
    QCOMPARE(browser->parentWidget(), m_dialog);
    QCOMPARE(m_dialog->buttonBox->parentWidget(), m_dialog);
}

void TestSimpleDialog::minimumSizeFromTextAndScreen_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("characters");
    QTest::addColumn<QSize>("onFullScreen"); // on the 1280x1024 screen of xvfb-run

    QTest::newRow("900 characters of HTML") << text900() << 900 << QSize(210, 252);
    // Bounded by the screen: 7 * 300 = 2100 > 1280 / 3.
    QTest::newRow("longer text") << QString(90000, u'y') << 90000 << QSize(426, 512);
    // 900 characters, 450 of them outside the BMP: as 1350 UTF-16 units the width would be 7 * 36.
    const QString grin = QString::fromUcs4(U"\U0001F600");
    QTest::newRow("characters outside the BMP")
        << QStringLiteral("<p>") + grin.repeated(450) + QString(447, u'x') << 900 << QSize(210, 252);
}

void TestSimpleDialog::minimumSizeFromTextAndScreen()
{
    QFETCH(QString, text);
    QFETCH(int, characters);
    QFETCH(QSize, onFullScreen);
    SimpleDialog dialog(nullptr, QStringLiteral("Vantrel Help"), text);
    QTextBrowser *browser = browser_of(&dialog);
    QVERIFY(browser != nullptr);
    // The browser's minimum size, not the dialog's.
    QCOMPARE(browser->minimumSize(), dialog_minimum_size(characters, m_area.size()));
    if (m_area.size() == QSize(1280, 1024))
        QCOMPARE(browser->minimumSize(), onFullScreen);
    QCOMPARE(dialog.minimumSize(), QSize(0, 0));
}

void TestSimpleDialog::textBrowserSettings()
{
    QTextBrowser *browser = browser_of(m_dialog);
    QVERIFY(browser != nullptr);
    QVERIFY(browser->openExternalLinks());
    QVERIFY(browser->isReadOnly());
    QCOMPARE(browser->autoFormatting(), QTextEdit::AutoFormatting(QTextEdit::AutoAll));
    // The HTML was recognized as rich text: the link's anchor is in the document, the tags are not.
    QVERIFY(browser->toHtml().contains(QStringLiteral("https://www.gnu.org/")));
    QVERIFY(browser->toPlainText().startsWith(QStringLiteral("Help link")));
}

void TestSimpleDialog::hiddenAfterConstruction()
{
    QVERIFY(!m_dialog->isVisible());
    QVERIFY(m_dialog->isHidden());
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    QVERIFY(!m_dialog->isVisible());
}

void TestSimpleDialog::okHidesAndShowsAgain()
{
    QVERIFY(showWindowAt(QPoint(100, 100), QSize(300, 400)));
    for (int round = 0; round < 2; ++round) {
        m_dialog->show_beside_window(m_window.get());
        QVERIFY(QTest::qWaitForWindowExposed(m_dialog));
        QVERIFY(m_dialog->isVisible());
        QPushButton *ok = m_dialog->buttonBox->button(QDialogButtonBox::Ok);
        QVERIFY(ok != nullptr);
        QTest::mouseClick(ok, Qt::LeftButton);
        QTRY_VERIFY(!m_dialog->isVisible());
        QCOMPARE(m_dialog->result(), int(QDialog::Accepted));
        // Hidden, not deleted: still the window's child.
        QCOMPARE(m_window->findChildren<SimpleDialog *>().size(), 1);
    }
    // The modeless dialog left its parent usable throughout.
    QVERIFY(m_window->isEnabled());
}

void TestSimpleDialog::escapeHides()
{
    QVERIFY(showWindowAt(QPoint(100, 100), QSize(300, 400)));
    m_dialog->show_beside_window(m_window.get());
    QVERIFY(QTest::qWaitForWindowExposed(m_dialog));
    QTest::keyClick(m_dialog, Qt::Key_Escape);
    QTRY_VERIFY(!m_dialog->isVisible());
    m_dialog->showNormal();
    QTRY_VERIFY(m_dialog->isVisible());
}

void TestSimpleDialog::checkBeside()
{
    const QRect winFG = m_window->frameGeometry();
    const QRect selfFG = m_dialog->frameGeometry();
    const QPoint expected = beside_position(m_area, m_window->pos(), winFG.size(), selfFG.size());
    QTRY_COMPARE(m_dialog->pos(), expected);
    QTRY_COMPARE(m_dialog->frameGeometry().topLeft(), expected);
}

void TestSimpleDialog::besideOnTheRight()
{
    QVERIFY(showWindowAt(QPoint(100, 100), QSize(300, 400)));
    m_dialog->show_beside_window(m_window.get());
    QVERIFY(m_dialog->isVisible());
    QVERIFY(QTest::qWaitForWindowExposed(m_dialog));
    checkBeside();
    if (QTest::currentTestFailed())
        return;
    // One free column right of the window; centred vertically on it.
    const QRect selfFG = m_dialog->frameGeometry();
    QCOMPARE(selfFG.left(), 100 + 300 + 1);
    QTRY_COMPARE(m_dialog->y(), 100 + vantrel::floor_half(400 - selfFG.height()));
    QVERIFY(selfFG.width() >= 210 && selfFG.height() >= 252);
}

void TestSimpleDialog::besideOnTheLeft()
{
    // The window near the right edge: no room on its right, so the dialog goes to its left.
    const QPoint pos(m_area.right() - 350, 200);
    QVERIFY(showWindowAt(pos, QSize(300, 400)));
    m_dialog->show_beside_window(m_window.get());
    QVERIFY(QTest::qWaitForWindowExposed(m_dialog));
    checkBeside();
    if (QTest::currentTestFailed())
        return;
    const QRect selfFG = m_dialog->frameGeometry();
    QCOMPARE(selfFG.left(), pos.x() - selfFG.width() - 1);
    QCOMPARE(selfFG.right(), pos.x() - 2); // one free column between the frames
}

void TestSimpleDialog::besideNearTheBottom()
{
    const QPoint pos(100, m_area.bottom() - 200);
    QVERIFY(showWindowAt(pos, QSize(300, 150)));
    m_dialog->show_beside_window(m_window.get());
    QVERIFY(QTest::qWaitForWindowExposed(m_dialog));
    checkBeside();
    if (QTest::currentTestFailed())
        return;
    // The frame ends one row above the area's last row.
    QCOMPARE(m_dialog->frameGeometry().bottom(), m_area.bottom() - 1);
}

void TestSimpleDialog::besideRepeatedPlacesAnew()
{
    QVERIFY(showWindowAt(QPoint(100, 100), QSize(300, 400)));
    m_dialog->show_beside_window(m_window.get());
    QVERIFY(QTest::qWaitForWindowExposed(m_dialog));
    checkBeside();
    if (QTest::currentTestFailed())
        return;
    // The window moves to the right edge; the already visible dialog follows to its left side.
    const QPoint pos(m_area.right() - 350, 150);
    m_window->move(pos);
    QTRY_COMPARE(m_window->pos(), pos);
    m_dialog->show_beside_window(m_window.get());
    checkBeside();
    if (QTest::currentTestFailed())
        return;
    QVERIFY(m_dialog->frameGeometry().right() < pos.x());
}

QTEST_MAIN(TestSimpleDialog)
#include "tst_simpledialog.moc"
