#pragma once

#include "program/logger.h"

#include <QString>

class QApplication;

namespace vantrel {

// Program-wide values, computed once by init_program_values() at start-up and read everywhere after.
extern QString _RCS_ID;
extern QString _app_name;
extern QString _release;
extern QString _date;
extern QString _author;
extern QString _domain;
extern QString _mailbox;
extern QString _email;
extern QString _URL;

extern QString _q_home_path;
extern QString logfile;
extern Logger logger;

inline constexpr qint64 READ_MAX = 15000000;
extern QString _anagram_dictionary;
extern QString basedir;
extern QString resourcesdir;
extern QString _dict;
extern QString _iconFile;
// The folder in which the uninstall command looks for the bundle.
extern QString applicationsdir;

extern QString _help_text;
extern QString _about_text;

extern QApplication *app;

// The folder of the running executable, absolute, with symbolic links resolved.
QString executable_dir(const char *argv0);

// True when the path holds "Contents/MacOS" anywhere: a plain, case-sensitive text search.
bool is_app_path(const QString &dir);
bool isApp();

// Start-up steps 1 to 4: identification values, build settings, the log, the paths.
void init_program_values(const QString &programDir);

} // namespace vantrel
