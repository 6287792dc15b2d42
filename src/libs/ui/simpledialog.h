#pragma once

#include <QDialog>

class QDialogButtonBox;
class QString;
class QVBoxLayout;

namespace vantrel {

// The application's small dialog: one rich text in a read-only text browser, whose
// links open outside the program, above an Ok button. Created hidden; modeless.
class SimpleDialog : public QDialog
{
    Q_OBJECT

public:
    SimpleDialog(QWidget *parent, const QString &title, const QString &text);

    // Shows the dialog in its normal state and moves it beside `window` (a top-level widget).
    void show_beside_window(QWidget *window);

    // The standard Ok button's box; its accepted signal runs accept().
    QDialogButtonBox *buttonBox = nullptr;

    // The text browser above buttonBox, installed with setLayout. The member's name
    // hides the inherited accessor QWidget::layout() for code that names a
    // SimpleDialog directly (write `dialog->layout` there); through a QWidget or QDialog pointer,
    // or as `dialog->QWidget::layout()`, the accessor returns this same object.
    QVBoxLayout *layout = nullptr;
};

} // namespace vantrel
