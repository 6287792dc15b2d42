/*
 * Passes the command line to vantrel::run and exits with its result.
 */
#include "startup/startup.h"

int main(int argc, char **argv)
{
    return vantrel::run(argc, argv);
}
