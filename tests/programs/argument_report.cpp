// The program itself, started as the built one is, that also prints the arguments its application
// object was given (after the program's path, one per line, between the lines "arguments:" and
// "end"), so that tests can see what the start-up handed on.
#include "startup/startup.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

namespace {

void print_arguments()
{
    std::printf("arguments:\n");
    for (const QString &argument : QCoreApplication::arguments().mid(1))
        std::printf("%s\n", argument.toLocal8Bit().constData());
    std::printf("end\n");
    std::fflush(stdout);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(print_arguments)

int main(int argc, char **argv)
{
    return vantrel::run(argc, argv);
}
