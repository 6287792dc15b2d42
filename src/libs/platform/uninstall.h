#pragma once

#include <QString>
#include <QStringList>

namespace vantrel {

// The widget-free part of the uninstall command; MainWindow::show_uninstall asks the
// questions, reports through show_error and keeps writePreferences.

// True when anything exists at path (a symbolic link counts when its target exists).
bool path_exists(const QString &path);

// Removes `path` and everything inside it, in this process, without a shell: folders emptied from
// the deepest level up, then removed; a symbolic link (at `path` itself or inside) is removed itself
// and never followed; entries that cannot be removed are passed over and the removal goes on.
// Trailing slashes of `path` are ignored, so that "link/" removes the link, not its target.
// The removal works through directory descriptors (openat/unlinkat with O_NOFOLLOW), so an entry
// swapped for a link while it runs is not followed either, and it does not descend into a folder
// on another file system (a mount point inside the tree): such a folder is passed over like any
// other entry that cannot be removed.
// Returns true when nothing of it is left (also when nothing was there to begin with).
bool remove_tree(const QString &path);

// Starts the outside tool `trash`, found by name through the process's search path, with exactly
// the given arguments, each one whole, no shell; its output goes to this process's stdout/stderr,
// its standard input is the null device; waits with no time limit.
// True only when it ended normally with exit status 0.
bool send_to_trash(const QStringList &paths);

// The texts of the command, built from the program name:
QString uninstall_question_text(const QString &app_name); // _uninstall_text
QString prefs_question_text(const QString &app_name);     // _prefs_text
QString cannot_remove_message(const QString &bundlePath);
QString bundle_not_found_message(const QString &app_name);
QString cannot_trash_message(const QString &prefsFile, const QString &logFile);
QString bundle_path(const QString &folder, const QString &app_name); // folder + "/" + app_name + ".app"

} // namespace vantrel
