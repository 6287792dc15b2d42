#pragma once

// Checks for a test's cleanup(): a window that a test leaves open would block or mislead the next one.

// Fails the current test while a modal window is still shown.
void verify_no_modal_window_open();

// Fails the current test while any top-level window is still shown.
void verify_no_window_open();
