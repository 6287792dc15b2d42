/*
 * Looks every 10 ms for an active modal message box, records it in `boxes` and clicks the next
 * answer's button.
 */
#include "modalcatcher.h"

#include <QAbstractButton>
#include <QApplication>

ModalCatcher::ModalCatcher(QList<QMessageBox::StandardButton> answers, QMessageBox::StandardButton fallback)
    : m_answers(std::move(answers))
    , m_fallback(fallback)
{
    m_timer.setInterval(10);
    connect(&m_timer, &QTimer::timeout, this, &ModalCatcher::poll);
    m_timer.start();
}

void ModalCatcher::poll()
{
    auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
    if (!box || !box->isVisible() || box->property("vantrelAnswered").toBool())
        return;
    // Marked before the click, so that a later tick that still finds this box neither records it
    // again nor uses up another answer.
    box->setProperty("vantrelAnswered", true);
    boxes.append({box->windowTitle(), box->text(), box->icon(), box->textFormat(), box->standardButtons()});
    const QMessageBox::StandardButton answer = m_answers.isEmpty() ? m_fallback : m_answers.takeFirst();
    // A box without the wanted button is rejected, which ends its event loop.
    if (QAbstractButton *button = box->button(answer))
        button->click();
    else
        box->reject();
}
