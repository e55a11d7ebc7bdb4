#include "sim/simloop.h"
#include "sim/simoptions.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    // Only for the command line: the usage text names the program as it was started. The simulator
    // runs its own poll loop, not Qt's event loop.
    QCoreApplication app(argc, argv);
    SimOptions options;
    QString error;
    if (!options.parse(QCoreApplication::arguments().mid(1), &error)) {
        fprintf(stderr, "readersim: %s\n%s", qPrintable(error), qPrintable(SimOptions::usage()));
        return 2;
    }
    if (options.help) {
        printf("%s", qPrintable(SimOptions::usage()));
        return 0;
    }
    SimLoop loop(options);
    return loop.run();
}
