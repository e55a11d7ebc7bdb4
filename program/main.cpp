// The program: start-up with the card writer window and its production journal, or, with
// --export-journal, the journal written as CSV without a window.

#include <cstdio>

#include "app/cmdline.h"
#include "app/sqcfg.h"
#include "app/startup.h"
#include "journal/journalexport.h"
#include "writer/main.h"

namespace {

// Where the journal is: --journal, else the settings key "journal", else the default file.
QString journalLocation(const CmdLine &cmd)
{
    return cmd.isSet(QStringLiteral("journal")) ? cmd.value(QStringLiteral("journal"))
                                                : QString::fromUtf8(cfg.get("journal", ""));
}

int fail(const QString &message, int code)
{
    std::fprintf(stderr, "kestodesk: %s\n", message.toLocal8Bit().constData());
    return code;
}

// --export-journal FILE [--batch ID] [--journal PATH]: 0, 1 when the export failed, 2 for a bad
// argument.
int exportJournal(const CmdLine &cmd)
{
    qint64 batch = 0;
    if (cmd.isSet(QStringLiteral("batch"))) {
        bool ok = false;
        batch = cmd.value(QStringLiteral("batch")).toLongLong(&ok);
        if (!ok || batch <= 0)
            return fail(QStringLiteral("--batch needs a batch number, not '%1'")
                            .arg(cmd.value(QStringLiteral("batch"))),
                        2);
    }
    QString error;
    const JournalLocation where = JournalLocation::parse(journalLocation(cmd), &error);
    if (!where.isValid())
        return fail(error, 2);
    const JournalExport::Result r =
        JournalExport::exportJournal(where, cmd.value(QStringLiteral("export-journal")), batch);
    return r.status.ok() ? 0 : fail(r.status.message(), 1);
}

} // namespace

int main(int argc, char **argv)
{
    Program program;
    program.window = [](const CmdLine &cmd) -> QWidget * {
        // The desk's name: the settings key "desk", else the host name (JournalSession).
        return new Main(JournalSetup{journalLocation(cmd), QString::fromUtf8(cfg.get("desk", "")),
                                     QStringLiteral(KESTO_VERSION)});
    };
    program.command = exportJournal;
    return startup(argc, argv, program);
}
