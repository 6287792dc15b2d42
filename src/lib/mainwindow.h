/*
 * Declares the main window, whose slots react to the line edit and search the loaded words.
 */
#pragma once

#include "ui_mainwindow.h"
#include "wordindex.h"

#include <QIcon>
#include <QMainWindow>

class QClipboard;
class QLineEdit;

namespace vantrel {

class MainWindow : public QMainWindow, public Ui_MainWindow
{
    Q_OBJECT

public:
    MainWindow();

    void center_window(QMainWindow *window);

public slots:
    void quit_app();

public:
    void read_words(const QString &filename);

public slots:
    void on_Vantrel();

public:
    QString sort_letters(const QString &word) const;

public slots:
    void on_return();

public:
    void show_error(const QString &s);

    QIcon icon;
    // Belongs to the application; never delete it here.
    QClipboard *clipboard = nullptr;
    // Belongs to comboBox and is null until the constructor has run setupUi.
    QLineEdit *lineEdit = nullptr;
    WordIndex keys;
};

} // namespace vantrel
