/*
 * Holds the light and dark Qt style sheets as raw string constants; the main window gives one of
 * them to the application and swaps it when the system theme changes. The QWidget rule must stay
 * first: it matches the subclasses too, type selectors weigh the same in Qt, and the later rule
 * wins. In the scroll bars, the 10px margins at the two ends make room for the 10px arrow buttons
 * placed there, so the two sizes have to change together. Neither sheet sets a font, which leaves
 * the font to the sheets set on the windows. Notes inside the literals must be CSS comments.
 */
#include "ui/lightDarkStyles.h"

namespace vantrel {

// Each text begins with a line feed and ends with the closing brace of its last rule and a line
// feed. Plain ASCII, no tabs.

const QString LIGHT_STYLESHEET = QStringLiteral(R"css(
QWidget {
    background-color: #d5d2c9;
    color: #000000;
}

/* Text inputs */
QLineEdit, QPlainTextEdit, QTextEdit,
QSpinBox, QDoubleSpinBox, QComboBox, QDateEdit,
QTimeEdit, QDateTimeEdit, QSpinBox::up-button, QSpinBox::down-button {
    background-color: #ffffff;
    color: #000000;
    selection-background-color: #0078d7;
    selection-color: #ffffff;
    border: 1px solid #c0c0c0;
    border-radius: 3px;
}

/* List widget */
QListWidget {
    background-color: #f5f2e9;
    color: #000000;
    selection-background-color: #0078d7;
    selection-color: #ffffff;
    border: 1px solid #c0c0c0;
    border-radius: 3px;
}

/* Buttons */
QPushButton, QToolButton {
    background-color: #efefef;
    color: #000000;
    border: 1px solid #c0c0c0;
    border-radius: 4px;
    padding: 4px 8px;
}

QPushButton:hover, QToolButton:hover {
    background-color: #f6f6f6;
}

QPushButton:pressed, QToolButton:pressed {
    background-color: #e0e0e0;
}

/* Menus */
QMenu {
    background-color: #ffffff;
    color: #000000;
}

QMenu::item:selected {
    background-color: #0078d7;
    color: #ffffff;
}

/* Toolbars and status bar */
QToolBar, QStatusBar {
    background-color: #e5e5e5;
}

/* Tabs */
QTabWidget::pane {
    border: 1px solid #c0c0c0;
}

QTabBar::tab {
    background-color: #efefef;
    color: #000000;
    padding: 4px 8px;
}

QTabBar::tab:selected {
    background-color: #ffffff;
}

/* Scrollbars (simple light) */
QScrollBar:vertical {
    background-color: #f0f0f0;
    border: 1px solid #c0c0c0;
    margin: 10px 0 10px 0;
}

/* Scrollbars (simple light) */
QScrollBar:horizontal {
    background-color: #f0f0f0;
    border: 1px solid #c0c0c0;
    margin: 0 10px 0 10px;
}

QScrollBar::sub-line:vertical {
    background: #d9d9d9;
    height: 10px;
    subcontrol-position: top;
    subcontrol-origin: margin;
    border: 1px solid #c0c0c0;
}

QScrollBar::add-line:vertical {
    background: #d9d9d9;
    height: 10px;
    subcontrol-position: bottom;
    subcontrol-origin: margin;
    border: 1px solid #c0c0c0;
}

QScrollBar::sub-line:horizontal {
    background: #d9d9d9;
    width: 10px;
    subcontrol-position: left;
    subcontrol-origin: margin;
    border: 1px solid #c0c0c0;
}

QScrollBar::add-line:horizontal {
    background: #d9d9d9;
    width: 10px;
    subcontrol-position: right;
    subcontrol-origin: margin;
    border: 1px solid #c0c0c0;
}

QScrollBar::handle:horizontal {
    border: 1px solid grey;
    min-width: 5px;
    background: #f0f0f0;
}

QScrollBar::handle:vertical {
    border: 1px solid grey;
    min-height: 5px;
    background: #f0f0f0;
}

QScrollBar::add-page:vertical, QScrollBar::sub-page:horizontal {
    background: #f0f0f0;
}

/* Tooltips */
QToolTip {
    color: #000000;
    background-color: #ffffdd;
    border: 1px solid #c0c0c0;
}
)css");

// Follows the light sheet rule by rule, so a rule added to one usually needs its counterpart in
// the other. The radio button rules exist only here: a 10px indicator with a 5px radius is drawn
// as a circle, dark inside a light ring when unchecked and light when checked. Both states keep a
// 1px border, so the circle does not change size when clicked. The selected menu item sets just
// its background here, because the menu text is white already; the light sheet has to turn its
// black text white.
const QString DARK_STYLESHEET = QStringLiteral(R"css(
QWidget {
    background-color: #353535;
    color: #ffffff;
}

/* Text inputs */
QLineEdit, QPlainTextEdit, QTextEdit,
QSpinBox, QDoubleSpinBox, QComboBox, QDateEdit,
QTimeEdit, QDateTimeEdit, QSpinBox::up-button, QSpinBox::down-button {
    background-color: #2a2a2a;
    color: #ffffff;
    selection-background-color: #2a82da;
    selection-color: #ffffff;
    border: 1px solid #202020;
    border-radius: 3px;
}

/* List widget */
QListWidget {
    background-color: #3a3a3a;
    color: #ffffff;
    selection-background-color: #2a82da;
    selection-color: #ffffff;
    border: 1px solid #202020;
    border-radius: 3px;
}

/* Buttons */
QPushButton, QToolButton {
    background-color: #353535;
    color: #ffffff;
    border: 1px solid #808080;
    border-radius: 4px;
    padding: 4px 8px;
}

QPushButton:hover, QToolButton:hover {
    background-color: #454545;
}

QPushButton:pressed, QToolButton:pressed {
    background-color: #2a2a2a;
}

QRadioButton::indicator {
    width: 10px;
    height: 10px;
    border-radius: 5px;
    border: 1px solid #a0a0a0; /* light ring on dark bg */
    background-color: #202020; /* dark center (unchecked) */
}

QRadioButton::indicator:checked {
    background-color: #f0f0f0; /* light center when selected */
    border: 1px solid #f0f0f0;
}
/* Menus */
QMenu {
    background-color: #353535;
    color: #ffffff;
}

QMenu::item:selected {
    background-color: #2a82da;
}

/* Toolbars and status bar */
QToolBar, QStatusBar {
    background-color: #303030;
}

/* Tabs */
QTabWidget::pane {
    border: 1px solid #202020;
}

QTabBar::tab {
    background-color: #353535;
    color: #ffffff;
    padding: 4px 8px;
}

QTabBar::tab:selected {
    background-color: #454545;
}

/* Scrollbars (simple dark) */
QScrollBar:vertical {
    background-color: #2a2a2a;
    border: 1px solid #555555;
    margin: 10px 0 10px 0;
}

/* Scrollbars (simple dark) */
QScrollBar:horizontal {
    background-color: #2a2a2a;
    border: 1px solid #555555;
    margin: 0 10px 0 10px;
}

QScrollBar::sub-line:vertical {
    background: #2a2a2a;
    height: 10px;
    subcontrol-position: top;
    subcontrol-origin: margin;
    border: 1px solid #c0c0c0;
}

QScrollBar::add-line:vertical {
    background: #2a2a2a;
    height: 10px;
    subcontrol-position: bottom;
    subcontrol-origin: margin;
    border: 1px solid #c0c0c0;
}

QScrollBar::sub-line:horizontal {
    background: #2a2a2a;
    width: 10px;
    subcontrol-position: left;
    subcontrol-origin: margin;
    border: 1px solid #c0c0c0;
}

QScrollBar::add-line:horizontal {
    background: #2a2a2a;
    width: 10px;
    subcontrol-position: right;
    subcontrol-origin: margin;
    border: 1px solid #c0c0c0;
}

QScrollBar::handle:horizontal {
    border: 1px solid white;
    min-width: 5px;
    background: #2a2a2a;
}

QScrollBar::handle:vertical {
    border: 1px solid white;
    min-height: 5px;
    background: #2a2a2a;
}

QScrollBar::add-page:vertical, QScrollBar::sub-page:horizontal {
    background: #2a2a2a;
}

/* Tooltips */
QToolTip {
    color: #ffffff;
    background-color: #2a82da;
    border: 1px solid #ffffff;
}
)css");

} // namespace vantrel
