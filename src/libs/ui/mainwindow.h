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

protected:
    void changeEvent(QEvent *event) override;

public:
    void center_window(QMainWindow *window);
    void create_actions();
    void create_menus();

public slots:
    void quit_app();

public:
    bool is_system_dark_mode() const;
    void set_color_appearance();
    QString qfont_to_css(const QFont &font) const;

public slots:
    void change_app_font();
    void preview_font(const QFont &font);
    void fdialog_finished(int result);
    void help();
    void show_uninstall();
    void about();
    void set_to_defaults();

public:
    void read_settings();
    void write_settings();
    void read_words(const QString &filename);

public slots:
    void on_Vantrel();

public:
    QString sort_letters(const QString &word) const;

public slots:
    void on_return();
    void on_clipboardDataChanged();
    void on_selChanged();
    void clear_history();
    void paste_clipboard_to_lineEdit();
    void copy_any_to_clipboard(QListWidgetItem *item = nullptr);

public:
    void show_error(const QString &s);

    // The texts of all letters-history items, top (newest) first.
    QStringList allItems() const;

    QIcon icon;
    QClipboard *clipboard = nullptr;
    QLineEdit *lineEdit = nullptr;
    SimpleDialog *help_dialog = nullptr;
    std::unique_ptr<QSettings> settings;
    bool writePreferences = false;
    WordIndex keys;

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

    QPointer<QFontDialog> fdialog;
    QFont font;
    bool show_first_help = true;

private:
    // The application font before the user's font replaced it: what "the default font" is,
    // since a default-constructed QFont follows the application font.
    const QFont m_defaultFont = QApplication::font();

    void fdialog_destroyed();
    void set_font_style_sheet(const QFont &font);
};

} // namespace vantrel
