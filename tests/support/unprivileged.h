#pragma once
// Runs the test program again as a user whom permission bits bind, for the tests of what happens where
// a file or folder may not be written: as an ordinary user, the program itself; as root (CI runs as
// root, and root passes every permission check), as "nobody" through runuser, from a copy of the
// program in a folder anyone may enter, since the build folder may lie in a private one.

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

class UnprivilegedRun
{
public:
    UnprivilegedRun();
    ~UnprivilegedRun();

    // False (with the reason) where no such user can run the program here.
    bool ok() const { return whyNot.isEmpty(); }
    QString reason() const { return whyNot; }

    // Starts the program with `args` in `process`; the child's environment is this one's, with `extra`
    // added, and leak checking off (the sanitizers' files may lie in folders the child cannot read).
    void start(QProcess &process, const QStringList &args,
               const QProcessEnvironment &extra = QProcessEnvironment()) const;

private:
    std::unique_ptr<QTemporaryDir> copyDir;
    QString program;
    QStringList prefix; // runuser and its arguments, before the program
    QString whyNot;
};
