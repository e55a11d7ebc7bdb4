/*
 * Decides once, at construction, how to run the test program again so that permission bits apply
 * to it. An ordinary user runs the program itself. Root runs a copy as "nobody" through runuser.
 * `whyNot` holds the reason when neither works, and start() puts the chosen prefix before the
 * program.
 */
#include "tests/support/unprivileged.h"

#include <QCoreApplication>
#include <QFile>
#include <QStandardPaths>
#include <unistd.h>

UnprivilegedRun::UnprivilegedRun()
{
    program = QCoreApplication::applicationFilePath();
    // Not root: the program itself, no prefix, and ok() holds.
    if (::geteuid() != 0)
        return;
    const QString runuser = QStandardPaths::findExecutable(
        QStringLiteral("runuser"), {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin"),
                                    QStringLiteral("/usr/bin"), QStringLiteral("/bin")});
    if (runuser.isEmpty()) {
        whyNot = QStringLiteral("running as root without runuser: no user whom permissions stop");
        return;
    }
    copyDir = std::make_unique<QTemporaryDir>();
    // Mode 0755 for both the folder and the copy; the temporary folder is made owner-only, so it
    // must be opened up for "nobody" to enter it.
    const auto open = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                      | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther;
    const QString copy = copyDir->filePath(QStringLiteral("child"));
    if (!copyDir->isValid() || !QFile::setPermissions(copyDir->path(), open) || !QFile::copy(program, copy)
        || !QFile::setPermissions(copy, open)) {
        whyNot = QStringLiteral("cannot copy the test program where nobody may run it");
        return;
    }
    program = copy;
    // The command becomes "runuser -u nobody -- <copy> <args>".
    prefix = {runuser, QStringLiteral("-u"), QStringLiteral("nobody"), QStringLiteral("--")};
}

UnprivilegedRun::~UnprivilegedRun() = default;

void UnprivilegedRun::start(QProcess &process, const QStringList &args,
                            const QProcessEnvironment &extra) const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(extra);
    // Inserted after `extra`, so it overrides an ASAN_OPTIONS from either environment.
    env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
    process.setProcessEnvironment(env);
    if (prefix.isEmpty()) {
        process.start(program, args);
    } else {
        QStringList all = prefix;
        all << program << args;
        // The first word (runuser) becomes the program, and the rest become its arguments.
        const QString first = all.takeFirst();
        process.start(first, all);
    }
}
