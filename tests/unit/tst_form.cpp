// The main window's form, built on a bare QMainWindow.

#include "ui/ui_mainwindow.h"

#include <QApplication>
#include <QLineEdit>
#include <QListWidgetItem>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using vantrel::Ui_MainWindow;

namespace {

// A window with slots named like the application's own `on_` slots, which hold no second
// underscore and so match no object and signal, and one slot that does match, to show that
// connectSlotsByName does run at the end of setupUi.
class SlotWindow : public QMainWindow
{
    Q_OBJECT

public:
    // All four slots raise this one counter, so a single check for zero covers every slot of the
    // window.
    int calls = 0;
    int matched = 0;

public slots:
    void on_return() { ++calls; }
    void on_Vantrel() { ++calls; }
    void on_selChanged() { ++calls; }
    void on_clipboardDataChanged() { ++calls; }
};

// The counterpart of SlotWindow: helpButton is an object name in the form and clicked one of its
// signals, so the link is made by name during setupUi, with no connect call in the test. The
// lookup goes through the meta-object, which is why Q_OBJECT and the slots section are needed.
class MatchingWindow : public QMainWindow
{
    Q_OBJECT

public:
    int clicks = 0;

public slots:
    // The slot leaves out the bool that clicked carries. Qt also offers that signal without its
    // argument, and the name still matches.
    void on_helpButton_clicked() { ++clicks; }
};

// One member of the form, reached from the form: the tables' way to name a member.
using Member = QObject *(*)(const Ui_MainWindow &);

// Pointers to members of different widget classes have different types and could not share one
// table column. Each instantiation is a plain function with the common signature Member, and its
// return converts the concrete pointer to QObject *.
template<auto M>
QObject *member(const Ui_MainWindow &ui)
{
    // The member is read at the time of the call. Qt Test runs a _data function before init, when
    // m_ui still describes no window or one already deleted, so a row must carry this function and
    // not the pointer itself.
    return ui.*M;
}

// Counts every message that Qt writes while it is installed.
QStringList g_messages;
// A Qt message handler is a plain function without a context of its own, so the texts go to a
// global list. Whoever installs it has to empty the list first and put the previous handler back.
void collect(QtMsgType type, const QMessageLogContext &, const QString &msg)
{
    // Warnings, critical and fatal messages are kept; debug and info output says nothing about a
    // failed connection by name.
    if (type != QtDebugMsg && type != QtInfoMsg)
        g_messages << msg;
}

} // namespace

// addColumn and QFETCH store values by meta-type, so the function pointer type has to be declared
// as one. The macro specialises a Qt template and therefore stands outside the namespaces.
Q_DECLARE_METATYPE(Member)

class TestForm : public QObject
{
    Q_OBJECT

private slots:
    // Runs before every test function and, in table-driven tests, before every row, so no test
    // sees what another did to the form.
    void init();
    void cleanup();

    void windowName_data();
    void windowName();
    void windowProperties();
    void members_data();
    void members();
    void widgetTree();
    void sizePolicies_data();
    void sizePolicies();
    void childrenTakeTheWindowsPalette();
    void comboBox();
    void comboBoxKeepsAtMost100Items();
    void comboBoxAddsNoDuplicate();
    void listWidget();
    void listNeverSorts();
    void helpButton();
    void helpButtonKeepsItsSize();
    void menuBarAndStatusBar();
    void statusTipShowsInStatusBar();
    void texts();
    void actionAboutIsInert();
    void connectSlotsByNameConnectsNothing();
    void connectSlotsByNameRuns();

private:
    // Owns the form: the objects setupUi creates hang below this window and are deleted with it.
    // m_ui only points at them, so its pointers are valid between init and cleanup and at no other
    // time.
    std::unique_ptr<QMainWindow> m_window;
    Ui_MainWindow m_ui{};
};

void TestForm::init()
{
    m_window = std::make_unique<QMainWindow>();
    // Starting from an empty value keeps a pointer that setupUi does not set from still holding
    // the last test's object. Such a member then fails the null check in members().
    m_ui = Ui_MainWindow{};
    m_ui.setupUi(m_window.get());
}

void TestForm::cleanup()
{
    // The window goes away here and not at the next init, where the new window would be built
    // before the old one is released. From this line on the pointers in m_ui dangle.
    m_window.reset();
}

void TestForm::windowName_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    // A null name stands for a window that nobody has named; only then does setupUi give its own
    // name.
    QTest::newRow("unnamed window is named") << QString() << QStringLiteral("MainWindow");
    QTest::newRow("named window keeps its name") << QStringLiteral("Other") << QStringLiteral("Other");
}

void TestForm::windowName()
{
    QFETCH(QString, before);
    QFETCH(QString, after);
    // The name has to be set before setupUi runs, so the window that init has already set up
    // cannot be used here.
    QMainWindow w;
    w.setObjectName(before);
    Ui_MainWindow ui{};
    ui.setupUi(&w);
    QCOMPARE(w.objectName(), after);
}

void TestForm::windowProperties()
{
    QMainWindow *w = m_window.get();
    QVERIFY(w->isEnabled());
    // The size is read before the window is shown, so it is what setupUi asked for, with no
    // influence from a window manager.
    QCOMPARE(w->size(), QSize(262, 372));
    QCOMPARE(w->minimumSize(), QSize(0, 0));
    // 16777215 is QWIDGETSIZE_MAX, Qt's value for a widget without an upper limit. Together with
    // the minimum of 0 it shows that the form puts no bounds on resizing.
    QCOMPARE(w->maximumSize(), QSize(16777215, 16777215));
    QCOMPARE(w->baseSize(), QSize(0, 0));
    QVERIFY(!w->hasMouseTracking());
    QVERIFY(!w->isAnimated());
    // Tells that the window has a palette of its own; childrenTakeTheWindowsPalette checks that it
    // reaches the widgets inside.
    QVERIFY(w->testAttribute(Qt::WA_SetPalette));
    QCOMPARE(w->windowTitle(), QStringLiteral("Vantrel"));
    QVERIFY(!w->isVisible());
}

void TestForm::members_data()
{
    QTest::addColumn<Member>("get");
    QTest::addColumn<Member>("parent"); // nullptr: the window

    // The window is no member of the form, so no accessor can name it. A null function stands for
    // it and members() puts m_window in its place.
    const Member window = nullptr;
    const Member central = &member<&Ui_MainWindow::centralwidget>;
    // Each row's name is the member's object name.
    QTest::newRow("actionAbout") << &member<&Ui_MainWindow::actionAbout> << window;
    QTest::newRow("centralwidget") << central << window;
    QTest::newRow("verticalLayout") << &member<&Ui_MainWindow::verticalLayout> << central;
    QTest::newRow("comboBox") << &member<&Ui_MainWindow::comboBox> << central;
    QTest::newRow("listWidget") << &member<&Ui_MainWindow::listWidget> << central;
    QTest::newRow("helpButton") << &member<&Ui_MainWindow::helpButton> << central;
    QTest::newRow("menubar") << &member<&Ui_MainWindow::menubar> << window;
    QTest::newRow("statusbar") << &member<&Ui_MainWindow::statusbar> << window;
}

// The row's tag serves as the expected object name, so renaming a row changes what is tested. Both
// accessors are called on the m_ui that init has just filled.
void TestForm::members()
{
    QFETCH(Member, get);
    QFETCH(Member, parent);
    QObject *object = get(m_ui);
    QVERIFY(object);
    QCOMPARE(object->objectName(), QString::fromLatin1(QTest::currentDataTag()));
    QCOMPARE(object->parent(), parent ? parent(m_ui) : m_window.get());
    // The action and the layout are no widgets and skip this part; their parent has been compared
    // above as a plain QObject.
    if (auto *widget = qobject_cast<QWidget *>(object)) {
        QCOMPARE(widget->parentWidget(), object->parent());
        QVERIFY(widget->isEnabled());
    }
}

void TestForm::widgetTree()
{
    QMainWindow *w = m_window.get();
    QCOMPARE(w->centralWidget(), m_ui.centralwidget);
    // menuBar() and statusBar() create a bar when the window has none, so a check for non-null
    // would prove nothing. Only the comparison with the form's member shows that setupUi installed
    // its own.
    QCOMPARE(w->menuBar(), m_ui.menubar);
    QCOMPARE(w->statusBar(), m_ui.statusbar);
    QCOMPARE(m_ui.centralwidget->layout(), m_ui.verticalLayout);

    QCOMPARE(m_ui.verticalLayout->count(), 3);
    QCOMPARE(m_ui.verticalLayout->itemAt(0)->widget(), m_ui.comboBox);
    QCOMPARE(m_ui.verticalLayout->itemAt(1)->widget(), m_ui.listWidget);
    QCOMPARE(m_ui.verticalLayout->itemAt(2)->widget(), m_ui.helpButton);
    for (int i = 0; i < 3; ++i) {
        // With a stretch of 0 in each place, the size policies alone decide which widget gets the
        // spare room.
        QCOMPARE(m_ui.verticalLayout->stretch(i), 0);
        QCOMPARE(m_ui.verticalLayout->itemAt(i)->alignment(), Qt::Alignment());
    }

    // The widget children of the central widget, in order of creation.
    const QList<QWidget *> children = m_ui.centralwidget->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    // The search stays at direct children. The combo box's line edit and the list's viewport lie
    // one level deeper and would otherwise raise the count above three.
    QCOMPARE(children.size(), 3);
    QCOMPARE(children.at(0), m_ui.comboBox);
    QCOMPARE(children.at(1), m_ui.listWidget);
    QCOMPARE(children.at(2), m_ui.helpButton);

    // Shown, the three stand top to bottom.
    w->show();
    // The layout assigns the final positions when the window is shown, so the geometry is compared
    // only after this wait.
    QVERIFY(QTest::qWaitForWindowExposed(w));
    QVERIFY(m_ui.comboBox->geometry().bottom() < m_ui.listWidget->geometry().top());
    QVERIFY(m_ui.listWidget->geometry().bottom() < m_ui.helpButton->geometry().top());
    QCOMPARE(m_ui.listWidget->count(), 0);
}

void TestForm::sizePolicies_data()
{
    QTest::addColumn<Member>("get");
    QTest::addColumn<QSizePolicy::Policy>("policy"); // both directions
    QTest::addColumn<bool>("heightForWidth");        // the widget class's own

    QTest::newRow("centralwidget") << &member<&Ui_MainWindow::centralwidget> << QSizePolicy::MinimumExpanding << false;
    // The expected flag is read from a fresh widget of the same class and not written down as a
    // constant. The row thus asks that setupUi, when it replaces the policy, carries over the flag
    // the widget had.
    QTest::newRow("listWidget") << &member<&Ui_MainWindow::listWidget> << QSizePolicy::Preferred
                                << QListWidget().sizePolicy().hasHeightForWidth();
    QTest::newRow("helpButton") << &member<&Ui_MainWindow::helpButton> << QSizePolicy::Fixed
                                << QPushButton().sizePolicy().hasHeightForWidth();
}

void TestForm::sizePolicies()
{
    QFETCH(Member, get);
    QFETCH(QSizePolicy::Policy, policy);
    QFETCH(bool, heightForWidth);
    // get returns a QObject, and sizePolicy belongs to QWidget. The check after the cast stops the
    // row if the member is missing or is no widget.
    auto *widget = qobject_cast<QWidget *>(get(m_ui));
    QVERIFY(widget);
    const QSizePolicy p = widget->sizePolicy();
    QCOMPARE(p.horizontalPolicy(), policy);
    QCOMPARE(p.verticalPolicy(), policy);
    QCOMPARE(p.horizontalStretch(), 0);
    QCOMPARE(p.verticalStretch(), 0);
    QCOMPARE(p.hasHeightForWidth(), heightForWidth);
}

void TestForm::childrenTakeTheWindowsPalette()
{
    QMainWindow *w = m_window.get();
    // The central widget's own palette sets no role.
    QVERIFY(!m_ui.centralwidget->testAttribute(Qt::WA_SetPalette));

    // lineEdit() is null for a combo box that is not editable, and the loops below would then
    // dereference it.
    QVERIFY(m_ui.comboBox->lineEdit());
    const QList<QWidget *> widgets{m_ui.centralwidget,          m_ui.comboBox,
                                   m_ui.comboBox->lineEdit(),   m_ui.listWidget,
                                   m_ui.listWidget->viewport(), m_ui.helpButton};
    const QList<QPalette::ColorRole> roles{QPalette::Window, QPalette::WindowText, QPalette::Base,
                                           QPalette::Text,   QPalette::Button,     QPalette::Highlight};
    // Six widgets, six roles and three groups make 108 comparisons. A failing QCOMPARE leaves the
    // function, so the first difference ends the test.
    for (QWidget *widget : widgets) {
        for (QPalette::ColorRole role : roles) {
            for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
                QCOMPARE(widget->palette().brush(group, role), w->palette().brush(group, role));
            }
        }
    }
    // The loops only show that both sides agree, which would also hold if everything used the
    // application's default palette. One fixed colour ties the result to the palette the form
    // sets.
    QCOMPARE(m_ui.comboBox->lineEdit()->palette().color(QPalette::Active, QPalette::Window), QColor(213, 210, 201, 255));
}

void TestForm::comboBox()
{
    QComboBox *c = m_ui.comboBox;
    QVERIFY(c->isEditable());
    QVERIFY(c->lineEdit());
    QCOMPARE(c->lineEdit()->parentWidget(), c);
    QCOMPARE(c->maxVisibleItems(), 20);
    QCOMPARE(c->maxCount(), 100);
    QVERIFY(!c->duplicatesEnabled());
    QVERIFY(c->hasFrame());
    // The editable field must not take text dropped onto it.
    QVERIFY(!c->acceptDrops());
    QCOMPARE(c->count(), 0);
    // The tool tip is no placeholder text: the letters field shows none.
    QVERIFY(c->lineEdit()->placeholderText().isEmpty());
    QVERIFY(c->lineEdit()->text().isEmpty());
}

void TestForm::comboBoxKeepsAtMost100Items()
{
    QComboBox *c = m_ui.comboBox;
    // Items 0 to 99 fill the box. The additions from 100 to 149 are refused, so "99" stays in the
    // last place.
    for (int i = 0; i < 150; ++i)
        c->addItem(QString::number(i));
    QCOMPARE(c->count(), 100);
    QCOMPARE(c->itemText(99), QStringLiteral("99"));
    // Inserting at the front of a full box must not push the count to 101 either. Only the count
    // is fixed here, not which items remain.
    c->insertItem(0, QStringLiteral("top"));
    QCOMPARE(c->count(), 100);
}

void TestForm::comboBoxAddsNoDuplicate()
{
    QMainWindow *w = m_window.get();
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    QLineEdit *edit = m_ui.comboBox->lineEdit();
    // Key presses go to the line edit as they would from a user, so the window is shown first and
    // the field given the focus.
    edit->setFocus();

    QTest::keyClicks(edit, QStringLiteral("abc"));
    // Return makes an editable combo box add the typed text as an item, unless an equal one exists
    // and duplicates are off.
    QTest::keyClick(edit, Qt::Key_Return);
    QCOMPARE(m_ui.comboBox->count(), 1);
    QCOMPARE(m_ui.comboBox->itemText(0), QStringLiteral("abc"));

    // The field still holds "abc" after Return. Without clearing it the second round would enter
    // "abcabc", which is no duplicate, and the count would rise to 2.
    edit->clear();
    QTest::keyClicks(edit, QStringLiteral("abc"));
    QTest::keyClick(edit, Qt::Key_Return);
    QCOMPARE(m_ui.comboBox->count(), 1);

    edit->clear();
    // A different text must still be added, which shows that the unchanged count before came from
    // the duplicate and not from a dead Return key.
    QTest::keyClicks(edit, QStringLiteral("xyz"));
    QTest::keyClick(edit, Qt::Key_Return);
    QCOMPARE(m_ui.comboBox->count(), 2);
}

void TestForm::listWidget()
{
    QListWidget *l = m_ui.listWidget;
    QCOMPARE(l->lineWidth(), 1);
    QCOMPARE(l->midLineWidth(), 0);
    // Fixed means that the view lays its items out when first shown and not again on each resize.
    QCOMPARE(l->resizeMode(), QListView::Fixed);
    QVERIFY(!l->isSortingEnabled());
    QCOMPARE(l->count(), 0);
}

void TestForm::listNeverSorts()
{
    QListWidget *l = m_ui.listWidget;
    // The words are in neither ascending nor descending order, so sorting either way would change
    // the sequence.
    const QStringList words{QStringLiteral("pots"), QStringLiteral("opts"), QStringLiteral("stop"),
                            QStringLiteral("post"), QStringLiteral("spot"), QStringLiteral("tops")};
    l->addItems(words);
    // "atop" comes before all the others in the alphabet. A list that sorts ascending would move
    // it to row 0, while here it has to stay in row 6.
    l->addItem(QStringLiteral("atop"));
    QStringList shown;
    for (int i = 0; i < l->count(); ++i)
        shown << l->item(i)->text();
    QCOMPARE(shown, words + QStringList{QStringLiteral("atop")});
}

void TestForm::helpButton()
{
    QPushButton *b = m_ui.helpButton;
    QCOMPARE(b->cursor().shape(), Qt::PointingHandCursor);
    // cursor() also returns a shape inherited from a parent. The attribute shows that the button
    // has been given its own.
    QVERIFY(b->testAttribute(Qt::WA_SetCursor));
    QVERIFY(!b->autoDefault());
    QVERIFY(!b->isDefault());
    QCOMPARE(b->text(), QStringLiteral("Help"));
    QVERIFY(b->toolTip().isEmpty());
}

void TestForm::helpButtonKeepsItsSize()
{
    QMainWindow *w = m_window.get();
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    // A Fixed policy holds the widget at its size hint, so the hint is the expected size at each
    // window size below.
    const QSize hint = m_ui.helpButton->sizeHint();
    QCOMPARE(m_ui.helpButton->size(), hint);
    w->resize(600, 700);
    // Resizing a top-level window may pass through the window system and take effect later, hence
    // the polling comparison.
    QTRY_COMPARE(w->size(), QSize(600, 700));
    // The list, not the button, takes the added width. Waiting for it also makes sure that the
    // layout has caught up before the button is measured.
    QTRY_VERIFY(m_ui.listWidget->width() > 500);
    QCOMPARE(m_ui.helpButton->size(), hint);
    w->resize(200, 320);
    QTRY_COMPARE(w->size(), QSize(200, 320));
    QCOMPARE(m_ui.helpButton->size(), hint);
}

void TestForm::menuBarAndStatusBar()
{
    QVERIFY(m_ui.menubar->actions().isEmpty());
    QVERIFY(m_ui.menubar->findChildren<QMenu *>().isEmpty());
    // The search from the window finds menus that were created outside the menu bar as well.
    QVERIFY(m_window->findChildren<QMenu *>().isEmpty());
    // Has to be read before the window is shown, because the main window's layout then places the
    // menu bar anew.
    QCOMPARE(m_ui.menubar->geometry(), QRect(0, 0, 262, 24));
    QVERIFY(m_ui.statusbar->currentMessage().isEmpty());
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    // Showing the window must not add entries or a message, so both are checked a second time.
    QVERIFY(m_ui.menubar->actions().isEmpty());
    QVERIFY(m_ui.statusbar->currentMessage().isEmpty());
}

void TestForm::statusTipShowsInStatusBar()
{
    QMainWindow *w = m_window.get();
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    // The pointer enters the button: the button sends its status tip up to the window.
    const QPointF local(3, 3);
    // The event takes the same point three times: relative to the button, to the window and to the
    // screen. Building it by hand leaves the real pointer where it is.
    QEnterEvent enter(local, m_ui.helpButton->mapTo(w, local), m_ui.helpButton->mapToGlobal(local));
    // sendEvent returns after the event has been handled, status tip included, so the message can
    // be read at once without a wait.
    QApplication::sendEvent(m_ui.helpButton, &enter);
    QCOMPARE(m_ui.statusbar->currentMessage(), QStringLiteral("Click for help"));
}

void TestForm::texts()
{
    QCOMPARE(m_window->windowTitle(), QStringLiteral("Vantrel"));
    QCOMPARE(m_ui.actionAbout->text(), QStringLiteral("About"));
    QCOMPARE(m_ui.comboBox->toolTip(), QStringLiteral("Type letters here"));
    QCOMPARE(m_ui.listWidget->toolTip(), QStringLiteral("Words made from your letters show up here.\n"
                                                        "Double-click a word to copy it to the clipboard."));
    QCOMPARE(m_ui.helpButton->statusTip(), QStringLiteral("Click for help"));
    QCOMPARE(m_ui.helpButton->text(), QStringLiteral("Help"));

    // No other tool tip or status tip.
    QVERIFY(m_ui.comboBox->statusTip().isEmpty());
    QVERIFY(m_ui.listWidget->statusTip().isEmpty());
    QVERIFY(m_ui.helpButton->toolTip().isEmpty());
    QVERIFY(m_ui.actionAbout->toolTip() == QStringLiteral("About")); // Qt's default: the text
    QVERIFY(m_ui.actionAbout->statusTip().isEmpty());

    // retranslateUi sets the same texts again.
    m_window->setWindowTitle(QStringLiteral("x"));
    m_ui.helpButton->setText(QStringLiteral("x"));
    // Title and button text were overwritten with "x" first. Without that the old texts would
    // still stand there and the call would prove nothing.
    m_ui.retranslateUi(m_window.get());
    QCOMPARE(m_window->windowTitle(), QStringLiteral("Vantrel"));
    QCOMPARE(m_ui.helpButton->text(), QStringLiteral("Help"));
}

void TestForm::actionAboutIsInert()
{
    QAction *a = m_ui.actionAbout;
    QVERIFY(a->shortcut().isEmpty());
    QVERIFY(a->shortcuts().isEmpty());
    QVERIFY(!a->autoRepeat());
    // The action belongs to no widget or menu, so neither a menu entry nor a key can reach it.
    QVERIFY(a->associatedObjects().isEmpty());
    QVERIFY(!m_window->actions().contains(a));
    QVERIFY(!m_ui.menubar->actions().contains(a));
    QVERIFY(!a->menu());

    // The spy counts from here on, so it has to exist before the click and the key presses.
    QSignalSpy triggered(a, &QAction::triggered);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    QTest::mouseClick(m_ui.helpButton, Qt::LeftButton);
    QTest::keyClick(m_window.get(), Qt::Key_A, Qt::AltModifier);
    QTest::keyClick(m_window.get(), Qt::Key_F1);
    QCOMPARE(triggered.count(), 0);
}

void TestForm::connectSlotsByNameConnectsNothing()
{
    g_messages.clear();
    // Installed before setupUi, since the connection by name happens inside that call and its
    // warnings come out there.
    const QtMessageHandler previous = qInstallMessageHandler(collect);
    SlotWindow w;
    Ui_MainWindow ui{};
    ui.setupUi(&w);
    // Put back before the next check. A failing QVERIFY returns from the function and would
    // otherwise leave collect installed for the tests after it.
    qInstallMessageHandler(previous);
    // Nothing matched and nothing to warn about.
    QVERIFY2(g_messages.filter(QStringLiteral("connectSlotsByName")).isEmpty(),
             qPrintable(g_messages.join(QLatin1Char('\n'))));
    QCOMPARE(w.objectName(), QStringLiteral("MainWindow"));

    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // Taken after the window is shown, so that the later comparison counts only what the click and
    // the typing might open.
    const QList<QWidget *> before = QApplication::topLevelWidgets();

    // Proves that the click arrives at the button; a zero in w.calls would otherwise mean little.
    QSignalSpy clicked(ui.helpButton, &QPushButton::clicked);
    QTest::mouseClick(ui.helpButton, Qt::LeftButton);
    QCOMPARE(clicked.count(), 1);

    ui.comboBox->lineEdit()->setFocus();
    QTest::keyClicks(ui.comboBox->lineEdit(), QStringLiteral("ab"));
    QTest::keyClick(ui.comboBox->lineEdit(), Qt::Key_Return);
    // Typing, Return, a selection in the field and a current row in the list make these widgets
    // emit their signals. If one were tied to an on_ slot, the counter would rise.
    ui.comboBox->lineEdit()->selectAll();
    ui.listWidget->addItem(QStringLiteral("ab"));
    ui.listWidget->setCurrentRow(0);
    // Delivers what is still queued, so that a delayed reaction is also seen by the checks below.
    QApplication::processEvents();

    // None of the window's on_ slots ran, and nothing opened.
    QCOMPARE(w.calls, 0);
    QCOMPARE(QApplication::topLevelWidgets().size(), before.size());
    QVERIFY(QApplication::activeModalWidget() == nullptr);
    QVERIFY(QApplication::activePopupWidget() == nullptr);
    // The click can bring the pointer over the button, which then shows its status tip, so two
    // states are accepted.
    QVERIFY(ui.statusbar->currentMessage().isEmpty()
            || ui.statusbar->currentMessage() == QStringLiteral("Click for help"));
    // The one entry is the one added above; the typed letters put no words into the list.
    QCOMPARE(ui.listWidget->count(), 1);
}

void TestForm::connectSlotsByNameRuns()
{
    // A window that has a slot in the on_<object>_<signal> pattern is connected, which shows that
    // setupUi ends with connectSlotsByName, after all objects are named.
    MatchingWindow w;
    Ui_MainWindow ui{};
    ui.setupUi(&w);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QTest::mouseClick(ui.helpButton, Qt::LeftButton);
    QCOMPARE(w.clicks, 1);
}

// Creates a QApplication before the tests run, which every widget here needs, those in the _data
// functions included.
QTEST_MAIN(TestForm)
#include "tst_form.moc"
