#pragma once

namespace vantrel {

class MainWindow;

// Places the window, shows the help beside it and stores that the help has been shown.
void run_first_start_help(MainWindow &mainWindow);

// The whole program: start-up, "MAKEHELP", the guarded main block; returns the exit status.
int run(int argc, char **argv);

} // namespace vantrel
