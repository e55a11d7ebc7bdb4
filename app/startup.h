#pragma once
// The program's start-up: application object, settings, translation, main window, event loop.

#include <QString>

#include <functional>

class QWidget;

// The settings file for the program file `appFilePath` (full path, '/' as separator): the path with
// every ".exe" replaced by ".cfg", or, without ".exe", the path followed by ".cfg". When that file does
// not exist and its directory is not writable (an installed program), the file of the same name in
// the per-user configuration location is used instead (the location is created), so settings are
// still kept. Needs the application object (the per-user location is named after the application).
QString settingsPath(const QString &appFilePath);

// Runs the program: creates the SQApp, reads the settings, installs the translation named by "lang",
// creates the main window with `createWindow` (called once the settings and translation are in
// place), shows it and runs the event loop until the window is closed. Deletes the window and then
// the application object, and returns the event loop's result.
int startup(int &argc, char **argv, const std::function<QWidget *()> &createWindow);
