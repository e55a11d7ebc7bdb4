#include "sim/simloop.h"
#include "sim/simoptions.h"

#include <cstdio>

int main(int argc, char **argv)
{
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args.append(QString::fromLocal8Bit(argv[i]));
    SimOptions options;
    QString error;
    if (!options.parse(args, &error)) {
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
