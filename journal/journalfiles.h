#pragma once
// The files of an SQLite journal on disk: the journal file and the two that SQLite keeps beside it in
// write-ahead-log mode, "<file>-wal" (the log: committed transactions not yet copied into the file) and
// "<file>-shm" (the log's index, shared by every connection). Journal uses these to
//   - create a new journal for its user alone: the missing folders 0700, the file 0600 before SQLite
//     opens it (SQLite gives the log and the index the mode of the file);
//   - watch the three files while it is open: one removed or replaced means that what SQLite writes
//     from then on goes into an unlinked file and is lost (Watch);
//   - refuse a file that has a log beside it from another file (checkLog): SQLite would replay that
//     log onto this file.
//
// Which log is foreign (checkLog). A log lists frames: page images with, at the end of each transaction,
// a commit frame; only the frames up to the last valid commit count (salts and checksums as SQLite's file
// format defines them). A checkpoint copies pages from the log into the file; in write-ahead-log mode
// nothing else writes the file.
//   1. No log, or none with a committed frame: nothing to replay.
//   2. A program has the file open (it holds SQLite's lock on it): the log is that program's and live.
//      A program that holds the log's index but not this file has another file open under this name
//      (the file was replaced while it ran): foreign.
//   3. The file holds every page as the log's last commit leaves it, and is as long: replaying the log
//      changes nothing, whichever file it came from.
//   4. Otherwise the log holds frames the file does not have. SQLite appends frames after a checkpoint,
//      so the log of the journal was written after the file last changed; and after a commit whose
//      checkpoint wrote into the file (one that left frames behind, because a connection still read an
//      older state, included), Journal sets the log's modification time (Watch::afterCommit). So a file
//      whose status change time (ctime: written, copied, restored, renamed into place) is later than
//      the log's modification time was put in place after the log was last written: foreign.
// The crash-left logs this refuses: one left by a crash in the middle of a checkpoint (between the
// checkpoint's writes and the commit's end), or by a program without Watch::afterCommit that checkpointed
// in part. Both files are named, and nothing is changed.
//
// POSIX drops every lock a process holds on a file when the process closes any descriptor of it, and
// SQLite's locks are such locks: this program must not open the files of a journal that one of its own
// connections has open. Journal asks isOpenHere() under the lock of openLock() and checks the files only
// when none has.

#include <QList>
#include <QRecursiveMutex>
#include <QString>
#include <QStringList>

class JournalFiles
{
public:
    struct Identity
    {
        quint64 device = 0;
        quint64 inode = 0;
        bool operator==(const Identity &o) const { return device == o.device && inode == o.inode; }
    };
    // The identity of the file at `path`; false when there is none.
    static bool identity(const QString &path, Identity *id);

    static QString logPath(const QString &path) { return path + QStringLiteral("-wal"); }
    static QString indexPath(const QString &path) { return path + QStringLiteral("-shm"); }

    // The files of an open journal as they were at open; gone() when one of them has been removed or
    // replaced since. Only the files that were there when recorded are watched (without write-ahead
    // logging there is no log and no index).
    class Watch
    {
    public:
        void record(const QString &path);
        bool gone() const;
        void clear() { m_files.clear(); }
        // After each commit: when the file was written since the last look (SQLite checkpointed after
        // the commit), sets the log's modification time to now, so that the log reads as written
        // after the file (see checkLog).
        void afterCommit();

    private:
        static qint64 writeTime(const QString &path);
        struct File
        {
            QString path;
            Identity id;
        };
        QList<File> m_files;
        qint64 m_written = 0; // the file's modification time, in nanoseconds
    };

    // What createPrivate() made, for undoing it when the open fails.
    struct Created
    {
        QStringList folders; // outermost first
        QString file;
    };
    // Creates the missing folders of `path` with mode 0700 and, when there is no file, an empty file
    // with mode 0600. False on a failure: `failed` is the folder or file that could not be made, `why`
    // the system's reason; what was made before is in `created`.
    static bool createPrivate(const QString &path, Created *created, QString *failed, QString *why);
    // Removes what createPrivate() made, as far as it is still empty.
    static void removeCreated(const Created &created);

    struct LogCheck
    {
        enum Verdict {
            None,        // no log with a committed transaction
            Live,        // another program has the file open: its log
            AddsNothing, // the file already holds what the log would write
            Own,         // the log was written after the file last changed: the journal's own
            Foreign,     // the file was put in place after the log was last written
            ForeignLive, // another program has the log open with another file
        };
        Verdict verdict = None;
    };
    // Decides about the log beside the journal file at `path` (see above). The caller holds openLock()
    // and no connection of this program has the journal open.
    static LogCheck checkLog(const QString &path);

    // Journal files this program has open, by identity, and whether PRAGMA quick_check found the file
    // sound since it was first opened. Use under openLock().
    static QRecursiveMutex &openLock();
    static bool isOpenHere(const Identity &id);
    static bool isCheckedHere(const Identity &id);
    static void addOpen(const Identity &id);
    static void setChecked(const Identity &id);
    static void removeOpen(const Identity &id);
};
