/*
 * Runs the main window: letters typed into an editable combo box are turned into a key, and the
 * list shows the words stored under it in `keys`, which the constructor fills from the dictionary.
 * Settings pass from the store into the widgets through read_settings_from() and back through
 * write_settings(). Colours are set as the application's style sheet, the chosen font as a sheet
 * on the top-level windows. The constructor needs the application object, the values of
 * init_program_values() and the help text to exist already.
 */
#include "ui/mainwindow.h"

#include "platform/filename.h"
#include "platform/uninstall.h"
#include "program/program.h"
#include "ui/fontcss.h"
#include "ui/lightDarkStyles.h"
#include "ui/placement.h"
#include "ui/simpledialog.h"
#include "words/search.h"
#include "words/wordlistreader.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QFontDialog>
#include <QKeySequence>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QStyleHints>

namespace vantrel {

namespace {

// Stored settings are found by these names: after a change to one, the value saved under the old
// name is no longer read and the fallback applies.
const QString GENERAL_GROUP = QStringLiteral("General");
const QString SHOW_HELP_KEY = QStringLiteral("ShowHelp");
const QString HISTORY_KEY = QStringLiteral("ComboBoxItems");
const QString LETTERS_KEY = QStringLiteral("LineEdit");
const QString FONT_KEY = QStringLiteral("fontString");
const QString WINDOW_GROUP = QStringLiteral("MainWindow");
const QString POSITION_KEY = QStringLiteral("Position");
const QString SIZE_KEY = QStringLiteral("Size");
const QPoint DEFAULT_POSITION(100, 100);
const QSize DEFAULT_SIZE(264, 313);

const QString NOTHING_FOUND = QStringLiteral("[nothing found]");

// The letters field's minimum width in characters: about as wide as an empty editable combo box
// is by itself, so the default window width stays as it was.
const int LETTERS_MIN_LENGTH = 5;

// The extent of what the screens can show together: the bounding rectangle of their available areas.
QSize screens_extent()
{
    // Starts as a null rectangle, which leaves the first union equal to the first screen's area.
    // Two areas of 1920 by 1040 side by side give 3840 by 1040.
    QRect area;
    for (const QScreen *screen : QGuiApplication::screens())
        area |= screen->availableGeometry();
    return area.size();
}

// The parent owns the action. An empty tip is not set, so the action keeps its default; for the
// tool tip Qt then uses the action's text.
QAction *make_action(QObject *parent, const QString &text, const QString &statusTip, const QString &toolTip = QString())
{
    auto *action = new QAction(text, parent);
    if (!statusTip.isEmpty())
        action->setStatusTip(statusTip);
    if (!toolTip.isEmpty())
        action->setToolTip(toolTip);
    return action;
}

} // namespace

MainWindow::MainWindow()
    : QMainWindow(nullptr)
{
    // Creates the widgets that the rest of the constructor uses, so it has to come first.
    setupUi(this);
    setWindowTitle(
        QCoreApplication::translate("MainWindow", (_app_name + QStringLiteral(" v") + _release).toUtf8().constData()));
    icon = QIcon(_iconFile);
    QApplication::setWindowIcon(icon);
    clipboard = QGuiApplication::clipboard();
    // The line edit belongs to the combo box. The code keeps this pointer and its connections, so
    // the combo box must not be given another line edit later.
    lineEdit = comboBox->lineEdit();

    // The actions must exist before create_menus() puts them into the menus.
    create_actions();
    create_menus();

    help_dialog = new SimpleDialog(this, _app_name + QStringLiteral(" Help"), _help_text);

    // allItems() is a member over comboBox, so the combo box needs nothing attached here.
    settings = std::make_unique<QSettings>();
    // Return puts the typed entry at the top, so the history runs from newest to oldest.
    comboBox->setInsertPolicy(QComboBox::InsertAtTop);
    // Left to its defaults, the combo box measures every history item for its minimum width, so
    // the window would widen to the longest entry (and keep that size), and its drop-down list
    // lays out the text of every entry at each style change, the start-up's included. The
    // entries are single lines in one font: one item's size serves for all.
    comboBox->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    comboBox->setMinimumContentsLength(LETTERS_MIN_LENGTH);
    if (auto *historyView = qobject_cast<QListView *>(comboBox->view()))
        historyView->setUniformItemSizes(true);
    writePreferences = true;
    // Comes before the signals are connected: the restored text would otherwise start a search
    // while `keys` is still empty. It also fills `font`, which is used below.
    read_settings();
    // Writes back at once, so that after a first start the store holds a value for each setting.
    write_settings();

    QApplication::setFont(font);
    set_color_appearance();

    // Accepts ASCII letters and the empty text. The line edit owns the validator.
    lineEdit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[a-zA-Z]*")), lineEdit));

    connect(lineEdit, &QLineEdit::returnPressed, this, &MainWindow::on_return);
    // Unlike textEdited, this signal also comes when code sets the text, so pasted letters and
    // chosen history entries start a search too.
    connect(lineEdit, &QLineEdit::textChanged, this, &MainWindow::on_Vantrel);
    connect(lineEdit, &QLineEdit::selectionChanged, this, &MainWindow::on_selChanged);
    connect(listWidget, &QListWidget::itemSelectionChanged, this, &MainWindow::on_selChanged);
    connect(listWidget, &QListWidget::itemDoubleClicked, this, &MainWindow::copy_any_to_clipboard);
    connect(helpButton, &QPushButton::clicked, this, &MainWindow::help);
    connect(clipboard, &QClipboard::dataChanged, this, &MainWindow::on_clipboardDataChanged);

    // The list's context menu is made from the actions added to the list itself, here the copy
    // action that create_menus() gave it.
    listWidget->setContextMenuPolicy(Qt::ActionsContextMenu);

    keys.clear();
    read_words(_dict);

    listWidget->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // With the restored letters selected, the first key typed replaces them.
    lineEdit->selectAll();
    // The text was restored before its signal was connected, so the first search has to be started
    // by hand.
    on_Vantrel();
}

MainWindow::~MainWindow()
{
    // The font dialog outlives this object's own part: it must not call back into it.
    if (fdialog)
        disconnect(fdialog, nullptr, this, nullptr);
}

void MainWindow::changeEvent(QEvent *event)
{
    // Follows a switch of the system between light and dark while the program runs. Setting the
    // style sheet causes style change events, not theme changes, so this does not call itself
    // again.
    if (event->type() == QEvent::ThemeChange)
        set_color_appearance();
    QMainWindow::changeEvent(event);
}

void MainWindow::center_window(QMainWindow *window)
{
    const QRect area = window->screen()->availableGeometry();
    // Leaves a minimized or maximized state first, so that the size used below is that of the
    // normal window.
    window->showNormal();
    window->raise();
    window->move(center_position(area, window->size()));
}

void MainWindow::create_actions()
{
    copy_act = make_action(this, QStringLiteral("&Copy"),
                           QStringLiteral("Copy the selected items in the list to the clipboard"),
                           QStringLiteral("Copy the selected items in\nthe list to the clipboard"));
    copy_act->setShortcut(QKeySequence(QStringLiteral("Ctrl+C")));
    copy_act->setShortcutContext(Qt::WindowShortcut);
    // The null item stands for "no particular item", and the copied text then depends on where the
    // focus is.
    connect(copy_act, &QAction::triggered, this, [this] { copy_any_to_clipboard(nullptr); });

    paste_lineEdit_act = make_action(this, QStringLiteral("Paste"), QStringLiteral("Paste the clipboard contents"),
                                     QStringLiteral("Paste the clipboard contents"));
    paste_lineEdit_act->setShortcut(QKeySequence(QStringLiteral("Ctrl+V")));
    paste_lineEdit_act->setShortcutContext(Qt::WindowShortcut);
    connect(paste_lineEdit_act, &QAction::triggered, this, &MainWindow::paste_clipboard_to_lineEdit);

    clear_history_act = make_action(this, QStringLiteral("Clear History"),
                                    QStringLiteral("Clear the user's past & current entries"));
    connect(clear_history_act, &QAction::triggered, this, &MainWindow::clear_history);

    font_act = make_action(this, QStringLiteral("Change Fon&t..."),
                           QStringLiteral("Set a font family, style and point size"));
    font_act->setShortcut(QKeySequence(QStringLiteral("Ctrl+T")));
    connect(font_act, &QAction::triggered, this, &MainWindow::change_app_font);

    help_act = make_action(this, QStringLiteral("&Help"),
                           QStringLiteral("Show ") + _app_name + QStringLiteral("'s Help box"));
    help_act->setShortcut(QKeySequence(Qt::Key_Help));
    connect(help_act, &QAction::triggered, this, &MainWindow::help);

    // No shortcut: "Ctrl+T" belongs to the font command.
    about_act = make_action(this, QStringLiteral("&About ") + _app_name,
                            QStringLiteral("Show ") + _app_name + QStringLiteral("'s About box"));
    connect(about_act, &QAction::triggered, this, &MainWindow::about);

    about_qt_act = make_action(this, QStringLiteral("About &Qt"), QStringLiteral("Show the Qt library's About box"));
    connect(about_qt_act, &QAction::triggered, qApp, &QApplication::aboutQt);

    default_settings_act = make_action(this,
                                       QStringLiteral("Set ") + _app_name
                                           + QStringLiteral(" settings to factory defaults. . ."),
                                       QStringLiteral("Set to defaults"), QStringLiteral("set to defaults"));
    connect(default_settings_act, &QAction::triggered, this, &MainWindow::set_to_defaults);

    uninstall_qt_act = make_action(this, QStringLiteral("Uninstall ") + _app_name + QStringLiteral(". . ."),
                                   QStringLiteral("Uninstall ") + _app_name, QStringLiteral("Uninstall ") + _app_name);
    connect(uninstall_qt_act, &QAction::triggered, this, &MainWindow::show_uninstall);

    // A second copy action without a shortcut: if both had Ctrl+C, Qt would find the key ambiguous
    // and trigger neither. on_selChanged() keeps the two enabled or disabled together.
    context_copy_act = make_action(this, QStringLiteral("Copy"), QString());
    connect(context_copy_act, &QAction::triggered, this, [this] { copy_any_to_clipboard(nullptr); });

    menu_separator_act = new QAction(this);
    menu_separator_act->setSeparator(true);
}

void MainWindow::create_menus()
{
    fileMenu = menuBar()->addMenu(QStringLiteral("&File"));

    editMenu = menuBar()->addMenu(QStringLiteral("&Edit"));
    editMenu->addAction(copy_act);
    editMenu->addAction(paste_lineEdit_act);
    editMenu->addAction(font_act);
    editMenu->addAction(menu_separator_act);
    editMenu->addAction(clear_history_act);

    helpMenu = menuBar()->addMenu(QStringLiteral("&Help"));
    helpMenu->addAction(help_act);
    helpMenu->addAction(about_act);
    helpMenu->addAction(about_qt_act);
    helpMenu->addAction(default_settings_act);
    helpMenu->addAction(uninstall_qt_act);

    listWidget->addAction(context_copy_act);
}

// Connected to the application's aboutToQuit signal, so it also runs when a signal ends the
// session. The flag is false once the preferences have been moved to the trash; writing then would
// create them again.
void MainWindow::quit_app()
{
    if (writePreferences)
        write_settings();
    help_dialog->close();
    close();
}

bool MainWindow::is_system_dark_mode() const
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
    return QGuiApplication::styleHints()->colorScheme() == Qt::ColorScheme::Dark;
#else
    return false; // this Qt reports no colour scheme
#endif
}

// Replaces just the application's sheet. The font lives in the windows' own sheets, so it survives
// a change of colours.
void MainWindow::set_color_appearance()
{
    qApp->setStyleSheet(is_system_dark_mode() ? DARK_STYLESHEET : LIGHT_STYLESHEET);
}

QString MainWindow::qfont_to_css(const QFont &font) const
{
    return font_to_css(font);
}

void MainWindow::change_app_font()
{
    // One dialog at a time: a second request brings the open one forward, so that its result
    // is never lost and no handler meets a dialog that is gone.
    if (fdialog) {
        fdialog->raise();
        fdialog->activateWindow();
        return;
    }
    // open() returns at once, so the rest arrives by signals: a font being tried goes to
    // preview_font(), closing calls fdialog_finished(), and the deletion on close calls
    // fdialog_destroyed(), after which a new dialog can be made.
    fdialog = new QFontDialog(font, this);
    fdialog->setWindowTitle(QStringLiteral("Change ") + _app_name + QStringLiteral(" Font"));
    fdialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(fdialog, &QObject::destroyed, this, &MainWindow::fdialog_destroyed);
    connect(fdialog, &QFontDialog::currentFontChanged, this, &MainWindow::preview_font);
    connect(fdialog, &QDialog::finished, this, &MainWindow::fdialog_finished);
    fdialog->open();
}

// The parameter hides the member `font`, which stays as it was, so that a cancelled dialog can go
// back to it.
void MainWindow::preview_font(const QFont &font)
{
    set_font_style_sheet(font);
}

void MainWindow::fdialog_finished(int result)
{
    if (result == QDialog::Accepted && fdialog)
        font = fdialog->selectedFont();
    // Runs for a cancelled dialog too, where it puts the old font back over the last preview. The
    // choice is not stored here but by the next write_settings(), at the latest on a normal quit.
    set_font_style_sheet(font);
}

void MainWindow::fdialog_destroyed()
{
    fdialog = nullptr;
}

void MainWindow::set_font_style_sheet(const QFont &font)
{
    const QString css = qfont_to_css(font);
    // Child widgets take over the sheet of their window, so setting it on the top-level ones is
    // enough. An open font dialog is a top-level window as well and shows the preview itself.
    for (QWidget *widget : QApplication::topLevelWidgets())
        widget->setStyleSheet(css);
}

void MainWindow::help()
{
    // A help box that is already open stays where the user put it and is just restored and raised;
    // a closed one is placed beside the window again.
    if (help_dialog->isVisible() || help_dialog->isMinimized() || help_dialog->isMaximized()) {
        help_dialog->showNormal();
        help_dialog->raise();
    } else {
        help_dialog->show_beside_window(this);
    }
}

// Asks two independent questions, one about the program and one about its preferences. The second
// is put even when the first was declined or the removal failed, but not when there is no
// preferences file.
void MainWindow::show_uninstall()
{
    const QString bundle = bundle_path(applicationsdir, _app_name);
    const QString prefsFile = settings->fileName();
    const QString uninstallText = uninstall_question_text(_app_name);
    const QString prefsText = prefs_question_text(_app_name);

    if (QMessageBox::question(this, _app_name, uninstallText, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes) {
        if (path_exists(bundle)) {
            if (!remove_tree(bundle))
                show_error(cannot_remove_message(bundle));
        } else {
            show_error(bundle_not_found_message(_app_name));
        }
    }

    if (!path_exists(prefsFile))
        return;
    if (QMessageBox::question(this, _app_name, prefsText, QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
        return;
    // Only what exists goes to the tool: `trash` fails on a missing path, and the log file
    // exists only once an error was logged.
    QStringList paths{prefsFile};
    if (path_exists(logfile))
        paths << logfile;
    // Clearing the flag keeps quit_app() from writing the file anew. When the move fails the flag
    // stays set, and the settings are saved as usual.
    if (send_to_trash(paths))
        writePreferences = false;
    else
        show_error(cannot_trash_message(prefsFile, logfile));
}

void MainWindow::about()
{
    QMessageBox::about(this, QStringLiteral("About ") + _app_name + QStringLiteral(" v") + _release, _about_text);
}

void MainWindow::set_to_defaults()
{
    const QString question = QStringLiteral("Do you want to change all ") + _app_name
                             + QStringLiteral(" settings to their factory default values?");
    if (QMessageBox::question(this, _app_name, question, QMessageBox::Yes | QMessageBox::No) == QMessageBox::No)
        return;
    // The defaults are read directly, not from an empty store: a store needs a file name, and
    // one at a device or shared path is a single write away from replacing what lies there.
    read_settings_from(nullptr);
    // Overrides the default position of (100, 100) that was just applied; the next line then
    // stores the centred one. As the fallback for the help flag is true, the help appears again at
    // the next start.
    center_window(this);
    write_settings();
}

void MainWindow::read_settings()
{
    read_settings_from(settings.get());
}

// Loads the widgets and members from the store, or from the fallbacks alone when `store` is null.
// Once the constructor has connected the signals, setting the letters also renews the word list.
void MainWindow::read_settings_from(const QSettings *store)
{
    const auto value = [store](const QString &group, const QString &key, const QVariant &fallback) {
        // A full path such as "General/ShowHelp" finds what write_settings() stored inside
        // beginGroup(), without changing the store's current group.
        return store ? store->value(group + QLatin1Char('/') + key, fallback) : fallback;
    };
    show_first_help = value(GENERAL_GROUP, SHOW_HELP_KEY, true).toBool();
    // addItems() appends, so without this the old history would stay in front of the loaded one.
    comboBox->clear();
    comboBox->addItems(value(GENERAL_GROUP, HISTORY_KEY, QStringList()).toStringList());
    // Must follow the history: adding entries to an empty combo box selects the first one and puts
    // its text into the line edit.
    lineEdit->setText(value(GENERAL_GROUP, LETTERS_KEY, QString()).toString());
    // Starts from the default, so that a missing or unreadable description gives the default font
    // and not the one in use before.
    font = m_defaultFont;
    font.fromString(value(GENERAL_GROUP, FONT_KEY, font.toString()).toString()); // a refused description changes nothing

    // A hand-edited store may hold any numbers: a window larger than the screens costs memory for
    // pixels nobody sees, and a coordinate near the int range overflows the geometry arithmetic.
    move(restored_position(value(WINDOW_GROUP, POSITION_KEY, DEFAULT_POSITION).toPoint()));
    resize(restored_size(value(WINDOW_GROUP, SIZE_KEY, DEFAULT_SIZE).toSize(), screens_extent()));
}

void MainWindow::write_settings()
{
    settings->beginGroup(GENERAL_GROUP);
    settings->setValue(SHOW_HELP_KEY, show_first_help);
    settings->setValue(HISTORY_KEY, allItems());
    settings->setValue(LETTERS_KEY, lineEdit->text());
    settings->setValue(FONT_KEY, font.toString());
    settings->endGroup();

    settings->beginGroup(WINDOW_GROUP);
    // pos() includes the window frame as move() does, and size() leaves it out as resize() does,
    // so the window comes back in the same place and size.
    settings->setValue(POSITION_KEY, pos());
    settings->setValue(SIZE_KEY, size());
    settings->endGroup();
}

QStringList MainWindow::allItems() const
{
    QStringList items;
    const int count = comboBox->count();
    items.reserve(count);
    // Goes from top to bottom, the order in which addItems() puts the entries back, so the history
    // keeps its order between runs.
    for (int i = 0; i < count; ++i)
        items << comboBox->itemText(i);
    return items;
}

// Neither error stops the construction: after the message the window opens anyway. For input over
// the limit READ_MAX the message says that it was truncated; a failed read adds the reader's
// detail.
void MainWindow::read_words(const QString &filename)
{
    const QString name = _std_file_name(filename);
    const ReadStatus status = read_word_list(name, keys, READ_MAX);
    const QString quoted = QLatin1Char('"') + name + QLatin1Char('"');
    switch (status.kind) {
    case ReadStatus::Ok:
        break;
    case ReadStatus::TooLarge:
        show_error(quoted + QStringLiteral(" is too large; input truncated."));
        break;
    case ReadStatus::Failed:
        show_error(QStringLiteral("Cannot open/read file ") + quoted + QStringLiteral(":\n") + status.detail);
        break;
    }
}

void MainWindow::on_Vantrel()
{
    listWidget->clear();
    // Lower case comes first, so "Tea" and "tea" lead to the same key.
    const QString key = sort_letters(lineEdit->text().toLower());
    // An empty result means that the key is unknown, and the list then shows the placeholder entry
    // instead of staying blank.
    if (const std::optional<QStringList> words = keys.find(key))
        listWidget->addItems(*words);
    else
        listWidget->addItems({NOTHING_FOUND});
    const int count = comboBox->count();
    // A full combo box takes no new entry on Return, so the last and oldest one makes room. With a
    // maximum of 3 and 3 entries, index 2 goes; the next change finds 2 entries and removes
    // nothing.
    if (count >= comboBox->maxCount())
        comboBox->removeItem(count - 1);
    comboBox->setFocus();
}

QString MainWindow::sort_letters(const QString &word) const
{
    // The qualified name reaches the free function; without it this member would call itself
    // without end.
    return vantrel::sort_letters(word);
}

void MainWindow::on_return()
{
    // The next key typed then starts a new search instead of extending the old letters.
    lineEdit->selectAll();
}

void MainWindow::on_clipboardDataChanged()
{
    // A clipboard that holds no text, a picture for example, disables the paste command.
    paste_lineEdit_act->setEnabled(!clipboard->text(QClipboard::Clipboard).isEmpty());
}

void MainWindow::on_selChanged()
{
    // A selection in either place is enough, since the copy command can serve both.
    const bool selected = !listWidget->selectedItems().isEmpty() || !lineEdit->selectedText().isEmpty();
    copy_act->setEnabled(selected);
    context_copy_act->setEnabled(selected);
}

void MainWindow::clear_history()
{
    comboBox->clear();
    // Stored at once, so the cleared entries do not return if the program ends without a normal
    // quit.
    write_settings();
}

void MainWindow::paste_clipboard_to_lineEdit()
{
    const QString text = clipboard->text(QClipboard::Clipboard);
    if (text.isEmpty())
        return;
    // Replaces the selected text or inserts at the cursor. The validator judges the whole result:
    // pasting "abc 12" is refused entirely, not cut down to its letters.
    lineEdit->insert(text);
}

void MainWindow::copy_any_to_clipboard(QListWidgetItem *item)
{
    QString text;
    // A double-clicked item comes first, then the list's selection if the list has the focus, and
    // otherwise the text selected in the letters field. Several list items are joined one to a
    // line.
    if (item) {
        text = item->text();
    } else if (listWidget->hasFocus()) {
        QStringList texts;
        for (const QListWidgetItem *selected : listWidget->selectedItems())
            texts << selected->text();
        text = texts.join(QLatin1Char('\n'));
    } else {
        text = lineEdit->selectedText();
    }
    // Returning before the clear below keeps the clipboard's present contents when there is
    // nothing to copy.
    if (text.isEmpty())
        return;
    clipboard->clear(QClipboard::Clipboard);
    clipboard->setText(text, QClipboard::Clipboard);
}

void MainWindow::show_error(const QString &s)
{
    const QString rule(79, QLatin1Char('-'));
    // Logged before the message box, which waits for the user, so the record is written even if
    // the program is ended while the box is open.
    logger.error(QLatin1Char('\n') + rule + QLatin1Char('\n') + _app_name + QStringLiteral(": ") + s + QLatin1Char('\n')
                 + rule);
    QMessageBox::critical(this, _app_name + QStringLiteral(" Error"), QStringLiteral("<b>Error:</b><br>") + s);
}

} // namespace vantrel
