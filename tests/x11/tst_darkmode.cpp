// The dark appearance for real: the GTK 3 platform theme under a real X server, with GTK's dark
// Adwaita, reports a dark colour scheme, and the main window must pick the dark sheet from it.
// Needs Qt 6.5 or newer (older Qt has no colour scheme) and the package qt6-gtk-platformtheme.
// Without them the test is skipped, unless VANTREL_REQUIRE_DARK=1 demands the dark path.
#include "program/program.h"
#include "testprogram.h"
#include "ui/fontcss.h"
#include "ui/lightDarkStyles.h"
#include "ui/mainwindow.h"
#include "ui/simpledialog.h"
#include "xzfixture.h"

#include <QApplication>
#include <QFontDialog>
#include <QListWidget>
#include <QStyleHints>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using vantrel::MainWindow;

namespace {

bool dark_required()
{
    return qEnvironmentVariableIntValue("VANTREL_REQUIRE_DARK") == 1;
}

QColor pixel_of(QWidget *widget, const QPoint &at)
{
    return widget->grab().toImage().pixelColor(at * widget->devicePixelRatioF());
}

} // namespace

class TestDarkMode : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void construction_darkSheetRendered();
    void themeChange_whileFontDialogOpen_setsDarkKeepsPreview();

private:
    QTemporaryDir m_dir;
    std::unique_ptr<MainWindow> m_w;
};

void TestDarkMode::initTestCase()
{
    QVERIFY(m_dir.isValid());
#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
    const bool dark = QGuiApplication::styleHints()->colorScheme() == Qt::ColorScheme::Dark;
    const char *reason = "the GTK 3 platform theme with GTK_THEME=Adwaita:dark reports no dark colour scheme "
                         "(is qt6-gtk-platformtheme installed?)";
#else
    const bool dark = false;
    const char *reason = "Qt " QT_VERSION_STR " reports no colour scheme (Qt 6.5 or newer needed)";
#endif
    if (!dark) {
        if (dark_required())
            QFAIL(reason);
        QSKIP(reason);
    }
    QApplication::setStyle(QStringLiteral("Fusion"));
}

void TestDarkMode::init()
{
    init_test_program(m_dir.filePath(QStringLiteral("list.txt.xz")), m_dir.filePath(QStringLiteral("Vantrel.log")));
    clear_test_settings();
    QVERIFY(write_xz_file(vantrel::_dict, "opst:stop pots\n"));
    qApp->setStyleSheet(QString());
    m_w = std::make_unique<MainWindow>();
}

void TestDarkMode::cleanup()
{
    if (m_w && m_w->fdialog)
        m_w->fdialog->reject();
    m_w.reset();
}

void TestDarkMode::construction_darkSheetRendered()
{
    QCOMPARE(qApp->styleSheet(), vantrel::DARK_STYLESHEET);
    m_w->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_w.get()));
    // Below the one item "[nothing found]", inside the border.
    QListWidget *list = m_w->listWidget;
    QCOMPARE(pixel_of(list, QPoint(list->width() / 2, list->height() - 5)).name(), QStringLiteral("#3a3a3a"));
    // In the layout's margin, beside the combo box.
    QCOMPARE(pixel_of(m_w->centralwidget, QPoint(2, 2)).name(), QStringLiteral("#353535"));
}

void TestDarkMode::themeChange_whileFontDialogOpen_setsDarkKeepsPreview()
{
    qApp->setStyleSheet(vantrel::LIGHT_STYLESHEET);
    m_w->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_w.get()));
    m_w->change_app_font();
    QFont preview = m_w->fdialog->currentFont();
    preview.setPointSize(20);
    m_w->fdialog->setCurrentFont(preview);
    const QString css = vantrel::font_to_css(m_w->fdialog->currentFont());
    QCOMPARE(m_w->styleSheet(), css);

    QEvent event(QEvent::ThemeChange);
    QApplication::sendEvent(m_w.get(), &event);
    QCOMPARE(qApp->styleSheet(), vantrel::DARK_STYLESHEET);
    QCOMPARE(m_w->styleSheet(), css);
    QCOMPARE(m_w->fdialog->styleSheet(), css);
    QCOMPARE(m_w->help_dialog->styleSheet(), css);
}

int main(int argc, char **argv)
{
    // The platform theme is chosen while the application object is made.
    qputenv("QT_QPA_PLATFORMTHEME", "gtk3");
    qputenv("GTK_THEME", "Adwaita:dark");
    QApplication app(argc, argv);
    TestDarkMode test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_darkmode.moc"
