#pragma once
// The program's command line.
//
// Qt's own options (-platform NAME, -style NAME, -reverse, ...) belong to the application object,
// which takes them out of the arguments when it is created; creating it needs a display. So the
// command line is read twice: answerEarly(), before the application object exists, answers --help
// and --version (no display needed); parse(), once the application object has taken its options,
// judges the rest.
//
// Adding an option is one line in the table in cmdline.cpp; read its value with isSet() / value().
// An option marked there as a command (--export-journal, --list-batches, --import) makes the program run
// without a window: windowless() says so once answerEarly() has seen the command line. An option that
// belongs to commands (--batch) without one of them, two commands at once, or an empty value for an
// option that needs one (--journal "") is a bad command line.

#include <QCommandLineParser>
#include <QHash>
#include <QString>
#include <QStringList>

class CmdLine
{
public:
    CmdLine();

    // args: the whole command line, program name first. With --help or --version: prints the text
    // on the standard output, sets *exitCode to 0 and returns true; the program then ends. Options that
    // do not go together (two commands, --batch without its command) or an empty value where one is
    // needed (--journal "", --desk "", --port ""): the message on the standard
    // error, *exitCode 2, true. Anything else (an unknown option may be one of Qt's) is left to parse().
    bool answerEarly(const QStringList &args, int *exitCode);

    // args: the command line without Qt's options (QCoreApplication::arguments()). False for an
    // unknown option, an option without its value or an argument that is no option: the message is
    // on the standard error and *exitCode is 2.
    bool parse(const QStringList &args, int *exitCode);

    bool isSet(const QString &name) const { return parser.isSet(name); }
    // A command that runs without a window was asked for.
    bool windowless() const;
    // That command draws pages (it needs fonts, so a GUI application object without a display).
    bool drawsPages() const;
    QString value(const QString &name) const { return parser.value(name); }

    // "Usage: kestodesk [options]", the description and every option.
    QString helpText() const;
    // "kestodesk 1.0"
    static QString versionText();

private:
    QCommandLineParser parser;
    QStringList commands;                // the options that run without a window
    QHash<QString, QStringList> belongs; // an option -> the commands it goes with
    QStringList filled;                  // the options whose value may not be empty

    // Why the options do not go together (two commands, an option without its command) or one of them
    // has an empty value that it cannot take; empty if all is well.
    QString misplaced() const;
    // The message of a bad command line on the standard error, exit code 2.
    static void refuse(const QString &why, int *exitCode);
};
