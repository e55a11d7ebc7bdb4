#pragma once
// The settings store: a small tree of named 8-bit text values, kept in memory and saved to and loaded
// from a plain text file beside the program. One instance exists, the static `cfg`.
//
// Names and values are byte strings: every byte, NUL included, is kept. The `const char *` operations
// take and give NUL-terminated text for the program's own keys; the QByteArray ones carry any bytes.
//
// A settings file that is there but could not be read completely (it cannot be opened, a read failed,
// or the reader dropped some of its text: a word without '=', a '{' without a name, a '}' without a
// group, text after the last line end) would lose what was not read at the next write. It is kept:
// keepUnread() copies it to "<file>.unreadable-<yyyyMMdd-HHmmss>", and write() does so itself before it
// writes over that file (and writes nothing there when no copy can be made). Values that a later line of
// the same name replaces are read as the file says (the last one wins) and count as read.
//
// A top-level key may hold a run-only value (setRunOnly, from a command-line option such as --port):
// get() gives it, set() changes it and nothing else, and the file's own value stays in the tree, so
// that write() keeps what the file said. find() and the tree always show the file's values.

#include <QByteArray>
#include <QCoreApplication>
#include <QHash>
#include <QString>

#include <memory>

class SQCfgNode
{
public:
    // A node without value when `value` is null. A node with a parent is appended to its children.
    SQCfgNode(const QByteArray &name, const char *value, SQCfgNode *parent);
    ~SQCfgNode();
    SQCfgNode(const SQCfgNode &) = delete;
    SQCfgNode &operator=(const SQCfgNode &) = delete;

    // First direct child named `name`, or null.
    SQCfgNode *child(const QByteArray &name) const;

    QByteArray name;
    QByteArray value; // meaningful only while hasValue
    bool hasValue = false;
    SQCfgNode *parent = nullptr;
    SQCfgNode *firstChild = nullptr; // owning
    SQCfgNode *prev = nullptr;
    SQCfgNode *next = nullptr; // owning

private:
    // The children's list stays the order of creation; these only speed up appending and looking up.
    SQCfgNode *lastChild = nullptr;
    qsizetype childCount = 0;
    // Name -> first child of that name, kept once a level holds more than a few nodes.
    std::unique_ptr<QHash<QByteArray, SQCfgNode *>> index;
};

class SQCfg
{
    Q_DECLARE_TR_FUNCTIONS(SQCfg)

public:
    SQCfg();
    ~SQCfg();
    SQCfg(const SQCfg &) = delete;
    SQCfg &operator=(const SQCfg &) = delete;

    // First direct child of `parent` (null: the root) named `name`, or null.
    SQCfgNode *find(const char *name, SQCfgNode *parent);
    SQCfgNode *find(const QByteArray &name, SQCfgNode *parent);
    // Value of the key (its run-only value, if it has one), or `def` itself when there is no such key.
    // Valid until the key is set again.
    const char *get(const char *name, const char *def, SQCfgNode *parent = nullptr);
    // Stores a copy of `value` (no value when it is null) in the key, created at the end of the
    // parent's children when it does not exist yet; returns the key's node. A key with a run-only
    // value gets that value changed instead (null: empty) and the tree is left alone; the key's node
    // in the tree is returned then, null when the file has none.
    SQCfgNode *set(const char *name, const char *value, SQCfgNode *parent = nullptr);
    SQCfgNode *set(const QByteArray &name, const QByteArray &value, SQCfgNode *parent = nullptr);
    SQCfgNode *setInt(const char *name, int value, SQCfgNode *parent = nullptr);
    // Gives the top-level key `name` the value `value` for this run only (see above); it stays until
    // clearRunOnly().
    void setRunOnly(const QByteArray &name, const QByteArray &value);
    bool isRunOnly(const QByteArray &name) const { return m_runOnly.contains(name); }
    void clearRunOnly() { m_runOnly.clear(); }
    // 0 after reading, 1 when the file cannot be opened. The path is remembered in both cases.
    int read(const QString &path);
    // 0 after writing, 1 on failure. An empty path means the remembered one.
    int write(const QString &path = QString());

    // Copies that file to <file>.unreadable-<yyyyMMdd-HHmmss> (once): true when it is kept (or there is
    // nothing to keep).
    bool keepUnread();
    // For the window's log: "settings file X could not be read completely (why); kept as COPY", or that
    // it could not be kept and is not written over; empty when the file was read completely.
    QString unreadNotice() const;

    // Merges settings text into the tree exactly as read() does with a file's content; returns 0
    // (malformed text is absorbed, never an error).
    int parse(const QByteArray &content);
    // The whole tree in the form write() puts into the file.
    QByteArray serialize() const;

    QString path;
    SQCfgNode *root = nullptr; // owning

private:
    friend class CfgReader;
    // Into the tree, whatever run-only values there are (reading a file fills the tree).
    SQCfgNode *store(const QByteArray &name, const QByteArray *value, SQCfgNode *parent);
    // The key's run-only value, or null.
    QByteArray *runOnly(const QByteArray &name, const SQCfgNode *parent);

    QHash<QByteArray, QByteArray> m_runOnly;

    struct Unread
    {
        enum What { None, CannotOpen, ReadFailed, Dropped };
        What what = None;
        QString path;      // the file
        QString detail;    // the system's reason, or the count of bytes dropped
        QString keptAs;    // the copy, once made
        QString keepError; // why no copy could be made
    };
    Unread m_unread;
};

extern SQCfg cfg;
