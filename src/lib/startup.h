#pragma once

namespace vantrel {

// The whole program: start-up, "MAKEHELP", the guarded main block; returns the exit status.
int run(int argc, char **argv);

} // namespace vantrel
