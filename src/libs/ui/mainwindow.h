#pragma once

#include "ui/ui_mainwindow.h"
#include "words/wordindex.h"

#include <QApplication>
#include <QFont>
#include <QIcon>
#include <QMainWindow>
#include <QPointer>
#include <QSettings>

#include <memory>

class QAction;
class QClipboard;
class QFontDialog;
class QLineEdit;
class QListWidgetItem;
class QMenu;

namespace vantrel {

class SimpleDialog;

class MainWindow : public QMainWindow, public Ui_MainWindow
{
    Q_OBJECT

public:
    MainWindow();
    ~MainWindow() override;

    // Steps of construction, in the constructor's order; write_settings runs again wherever
    // the settings are saved.
    void create_actions();
    void create_menus();
    void read_settings();
    void write_settings();
    void set_color_appearance();
    void read_words(const QString &filename);

    // Placement, appearance and font.
    void center_window(QMainWindow *window);
    bool is_system_dark_mode() const;
    QString qfont_to_css(const QFont &font) const;

    // The search key: the letters lower-cased and sorted by character code.
    QString sort_letters(const QString &word) const;

    // Every error meant for the user: logged, then shown in a modal box.
    void show_error(const QString &s);

    // The texts of all letters-history items, top (newest) first; what the settings store keeps.
    QStringList allItems() const;

public slots:
    // The search: run by every change of the letters field's text.
    void on_Vantrel();
    // The letters field's Return key.
    void on_return();
    // Keep the copy actions enabled exactly while results or letters are selected.
    void on_selChanged();
    // Keep the paste action enabled exactly while the clipboard holds text.
    void on_clipboardDataChanged();

    // Menu commands.
    void copy_any_to_clipboard(QListWidgetItem *item = nullptr);
    void paste_clipboard_to_lineEdit();
    void clear_history();
    void change_app_font();
    void help();
    void about();
    void set_to_defaults();
    void show_uninstall();

    // The font dialog's live preview and its result.
    void preview_font(const QFont &font);
    void fdialog_finished(int result);

    // Run by the application's aboutToQuit signal.
    void quit_app();

protected:
    // Follows the system's light or dark appearance.
    void changeEvent(QEvent *event) override;

public:
    // Taken from the application and the form while the window is built.
    QIcon icon;
    QClipboard *clipboard = nullptr;
    QLineEdit *lineEdit = nullptr;

    // The search index, filled once by read_words.
    WordIndex keys;

    // Settings: the store, and whether quitting writes it (cleared once the preferences are in the Trash).
    std::unique_ptr<QSettings> settings;
    bool writePreferences = false;
    bool show_first_help = true;

    // The user's font, and the font dialog while it is open.
    QFont font;
    QPointer<QFontDialog> fdialog;

    SimpleDialog *help_dialog = nullptr;

    // Actions and menus, made by create_actions and create_menus.
    QAction *copy_act = nullptr;
    QAction *paste_lineEdit_act = nullptr;
    QAction *clear_history_act = nullptr;
    QAction *font_act = nullptr;
    QAction *help_act = nullptr;
    QAction *about_act = nullptr;
    QAction *about_qt_act = nullptr;
    QAction *default_settings_act = nullptr;
    QAction *uninstall_qt_act = nullptr;
    QAction *context_copy_act = nullptr;
    QAction *menu_separator_act = nullptr;

    QMenu *fileMenu = nullptr;
    QMenu *editMenu = nullptr;
    QMenu *helpMenu = nullptr;

private:
    // Restores everything from `store`, or every key's default when there is none.
    void read_settings_from(const QSettings *store);
    void fdialog_destroyed();
    void set_font_style_sheet(const QFont &font);

    // The application font before the user's font replaced it: what "the default font" is,
    // since a default-constructed QFont follows the application font.
    const QFont m_defaultFont = QApplication::font();
};

} // namespace vantrel
