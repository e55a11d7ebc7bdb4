// The program: start-up with the card writer window and its production journal, or one of the commands
// that run without a window (program/commands.h).

#include "app/cmdline.h"
#include "app/sqcfg.h"
#include "app/startup.h"
#include "program/commands.h"
#include "writer/main.h"

int main(int argc, char **argv)
{
    Program program;
    program.window = [](const CmdLine &cmd) -> QWidget * {
        // The desk's name: the settings key "desk", else the host name (JournalSession).
        return new Main(JournalSetup{journalText(cmd), QString::fromUtf8(cfg.get("desk", "")),
                                     QStringLiteral(KESTO_VERSION)});
    };
    program.command = runCommand;
    return startup(argc, argv, program);
}
