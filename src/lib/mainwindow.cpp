/*
 * Looks up the letters typed into a combo box and lists the words stored for them. The constructor
 * builds the form, connects the line edit and loads the word list into keys; after that each text
 * change runs on_Vantrel, which refills the list. A read error is reported through show_error and
 * the constructor carries on.
 */
#include "mainwindow.h"

#include "filename.h"
#include "placement.h"
#include "program.h"
#include "search.h"
#include "wordlistreader.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QScreen>

namespace vantrel {

MainWindow::MainWindow()
    : QMainWindow(nullptr)
{
    // Creates the widgets, so it must run before comboBox or listWidget is touched.
    setupUi(this);
    setWindowTitle(QCoreApplication::translate("MainWindow", (_app_name + QStringLiteral(" v") + _release).toUtf8().constData()));
    icon = QIcon(_iconFile);
    QApplication::setWindowIcon(icon);
    clipboard = QGuiApplication::clipboard();
    lineEdit = comboBox->lineEdit();

    comboBox->setInsertPolicy(QComboBox::InsertAtTop);

    // The pattern must match the whole text, so digits and spaces are refused while an empty field
    // is allowed. The line edit is the validator's parent and deletes it.
    lineEdit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[a-zA-Z]*")), lineEdit));

    connect(lineEdit, &QLineEdit::returnPressed, this, &MainWindow::on_return);
    connect(lineEdit, &QLineEdit::textChanged, this, &MainWindow::on_Vantrel);

    keys.clear();
    read_words(_dict);
    listWidget->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lineEdit->selectAll();
    // No textChanged signal has filled the list yet, so the first lookup is made by hand, after
    // the words are loaded.
    on_Vantrel();
}

void MainWindow::center_window(QMainWindow *window)
{
    const QRect area = window->screen()->availableGeometry();
    window->showNormal();
    window->raise();
    window->move(center_position(area, window->size()));
}

void MainWindow::quit_app()
{
    close();
}

void MainWindow::read_words(const QString &filename)
{
    // The resolved name serves both the read and the messages, so an error shows the path that was
    // really tried.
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
    // Lower-casing first makes "Stop" and "stop" give the same key.
    const QString key = sort_letters(lineEdit->text().toLower());
    if (const std::optional<QStringList> words = keys.find(key))
        listWidget->addItems(*words);
    else
        listWidget->addItems({QStringLiteral("[nothing found]")});
    const int count = comboBox->count();
    // A full combo box takes no new entry on Return, so the last one, the oldest under
    // InsertAtTop, is dropped beforehand.
    if (count >= comboBox->maxCount())
        comboBox->removeItem(count - 1);
    comboBox->setFocus();
}

QString MainWindow::sort_letters(const QString &word) const
{
    // The namespace is needed: a plain sort_letters would find this member and call itself without
    // end.
    return vantrel::sort_letters(word);
}

void MainWindow::on_return()
{
    // With everything selected, the next letter typed replaces the old ones.
    lineEdit->selectAll();
}

void MainWindow::show_error(const QString &s)
{
    const QString rule(79, QLatin1Char('-'));
    // Logged before the message box, which blocks until it is dismissed.
    logger.error(QLatin1Char('\n') + rule + QLatin1Char('\n') + _app_name + QStringLiteral(": ") + s + QLatin1Char('\n')
                 + rule);
    QMessageBox::critical(this, _app_name + QStringLiteral(" Error"), QStringLiteral("<b>Error:</b><br>") + s);
}

} // namespace vantrel
