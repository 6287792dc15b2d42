#pragma once

class QCoreApplication;

namespace vantrel {

// The end of a session (SIGTERM at log-out or shutdown, SIGHUP when the terminal closes) quits the
// application as a quit does, so that the settings are written on the way out. Called just before
// the event loop runs; until then these signals keep the system's default action.
void quit_on_session_end(QCoreApplication &application);

} // namespace vantrel
