#pragma once
// What the program does without a window, asked on its command line:
//   --export-journal FILE [--batch ID]     the journal (or one batch of it) as CSV
//   --list-batches                         the batches as CSV on the standard output
//   --import FILE [--batch ID | --new-batch NAME] [--column N] [--hex] [--skip-bad] [--only-new | --add-all]
//                                          a customer's number list into a batch
//   --report FILE.pdf|FILE.csv [--batch ID]  the delivery report (PDF) or delivery list (CSV) of a batch
// each with [--journal PATH]. A file that is written takes - for the standard output; --import reads the
// standard input for -. Exit codes: 0 done, 1 the work failed or was refused (the reason on the standard
// error), 2 a bad command line.

#include <QString>

class CmdLine;

// Where the journal is, as the command line or the settings give it: --journal (a relative path against
// the current folder), else the settings key "journal" (a relative path against the settings file's
// folder), else empty (the default file); "~/" at the start of either is the home folder.
QString journalText(const CmdLine &cmd);

// Runs the command the command line asks for and returns the exit code.
int runCommand(const CmdLine &cmd);
