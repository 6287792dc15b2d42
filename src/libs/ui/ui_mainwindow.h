/*
 * Builds the fixed part of the main window: its size and palette, then a central column holding an
 * editable combo box for the letters, a list for the results and a Help button, and last a menu
 * bar and a status bar. setupUi creates the objects, stores them in the public pointers and ends
 * by having retranslateUi fill in the visible texts. vantrel::MainWindow inherits this class
 * beside QMainWindow, so it uses the pointers as its own members; they have no usable value until
 * setupUi has run.
 */
#pragma once

// The main window's form, written by hand in the form that Qt's user
// interface compiler gives a generated form class. The unit holds nothing but this class.

#include <QtCore/QCoreApplication>
#include <QtCore/QMetaObject>
#include <QtCore/QRect>
#include <QtCore/QSize>
#include <QtCore/QString>
#include <QtCore/QtGlobal>
#include <QtGui/QAction>
#include <QtGui/QBrush>
#include <QtGui/QColor>
#include <QtGui/QCursor>
#include <QtGui/QPalette>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QListView>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSizePolicy>
#include <QtWidgets/QStatusBar>
#include <QtWidgets/QVBoxLayout>
#include <QtWidgets/QWidget>

namespace vantrel {

// Has no base class, constructor or destructor. The pointers do not own their targets: each object
// gets a Qt parent in setupUi, directly or through the central widget, and is deleted with the
// window, so nothing here may be deleted a second time by hand.
class Ui_MainWindow
{
public:
    QAction *actionAbout;
    QWidget *centralwidget;
    QVBoxLayout *verticalLayout;
    // The letters field with its history. Its inner line edit exists only once setupUi has called
    // setEditable(true).
    QComboBox *comboBox;
    QListWidget *listWidget;
    QPushButton *helpButton;
    QMenuBar *menubar;
    QStatusBar *statusbar;

    // Call once, before any member is read. The parameter hides the class vantrel::MainWindow
    // inside the body, so the name means the window object here. Its type is plain QMainWindow,
    // which lets this header do without mainwindow.h, the header that includes it.
    void setupUi(QMainWindow *MainWindow)
    {
        // 1. The window.
        if (MainWindow->objectName().isEmpty())
            MainWindow->setObjectName(QStringLiteral("MainWindow"));
        MainWindow->setEnabled(true);
        MainWindow->resize(262, 372);
        // A minimum of 0 sets no explicit limit, so the layouts' own minimum still applies.
        MainWindow->setMinimumSize(QSize(0, 0));
        // 16777215 is (1 << 24) - 1, Qt's largest widget extent, so the window's growth is not
        // limited. POSITION_MAX in placement.h has the same value.
        MainWindow->setMaximumSize(QSize(16777215, 16777215));
        MainWindow->setBaseSize(QSize(0, 0));

        // The form palette: 63 entries, Active, Inactive, Disabled, each in the
        // order of QPalette::ColorRole. A brush is made the first time its colour occurs.
        QPalette palette;
        // Alpha 216 of 255 makes this black about 85 percent opaque, so text drawn with it takes
        // on a little of the background. Disabled text uses brush15 with alpha 193, about 76
        // percent, and looks paler still.
        QBrush brush(QColor(0, 0, 0, 216));
        brush.setStyle(Qt::SolidPattern);
        // setBrush stores a copy, so the local brushes may be reused for further roles and may end
        // with this function. It also marks the role as set explicitly, which keeps it from being
        // taken from the application palette.
        palette.setBrush(QPalette::Active, QPalette::WindowText, brush);
        QBrush brush1(QColor(246, 246, 246, 255));
        brush1.setStyle(Qt::SolidPattern);
        palette.setBrush(QPalette::Active, QPalette::Button, brush1);
        QBrush brush2(QColor(255, 255, 255, 255));
        brush2.setStyle(Qt::SolidPattern);
        palette.setBrush(QPalette::Active, QPalette::Light, brush2);
        QBrush brush3(QColor(250, 250, 250, 255));
        brush3.setStyle(Qt::SolidPattern);
        palette.setBrush(QPalette::Active, QPalette::Midlight, brush3);
        QBrush brush4(QColor(191, 191, 191, 255));
        brush4.setStyle(Qt::SolidPattern);
        palette.setBrush(QPalette::Active, QPalette::Dark, brush4);
        QBrush brush5(QColor(176, 176, 176, 255));
        brush5.setStyle(Qt::SolidPattern);
        palette.setBrush(QPalette::Active, QPalette::Mid, brush5);
        palette.setBrush(QPalette::Active, QPalette::Text, brush);
        palette.setBrush(QPalette::Active, QPalette::BrightText, brush2);
        QBrush brush6(QColor(0, 0, 0, 255));
        brush6.setStyle(Qt::SolidPattern);
        palette.setBrush(QPalette::Active, QPalette::ButtonText, brush6);
        palette.setBrush(QPalette::Active, QPalette::Base, brush2);
        QBrush brush7(QColor(213, 210, 201, 255));
        brush7.setStyle(Qt::SolidPattern);
        palette.setBrush(QPalette::Active, QPalette::Window, brush7);
        palette.setBrush(QPalette::Active, QPalette::Shadow, brush6);
        QBrush brush8(QColor(164, 184, 241, 255));
        brush8.setStyle(Qt::SolidPattern);
        palette.setBrush(QPalette::Active, QPalette::Highlight, brush8);
        palette.setBrush(QPalette::Active, QPalette::HighlightedText, brush);
        QBrush brush9(QColor(9, 79, 209, 255));
        brush9.setStyle(Qt::SolidPattern);
        palette.setBrush(QPalette::Active, QPalette::Link, brush9);
        QBrush brush10(QColor(255, 0, 255, 255));
        brush10.setStyle(Qt::SolidPattern);
        palette.setBrush(QPalette::Active, QPalette::LinkVisited, brush10);
        palette.setBrush(QPalette::Active, QPalette::AlternateBase, brush3);
        palette.setBrush(QPalette::Active, QPalette::ToolTipBase, brush2);
        palette.setBrush(QPalette::Active, QPalette::ToolTipText, brush6);
        palette.setBrush(QPalette::Active, QPalette::PlaceholderText, brush6);
#if QT_VERSION >= QT_VERSION_CHECK(6, 6, 0)
        // The Accent role exists from Qt 6.6 on; with an older Qt the palette gets 20 roles per
        // group, 60 entries in all. brush11 is declared under this condition, so each later use of
        // it needs the same guard.
        QBrush brush11(QColor(0, 36, 213, 255));
        brush11.setStyle(Qt::SolidPattern);
        palette.setBrush(QPalette::Active, QPalette::Accent, brush11);
#endif
        palette.setBrush(QPalette::Inactive, QPalette::WindowText, brush);
        palette.setBrush(QPalette::Inactive, QPalette::Button, brush1);
        palette.setBrush(QPalette::Inactive, QPalette::Light, brush2);
        palette.setBrush(QPalette::Inactive, QPalette::Midlight, brush3);
        palette.setBrush(QPalette::Inactive, QPalette::Dark, brush4);
        palette.setBrush(QPalette::Inactive, QPalette::Mid, brush5);
        palette.setBrush(QPalette::Inactive, QPalette::Text, brush);
        palette.setBrush(QPalette::Inactive, QPalette::BrightText, brush2);
        palette.setBrush(QPalette::Inactive, QPalette::ButtonText, brush6);
        palette.setBrush(QPalette::Inactive, QPalette::Base, brush2);
        // The active group uses brush7 here, so with this palette the window background turns from
        // (213, 210, 201) to the lighter (246, 246, 246) when the window loses activation.
        palette.setBrush(QPalette::Inactive, QPalette::Window, brush1);
        palette.setBrush(QPalette::Inactive, QPalette::Shadow, brush6);
        QBrush brush12(QColor(212, 212, 212, 255));
        brush12.setStyle(Qt::SolidPattern);
        palette.setBrush(QPalette::Inactive, QPalette::Highlight, brush12);
        palette.setBrush(QPalette::Inactive, QPalette::HighlightedText, brush);
        QBrush brush13(QColor(0, 0, 255, 255));
        brush13.setStyle(Qt::SolidPattern);
        palette.setBrush(QPalette::Inactive, QPalette::Link, brush13);
        palette.setBrush(QPalette::Inactive, QPalette::LinkVisited, brush10);
        palette.setBrush(QPalette::Inactive, QPalette::AlternateBase, brush3);
        palette.setBrush(QPalette::Inactive, QPalette::ToolTipBase, brush2);
        palette.setBrush(QPalette::Inactive, QPalette::ToolTipText, brush6);
        // Same colour as brush6 but with NoBrush, hence an object of its own. QPalette::color()
        // still returns the black, since it reads the brush's colour and not its style.
        QBrush brush14(QColor(0, 0, 0, 255));
        brush14.setStyle(Qt::NoBrush);
        palette.setBrush(QPalette::Inactive, QPalette::PlaceholderText, brush14);
#if QT_VERSION >= QT_VERSION_CHECK(6, 6, 0)
        palette.setBrush(QPalette::Inactive, QPalette::Accent, brush11);
#endif
        QBrush brush15(QColor(0, 0, 0, 193));
        brush15.setStyle(Qt::SolidPattern);
        palette.setBrush(QPalette::Disabled, QPalette::WindowText, brush15);
        palette.setBrush(QPalette::Disabled, QPalette::Button, brush1);
        palette.setBrush(QPalette::Disabled, QPalette::Light, brush2);
        palette.setBrush(QPalette::Disabled, QPalette::Midlight, brush3);
        palette.setBrush(QPalette::Disabled, QPalette::Dark, brush4);
        palette.setBrush(QPalette::Disabled, QPalette::Mid, brush5);
        palette.setBrush(QPalette::Disabled, QPalette::Text, brush15);
        palette.setBrush(QPalette::Disabled, QPalette::BrightText, brush2);
        QBrush brush16(QColor(154, 154, 154, 255));
        brush16.setStyle(Qt::SolidPattern);
        palette.setBrush(QPalette::Disabled, QPalette::ButtonText, brush16);
        // Base and Window share brush7 in the disabled group, so a disabled field blends into the
        // window instead of standing out in white.
        palette.setBrush(QPalette::Disabled, QPalette::Base, brush7);
        palette.setBrush(QPalette::Disabled, QPalette::Window, brush7);
        palette.setBrush(QPalette::Disabled, QPalette::Shadow, brush6);
        palette.setBrush(QPalette::Disabled, QPalette::Highlight, brush12);
        palette.setBrush(QPalette::Disabled, QPalette::HighlightedText, brush15);
        palette.setBrush(QPalette::Disabled, QPalette::Link, brush13);
        palette.setBrush(QPalette::Disabled, QPalette::LinkVisited, brush10);
        palette.setBrush(QPalette::Disabled, QPalette::AlternateBase, brush3);
        palette.setBrush(QPalette::Disabled, QPalette::ToolTipBase, brush2);
        palette.setBrush(QPalette::Disabled, QPalette::ToolTipText, brush6);
        QBrush brush17(QColor(0, 0, 0, 255));
        brush17.setStyle(Qt::NoBrush);
        palette.setBrush(QPalette::Disabled, QPalette::PlaceholderText, brush17);
#if QT_VERSION >= QT_VERSION_CHECK(6, 6, 0)
        palette.setBrush(QPalette::Disabled, QPalette::Accent, brush11);
#endif
        MainWindow->setPalette(palette);
        MainWindow->setMouseTracking(false);
        MainWindow->setAnimated(false);

        // 2. The About action.
        actionAbout = new QAction(MainWindow);
        // connectSlotsByName matches the object names of the window's children, so they are part
        // of the interface: a slot named on_actionAbout_triggered would be connected without
        // further code.
        actionAbout->setObjectName(QStringLiteral("actionAbout"));
        actionAbout->setAutoRepeat(false);

        // 3. The central widget.
        centralwidget = new QWidget(MainWindow);
        centralwidget->setObjectName(QStringLiteral("centralwidget"));
        centralwidget->setEnabled(true);
        QSizePolicy sizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::MinimumExpanding);
        sizePolicy.setHorizontalStretch(0);
        sizePolicy.setVerticalStretch(0);
        // setSizePolicy replaces the whole policy, and a new QSizePolicy has this flag off.
        // Copying it from the widget's current policy keeps what the widget had; the list and the
        // button do the same below.
        sizePolicy.setHeightForWidth(centralwidget->sizePolicy().hasHeightForWidth());
        centralwidget->setSizePolicy(sizePolicy);
        // A default-constructed palette sets no role, so the central widget goes on inheriting the
        // window's palette.
        QPalette palette1;
        centralwidget->setPalette(palette1);

        // 4. The layout.
        verticalLayout = new QVBoxLayout(centralwidget);
        verticalLayout->setObjectName(QStringLiteral("verticalLayout"));

        // 5. The combo box.
        comboBox = new QComboBox(centralwidget);
        comboBox->setObjectName(QStringLiteral("comboBox"));
        comboBox->setAcceptDrops(false);
        // Creates the inner line edit; before this call comboBox->lineEdit() returns null.
        comboBox->setEditable(true);
        comboBox->setMaxVisibleItems(20);
        // Caps the history at 100 entries, while the popup shows up to 20 at a time and scrolls
        // for the rest.
        comboBox->setMaxCount(100);
        // Applies to text the user enters, not to items inserted by code, which must check for
        // duplicates itself.
        comboBox->setDuplicatesEnabled(false);
        comboBox->setFrame(true);

        // The order of the addWidget calls is the order on screen, top to bottom.
        verticalLayout->addWidget(comboBox);

        // 6. The result list.
        listWidget = new QListWidget(centralwidget);
        listWidget->setObjectName(QStringLiteral("listWidget"));
        // The combo box and the button keep their height, so the list takes up the extra height
        // when the window grows.
        QSizePolicy sizePolicy1(QSizePolicy::Preferred, QSizePolicy::Preferred);
        sizePolicy1.setHorizontalStretch(0);
        sizePolicy1.setVerticalStretch(0);
        sizePolicy1.setHeightForWidth(listWidget->sizePolicy().hasHeightForWidth());
        listWidget->setSizePolicy(sizePolicy1);
        listWidget->setLineWidth(1);
        listWidget->setMidLineWidth(0);
        listWidget->setResizeMode(QListView::Fixed);
        // Items stay in the order in which they are inserted, so whoever fills the list decides
        // the order of the results.
        listWidget->setSortingEnabled(false);

        verticalLayout->addWidget(listWidget);

        // 7. The Help button.
        helpButton = new QPushButton(centralwidget);
        helpButton->setObjectName(QStringLiteral("helpButton"));
        QSizePolicy sizePolicy2(QSizePolicy::Fixed, QSizePolicy::Fixed);
        sizePolicy2.setHorizontalStretch(0);
        sizePolicy2.setVerticalStretch(0);
        sizePolicy2.setHeightForWidth(helpButton->sizePolicy().hasHeightForWidth());
        helpButton->setSizePolicy(sizePolicy2);
        helpButton->setCursor(QCursor(Qt::PointingHandCursor));
        helpButton->setAutoDefault(false);

        verticalLayout->addWidget(helpButton);

        // 8. The window's parts.
        MainWindow->setCentralWidget(centralwidget);
        menubar = new QMenuBar(MainWindow);
        menubar->setObjectName(QStringLiteral("menubar"));
        // Only a starting geometry, as wide as the initial window; the main window's layout places
        // the bar after setMenuBar.
        menubar->setGeometry(QRect(0, 0, 262, 24));
        MainWindow->setMenuBar(menubar);
        statusbar = new QStatusBar(MainWindow);
        statusbar->setObjectName(QStringLiteral("statusbar"));
        statusbar->setEnabled(true);
        MainWindow->setStatusBar(statusbar);

        // 9. The texts.
        retranslateUi(MainWindow);

        // 10. Connects nothing: no slot is named on_<object>_<signal>.
        QMetaObject::connectSlotsByName(MainWindow);
    } // setupUi

    // Sets texts only, so it can run again after a change of translator, but not before setupUi
    // has created the objects. The context "MainWindow" is part of each translation's key: it must
    // match the translation files, and it differs from the "vantrel::MainWindow" that tr() uses
    // within the class. Without a match the English source text is shown.
    void retranslateUi(QMainWindow *MainWindow)
    {
        MainWindow->setWindowTitle(QCoreApplication::translate("MainWindow", "Vantrel", nullptr));
        actionAbout->setText(QCoreApplication::translate("MainWindow", "About", nullptr));
#if QT_CONFIG(tooltip)
        comboBox->setToolTip(QCoreApplication::translate("MainWindow", "Type letters here", nullptr));
        // Shown as plain text, so the \n breaks the line; with markup added it would be taken as
        // rich text, where \n counts as a space.
        listWidget->setToolTip(QCoreApplication::translate("MainWindow",
                                                           "Words made from your letters show up here.\n"
                                                           "Double-click a word to copy it to the clipboard.",
                                                           nullptr));
#endif // QT_CONFIG(tooltip)
#if QT_CONFIG(statustip)
        // Appears in the window's status bar while the pointer is over the button.
        helpButton->setStatusTip(QCoreApplication::translate("MainWindow", "Click for help", nullptr));
#endif // QT_CONFIG(statustip)
        helpButton->setText(QCoreApplication::translate("MainWindow", "Help", nullptr));
    } // retranslateUi
};

} // namespace vantrel
