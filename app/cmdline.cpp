/*
 * Builds one QCommandLineParser from a static table of options and checks the parsed result
 * against the table's rules. The constructor registers each table entry and files its last name
 * into one of three lists: the windowless commands, the options tied to commands, and the options
 * that refuse an empty value. answerEarly() parses the raw arguments to answer --help and
 * --version and to refuse misplaced options, while parse() parses again and also rejects unknown
 * options and stray arguments. Both report failure through refuse(), which writes to the standard
 * error and sets the exit code to 2.
 */
#include "app/cmdline.h"

#include <algorithm>
#include <vector>

#include <QRegularExpression>

#include <cstdio>

#ifndef KESTO_VERSION
#error "KESTO_VERSION (the project's version) is set by packaging/CMakeLists.txt"
#endif

namespace {

// Fixed program name for messages, the usage line and the version text, so argv[0] never shows in
// them.
const char kProgram[] = "kestodesk";

// Converts to the local 8-bit encoding for the terminal, and flushes so the text is out before the
// program exits or opens a window.
void print(FILE *stream, const QString &text)
{
    std::fputs(text.toLocal8Bit().constData(), stream);
    std::fflush(stream);
}

// An argument as a message may repeat it: a journal URL given without --journal may carry a password
// (in its user part, "user:password@" up to the last '@', or as a password query item), which goes.
QString masked(const QString &argument)
{
    static const QRegularExpression userPassword(
        QStringLiteral("^(\\s*[A-Za-z][A-Za-z0-9+.-]*://[^:/@]*:)(.*)@"),
        QRegularExpression::DotMatchesEverythingOption);
    // Matches case-insensitively and replaces every occurrence, so "x?PASSWORD=abc&y=1" becomes
    // "x?PASSWORD=***&y=1"; the value ends at the next '&'.
    static const QRegularExpression passwordItem(QStringLiteral("([?&]\\s*password\\s*=)[^&]*"),
                                                 QRegularExpression::CaseInsensitiveOption);
    // The items first: the user part may reach past the query's '?'.
    QString out = QString(argument).replace(passwordItem, QStringLiteral("\\1***"));
    // One match is enough: the greedy group already covers everything up to the last '@'.
    const QRegularExpressionMatch m = userPassword.match(out);
    if (m.hasMatch())
        out.replace(m.capturedStart(2), m.capturedLength(2), QStringLiteral("***"));
    return out;
}

// Every option: its names, the name of its value (empty for a switch), its line in --help, whether
// it is a command that runs without a window, the commands it goes with (none: any use), and whether
// an empty value is refused.
struct Option
{
    // The last name is the long one, and it is the key in commands, belongs and filled.
    QStringList names;
    // An empty text makes the option a switch that takes no value.
    const char *value;
    const char *help;
    bool command;
    // Long names of the commands, compared with isSet().
    QStringList with = {};
    bool filled = false;
};

// Built on the first call and shared by every CmdLine after that.
const std::vector<Option> &optionTable()
{
    static const std::vector<Option> options = {
        {{QStringLiteral("h"), QStringLiteral("help")}, "", "show this text and exit", false},
        {{QStringLiteral("v"), QStringLiteral("version")}, "", "show the version and exit", false},
        {{QStringLiteral("journal")},
         "PATH",
         "the production journal: an SQLite file, or a postgresql:// URL (default: the settings key "
         "journal, else journal.sqlite in the per-user data folder; ~/ is the home folder)",
         false,
         {},
         true},
        {{QStringLiteral("settings")},
         "FILE",
         "the settings file to use instead of the usual one (a second desk on one computer keeps its own "
         "port, desk name and journal)",
         false},
        {{QStringLiteral("desk")},
         "NAME",
         "this desk's name in the journal for this run (default: the settings key desk, else the host name); "
         "the settings file is not changed",
         false,
         {},
         true},
        {{QStringLiteral("port")},
         "PORT",
         "the reader's serial port for this run (COM1, ttyUSB0, /dev/...); the settings file keeps its own",
         false,
         {},
         true},
        {{QStringLiteral("export-journal")},
         "FILE",
         "write the journal as CSV to FILE (- for the standard output) and exit, without a window",
         true},
        {{QStringLiteral("list-batches")},
         "",
         "write the journal's batches as CSV to the standard output and exit, without a window",
         true},
        {{QStringLiteral("import")},
         "FILE",
         "read the card numbers of a text or CSV list (- for the standard input) into a batch and exit, "
         "without a window; lines that are refused are named on the standard error",
         true},
        {{QStringLiteral("report")},
         "FILE",
         "write the delivery report of a batch (default: the desk's current one) and exit, without a window: "
         "FILE.pdf the report, FILE.csv the delivery list (- for the standard output)",
         true},
        {{QStringLiteral("batch")},
         "ID",
         "with --export-journal: only the batch with this number; with --import: into this batch (default: "
         "the desk's current one); with --report: of this batch",
         false,
         {QStringLiteral("export-journal"), QStringLiteral("import"), QStringLiteral("report")}},
        {{QStringLiteral("new-batch")},
         "NAME",
         "with --import: into a new batch of this name",
         false,
         {QStringLiteral("import")}},
        {{QStringLiteral("column")},
         "N",
         "with --import: read column N (from 1) instead of finding it",
         false,
         {QStringLiteral("import")}},
        {{QStringLiteral("hex")},
         "",
         "with --import: every value is an EM4100 ID in hexadecimal",
         false,
         {QStringLiteral("import")}},
        {{QStringLiteral("skip-bad")},
         "",
         "with --import: import the good lines when some are refused",
         false,
         {QStringLiteral("import")}},
        {{QStringLiteral("only-new")},
         "",
         "with --import: leave out numbers done, being written or unsure in the journal",
         false,
         {QStringLiteral("import")}},
        {{QStringLiteral("add-all")},
         "",
         "with --import: add numbers done, being written or unsure in the journal all the same",
         false,
         {QStringLiteral("import")}},
    };
    return options;
}

} // namespace

CmdLine::CmdLine()
{
    // Qt's options are single-dash words (-platform, -reverse); read alike, they are never taken for
    // a row of short options such as -h and -v.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.setApplicationDescription(QStringLiteral(
        "Kesto Desk Control: programs RFID cards in series through a desk reader on a serial port.\n"
        "Qt's own options are taken as well, for instance -platform NAME, -style NAME, -reverse."));

    // Each option is filed under its last name, so {"h", "help"} is known as "help".
    for (const auto &o : optionTable()) {
        parser.addOption(
            QCommandLineOption(o.names, QString::fromLatin1(o.help), QString::fromLatin1(o.value)));
        if (o.command)
            commands.append(o.names.constLast());
        if (!o.with.isEmpty())
            belongs.insert(o.names.constLast(), o.with);
        if (o.filled)
            filled.append(o.names.constLast());
    }
}

// The checks run in a fixed order: empty values first, then the command count, then options
// without their command. With --journal "" --import a --report b, the empty journal is the one
// reported.
QString CmdLine::misplaced() const
{
    for (const QString &name : filled) {
        const QStringList given = parser.values(name);
        // Values are trimmed first, so --desk "   " counts as empty as well.
        if (std::any_of(given.cbegin(), given.cend(), [](const QString &v) { return v.trimmed().isEmpty(); }))
            return QStringLiteral("--%1 needs a value, not an empty text").arg(name);
    }
    int given = 0;
    for (const QString &c : commands)
        given += parser.isSet(c) ? 1 : 0;
    // With --import a --report b the count is 2, and the message names every command rather than
    // only the two that were given.
    if (given > 1)
        return QStringLiteral("one command at a time: %1").arg(commands.join(QStringLiteral(", ")));
    // QHash order is unspecified, so when several options lack their command, which one is named
    // can vary.
    for (auto it = belongs.cbegin(); it != belongs.cend(); ++it) {
        if (!parser.isSet(it.key()))
            continue;
        bool with = false;
        for (const QString &c : it.value())
            with = with || parser.isSet(c);
        // For example, --batch 3 alone gives "--batch goes with --export-journal or --import or
        // --report".
        if (!with)
            return QStringLiteral("--%1 goes with --%2")
                .arg(it.key(), it.value().join(QStringLiteral(" or --")));
    }
    return QString();
}

bool CmdLine::drawsPages() const
{
    return parser.isSet(QStringLiteral("report"));
}

bool CmdLine::windowless() const
{
    for (const QString &c : commands)
        if (parser.isSet(c))
            return true;
    return false;
}

bool CmdLine::answerEarly(const QStringList &args, int *exitCode)
{
    // Qt's options are unknown here and fail the parse; --help and --version are found all the same.
    (void)parser.parse(args);
    // --help is checked before --version, so it wins when both are given, and neither one is
    // subject to the misplaced() checks.
    if (parser.isSet(QStringLiteral("help"))) {
        print(stdout, helpText());
        *exitCode = 0;
        return true;
    }
    if (parser.isSet(QStringLiteral("version"))) {
        print(stdout, versionText() + QLatin1Char('\n'));
        *exitCode = 0;
        return true;
    }
    // Options that do not go together are refused before a window could open for them.
    if (const QString why = misplaced(); !why.isEmpty()) {
        refuse(why, exitCode);
        return true;
    }
    return false;
}

bool CmdLine::parse(const QStringList &args, int *exitCode)
{
    QString error;
    // Errors are chosen in order: the parser's own error, then the first stray argument, then
    // misplaced().
    if (!parser.parse(args))
        error = parser.errorText();
    else if (!parser.positionalArguments().isEmpty())
        error =
            QStringLiteral("unexpected argument '%1'").arg(masked(parser.positionalArguments().constFirst()));
    else
        error = misplaced();
    if (error.isEmpty())
        return true;
    refuse(error, exitCode);
    return false;
}

void CmdLine::refuse(const QString &why, int *exitCode)
{
    // Both lines name kProgram; the exit code 2 marks a bad command line.
    print(
        stderr,
        QStringLiteral("%1: %2\nTry '%1 --help' for more information.\n").arg(QLatin1String(kProgram), why));
    *exitCode = 2;
}

QString CmdLine::helpText() const
{
    // Qt's text names the program only when an application object exists: the usage line is ours.
    QString text = parser.helpText();
    // Drops Qt's first line, its usage line. If there were no newline, indexOf gives -1 and
    // nothing would be removed.
    text.remove(0, text.indexOf(QLatin1Char('\n')) + 1);
    return QStringLiteral("Usage: %1 [options]\n").arg(QLatin1String(kProgram)) + text;
}

QString CmdLine::versionText()
{
    // KESTO_VERSION must expand to a string literal, because QStringLiteral needs one.
    return QStringLiteral("%1 %2").arg(QLatin1String(kProgram), QStringLiteral(KESTO_VERSION));
}
