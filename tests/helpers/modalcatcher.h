#pragma once

#include <QList>
#include <QMessageBox>
#include <QObject>
#include <QTimer>

// Answers each modal message box that opens while it exists, and records what the box showed.
// The code under test blocks in the box's own event loop; the timer keeps running in it.
class ModalCatcher : public QObject
{
    Q_OBJECT

public:
    struct Box
    {
        QString title;
        QString text;
        QMessageBox::Icon icon;
        Qt::TextFormat textFormat;
        QMessageBox::StandardButtons buttons;
    };

    // Answers are used in order; when they run out, `fallback` answers.
    explicit ModalCatcher(QList<QMessageBox::StandardButton> answers = {},
                          QMessageBox::StandardButton fallback = QMessageBox::Ok);

    QList<Box> boxes;

private:
    void poll();

    QList<QMessageBox::StandardButton> m_answers;
    QMessageBox::StandardButton m_fallback;
    QTimer m_timer;
};
