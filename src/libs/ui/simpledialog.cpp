#include "ui/simpledialog.h"

#include "ui/placement.h"

#include <QDialogButtonBox>
#include <QFont>
#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QString>
#include <QTextBrowser>
#include <QTextEdit>
#include <QVBoxLayout>

namespace vantrel {

namespace {

// The available geometry of the screen that `widget`'s screen accessor reports; an empty
// rectangle when there is no screen at all.
QRect available_geometry(const QWidget *widget)
{
    QScreen *screen = widget->screen();
    if (screen == nullptr)
        screen = QGuiApplication::primaryScreen();
    return screen != nullptr ? screen->availableGeometry() : QRect();
}

} // namespace

SimpleDialog::SimpleDialog(QWidget *parent, const QString &title, const QString &text)
    : QDialog(parent)
{
    setFont(QFont());
    setWindowTitle(title);

    buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok);
    connect(buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);

    const QRect scn_geo = available_geometry(this);

    auto *textbrowser = new QTextBrowser;
    textbrowser->setOpenExternalLinks(true);
    // Characters are code points: a character outside the BMP is two UTF-16 units of the QString.
    textbrowser->setMinimumSize(dialog_minimum_size(text.toUcs4().size(), scn_geo.size()));
    textbrowser->setReadOnly(true);
    textbrowser->setAutoFormatting(QTextEdit::AutoAll);
    textbrowser->setText(text);

    layout = new QVBoxLayout;
    layout->addWidget(textbrowser);
    layout->addWidget(buttonBox);
    setLayout(layout);
}

void SimpleDialog::show_beside_window(QWidget *window)
{
    const QRect scnGeo = available_geometry(window);
    showNormal();
    const QRect winFG = window->frameGeometry();
    const QRect selfFG = frameGeometry();
    move(beside_position(scnGeo, window->pos(), winFG.size(), selfFG.size()));
}

} // namespace vantrel
