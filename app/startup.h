#pragma once
// The program's start-up: application object, settings, translation, main window, event loop.

#include <QString>
#include <QStringList>

#include <functional>

class CmdLine;
class QWidget;

// The settings file for the program file `appFilePath` (full path, '/' as separator): the path with
// every ".exe" replaced by ".cfg", or, without ".exe", the path followed by ".cfg". When that file does
// not exist and its directory is not writable, or the program is an installed one (its data folder
// <prefix>/share/kestodesk lies beside its folder <prefix>/bin), the file of the same name in the
// per-user configuration location is used instead (the location is created), so settings are kept
// per user. Needs the application object (the per-user location is named after the application).
QString settingsPath(const QString &appFilePath);

// Translation files (<lang>.qm) are looked for in the program's folder `programDir` first, then in
// the data folder of an installed program (<prefix>/share/kestodesk/translations beside
// <prefix>/bin), so that a program installed under any prefix finds its own.
QStringList translationDirs(const QString &programDir);
// The file of the language `lang`: <lang>.qm in the first of translationDirs(programDir) that has
// it, else the one in programDir (which does not exist and so translates nothing).
QString translationFile(const QString &programDir, const QString &lang);
// The languages on offer: the names of the files ending exactly in ".qm" in translationDirs(),
// without the ".qm", each name once, in the order of the file names ignoring case.
QStringList translationNames(const QString &programDir);

// Runs the program: answers --help and --version at once (before the application object, so without
// a display), creates the SQApp, refuses a bad command line (exit code 2), reads the settings (a file
// that could not be read completely is copied aside at once: SQCfg::keepUnread; --desk and --port
// stand in for their keys for this run only: SQCfg::setRunOnly),
// installs the translation named by "lang", creates the main window with `createWindow` (called once
// the settings and translation are in place), shows it and runs the event loop until the window is
// closed. Deletes the window and then the application object, and returns the event loop's result.
int startup(int &argc, char **argv, const std::function<QWidget *()> &createWindow);

// The program's own parts for startup(): its window, made from the command line, and what runs
// instead of the window when the command line asks for a command (CmdLine::windowless()): that runs
// with a plain QCoreApplication (no display needed) once the settings are read, and returns the
// exit code.
struct Program
{
    std::function<QWidget *(const CmdLine &)> window;
    std::function<int(const CmdLine &)> command;
};
int startup(int &argc, char **argv, const Program &program);
