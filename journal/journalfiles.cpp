#include "journal/journalfiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <map>
#include <utility>
#include <vector>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

#ifdef Q_OS_UNIX

// The log's layout (SQLite's file format): a header of 32 bytes, then frames of a 24-byte header and
// one page each. All numbers are big-endian.
constexpr int logHeaderSize = 32;
constexpr int frameHeaderSize = 24;
constexpr quint32 logMagic = 0x377f0682; // the lowest bit: the checksums' words are big-endian
constexpr quint32 logVersion = 3007000;

quint32 be32(const unsigned char *p)
{
    return (quint32(p[0]) << 24) | (quint32(p[1]) << 16) | (quint32(p[2]) << 8) | quint32(p[3]);
}

// The log's running checksum over `size` bytes (a multiple of 8), continued from s[0], s[1].
void checksum(const unsigned char *p, qsizetype size, bool bigEndian, quint32 s[2])
{
    for (qsizetype i = 0; i + 8 <= size; i += 8) {
        quint32 x0, x1;
        if (bigEndian) {
            x0 = be32(p + i);
            x1 = be32(p + i + 4);
        } else {
            x0 = quint32(p[i]) | (quint32(p[i + 1]) << 8) | (quint32(p[i + 2]) << 16)
                 | (quint32(p[i + 3]) << 24);
            x1 = quint32(p[i + 4]) | (quint32(p[i + 5]) << 8) | (quint32(p[i + 6]) << 16)
                 | (quint32(p[i + 7]) << 24);
        }
        s[0] += x0 + s[1];
        s[1] += x1 + s[0];
    }
}

// Reads exactly `size` bytes at `offset`; false at the end of the file or on an error.
bool readAt(int fd, unsigned char *buf, qsizetype size, qint64 offset)
{
    qsizetype got = 0;
    while (got < size) {
        const ssize_t n = ::pread(fd, buf + got, size_t(size - got), off_t(offset + got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        got += n;
    }
    return true;
}

class Fd
{
public:
    explicit Fd(const QByteArray &path) : fd(::open(path.constData(), O_RDONLY | O_CLOEXEC)) {}
    ~Fd()
    {
        if (fd >= 0)
            ::close(fd);
    }
    Fd(const Fd &) = delete;
    Fd &operator=(const Fd &) = delete;
    const int fd;
};

// Another process holds a lock on the file (SQLite's connections hold one on the journal file and on
// the log's index for as long as they are open).
bool lockedByOther(const QByteArray &path)
{
    const Fd f(path);
    if (f.fd < 0)
        return false;
    struct flock lock;
    std::memset(&lock, 0, sizeof lock);
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    lock.l_len = 0; // the whole file
    return ::fcntl(f.fd, F_GETLK, &lock) == 0 && lock.l_type != F_UNLCK;
}

bool later(const struct timespec &a, const struct timespec &b)
{
    return a.tv_sec != b.tv_sec ? a.tv_sec > b.tv_sec : a.tv_nsec > b.tv_nsec;
}

#endif

struct OpenEntry
{
    int count = 0;
    bool checked = false;
};

std::map<std::pair<quint64, quint64>, OpenEntry> &openFiles()
{
    static std::map<std::pair<quint64, quint64>, OpenEntry> files;
    return files;
}

std::pair<quint64, quint64> key(const JournalFiles::Identity &id)
{
    return {id.device, id.inode};
}

} // namespace

bool JournalFiles::identity(const QString &path, Identity *id)
{
#ifdef Q_OS_UNIX
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return false;
    id->device = quint64(st.st_dev);
    id->inode = quint64(st.st_ino);
    return true;
#else
    *id = Identity();
    return QFileInfo::exists(path);
#endif
}

void JournalFiles::Watch::record(const QString &path)
{
    m_files.clear();
    for (const QString &p : {path, logPath(path), indexPath(path)}) {
        Identity id;
        if (identity(p, &id))
            m_files.append({p, id});
    }
    m_written = writeTime(path);
}

qint64 JournalFiles::Watch::writeTime(const QString &path)
{
#ifdef Q_OS_UNIX
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return 0;
    return qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
#else
    Q_UNUSED(path);
    return 0;
#endif
}

void JournalFiles::Watch::afterCommit()
{
    if (m_files.isEmpty())
        return;
    const QString &path = m_files.constFirst().path;
    const qint64 written = writeTime(path);
    if (written == m_written)
        return;
    m_written = written;
#ifdef Q_OS_UNIX
    // Now, and so no earlier than the checkpoint's writes into the file.
    ::utimensat(AT_FDCWD, QFile::encodeName(logPath(path)).constData(), nullptr, 0);
#endif
}

bool JournalFiles::Watch::gone() const
{
    for (const File &f : m_files) {
        Identity now;
        if (!identity(f.path, &now) || !(now == f.id))
            return true;
    }
    return false;
}

bool JournalFiles::createPrivate(const QString &path, Created *created, QString *failed, QString *why)
{
#ifdef Q_OS_UNIX
    QStringList missing;
    for (QString dir = QFileInfo(path).absolutePath(); !QFileInfo::exists(dir);) {
        missing.prepend(dir);
        const QString up = QFileInfo(dir).absolutePath();
        if (up == dir)
            break;
        dir = up;
    }
    for (const QString &dir : std::as_const(missing)) {
        if (::mkdir(QFile::encodeName(dir).constData(), 0700) == 0) {
            created->folders.append(dir);
        } else if (errno != EEXIST) {
            *failed = dir;
            *why = QString::fromLocal8Bit(std::strerror(errno));
            return false;
        }
    }
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) {
        ::close(fd);
        created->file = path;
    } else if (errno != EEXIST) {
        *failed = path;
        *why = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    return true;
#else
    Q_UNUSED(created);
    Q_UNUSED(why);
    const QString dir = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(dir)) {
        *failed = dir;
        return false;
    }
    return true;
#endif
}

void JournalFiles::removeCreated(const Created &created)
{
    if (!created.file.isEmpty() && QFileInfo(created.file).size() == 0)
        QFile::remove(created.file);
#ifdef Q_OS_UNIX
    for (qsizetype i = created.folders.size() - 1; i >= 0; --i)
        ::rmdir(QFile::encodeName(created.folders[i]).constData());
#endif
}

#ifdef Q_OS_UNIX
namespace {

// The log's header, as far as the frames need it.
struct LogHeader
{
    unsigned char bytes[logHeaderSize];
    quint32 pageSize = 0;
    bool bigEndian = false;
    // The checksum over the header, where the frames' chain begins.
    quint32 sum[2] = {0, 0};
};

// False for a log that is not one, of another version, with an impossible page size or with a broken
// header (SQLite takes such a log as empty).
bool readLogHeader(int fd, LogHeader *h)
{
    if (!readAt(fd, h->bytes, logHeaderSize, 0))
        return false;
    const quint32 magic = be32(h->bytes);
    h->pageSize = be32(h->bytes + 8);
    if ((magic & ~1u) != logMagic || be32(h->bytes + 4) != logVersion || h->pageSize < 512
        || h->pageSize > 65536 || (h->pageSize & (h->pageSize - 1)) != 0)
        return false;
    h->bigEndian = magic & 1;
    checksum(h->bytes, 24, h->bigEndian, h->sum);
    return h->sum[0] == be32(h->bytes + 24) && h->sum[1] == be32(h->bytes + 28);
}

// What the log's valid frames up to its last commit hold.
struct Committed
{
    // The database size in pages after the last commit; 0: no committed frame.
    quint32 commitSize = 0;
    // The file holds the newest committed image of every page in the log.
    bool fileHoldsAll = true;
};

Committed readCommitted(int logFd, int fileFd, const LogHeader &header)
{
    const quint32 pageSize = header.pageSize;
    quint32 sum[2] = {header.sum[0], header.sum[1]};
    // Each valid frame: its page, its commit size (0 when it does not end a transaction) and whether the
    // file holds that page exactly as the frame has it.
    struct Frame
    {
        quint32 page;
        quint32 commit;
        bool inFile;
    };
    std::vector<Frame> frames;
    std::vector<unsigned char> buf(frameHeaderSize + pageSize);
    std::vector<unsigned char> filePage(pageSize);
    size_t committed = 0;
    Committed out;
    for (qint64 offset = logHeaderSize;; offset += frameHeaderSize + pageSize) {
        if (!readAt(logFd, buf.data(), qsizetype(buf.size()), offset))
            break;
        const unsigned char *h = buf.data();
        const unsigned char *data = h + frameHeaderSize;
        if (be32(h) == 0 || std::memcmp(h + 8, header.bytes + 16, 8) != 0)
            break;
        checksum(h, 8, header.bigEndian, sum);
        checksum(data, pageSize, header.bigEndian, sum);
        if (sum[0] != be32(h + 16) || sum[1] != be32(h + 20))
            break;
        const quint32 page = be32(h);
        const bool inFile = readAt(fileFd, filePage.data(), pageSize, qint64(page - 1) * pageSize)
                            && std::memcmp(filePage.data(), data, pageSize) == 0;
        frames.push_back({page, be32(h + 4), inFile});
        if (frames.back().commit) {
            committed = frames.size();
            out.commitSize = frames.back().commit;
        }
    }
    QHash<quint32, bool> newest; // page -> the file holds its newest image
    for (size_t i = 0; i < committed; ++i)
        newest.insert(frames[i].page, frames[i].inFile);
    for (auto it = newest.cbegin(); out.fileHoldsAll && it != newest.cend(); ++it)
        out.fileHoldsAll = it.value();
    return out;
}

} // namespace
#endif

JournalFiles::LogCheck JournalFiles::checkLog(const QString &path)
{
    LogCheck out;
#ifdef Q_OS_UNIX
    const QByteArray fileName = QFile::encodeName(path);
    const QByteArray logName = QFile::encodeName(logPath(path));
    // The times first: a program that writes meanwhile makes them later, never earlier.
    struct stat fileSt, logSt;
    if (::stat(fileName.constData(), &fileSt) != 0)
        return out;
    if (lockedByOther(fileName)) {
        out.verdict = LogCheck::Live;
        return out;
    }
    if (lockedByOther(QFile::encodeName(indexPath(path)))) {
        out.verdict = LogCheck::ForeignLive;
        return out;
    }
    if (::stat(logName.constData(), &logSt) != 0 || logSt.st_size < logHeaderSize + frameHeaderSize)
        return out;
    const Fd log(logName);
    const Fd file(fileName);
    if (log.fd < 0 || file.fd < 0)
        return out;

    LogHeader header;
    if (!readLogHeader(log.fd, &header))
        return out;
    const Committed committed = readCommitted(log.fd, file.fd, header);
    if (committed.commitSize == 0)
        return out;
    const bool all =
        committed.fileHoldsAll && qint64(fileSt.st_size) == qint64(committed.commitSize) * header.pageSize;
    if (all)
        out.verdict = LogCheck::AddsNothing;
    else if (later(fileSt.st_ctim, logSt.st_mtim))
        out.verdict = LogCheck::Foreign;
    else
        out.verdict = LogCheck::Own;
#else
    Q_UNUSED(path);
#endif
    return out;
}

QRecursiveMutex &JournalFiles::openLock()
{
    static QRecursiveMutex lock;
    return lock;
}

bool JournalFiles::isOpenHere(const Identity &id)
{
    return openFiles().count(key(id)) != 0;
}

bool JournalFiles::isCheckedHere(const Identity &id)
{
    const auto it = openFiles().find(key(id));
    return it != openFiles().end() && it->second.checked;
}

void JournalFiles::addOpen(const Identity &id)
{
    ++openFiles()[key(id)].count;
}

void JournalFiles::setChecked(const Identity &id)
{
    const auto it = openFiles().find(key(id));
    if (it != openFiles().end())
        it->second.checked = true;
}

void JournalFiles::removeOpen(const Identity &id)
{
    const auto it = openFiles().find(key(id));
    if (it != openFiles().end() && --it->second.count <= 0)
        openFiles().erase(it);
}
