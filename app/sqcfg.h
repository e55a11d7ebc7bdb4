#pragma once
// The settings store: a small tree of named 8-bit text values, kept in memory and saved to and loaded
// from a plain text file beside the program. One instance exists, the static `cfg`.

#include <QByteArray>
#include <QString>

class SQCfgNode
{
public:
    // A node without value when `value` is null. A node with a parent is appended to its children.
    SQCfgNode(const QByteArray &name, const char *value, SQCfgNode *parent);
    ~SQCfgNode();
    SQCfgNode(const SQCfgNode &) = delete;
    SQCfgNode &operator=(const SQCfgNode &) = delete;

    QByteArray name;
    QByteArray value;       // meaningful only while hasValue
    bool hasValue = false;
    SQCfgNode *parent = nullptr;
    SQCfgNode *firstChild = nullptr; // owning
    SQCfgNode *prev = nullptr;
    SQCfgNode *next = nullptr;       // owning
};

class SQCfg
{
public:
    SQCfg();
    ~SQCfg();
    SQCfg(const SQCfg &) = delete;
    SQCfg &operator=(const SQCfg &) = delete;

    // First direct child of `parent` (null: the root) named `name`, or null.
    SQCfgNode *find(const char *name, SQCfgNode *parent);
    // Value of the key, or `def` itself when there is no such key. Valid until the key is set again.
    const char *get(const char *name, const char *def, SQCfgNode *parent = nullptr);
    SQCfgNode *set(const char *name, const char *value, SQCfgNode *parent = nullptr);
    SQCfgNode *setInt(const char *name, int value, SQCfgNode *parent = nullptr);
    // 0 after reading, 1 when the file cannot be opened. The path is remembered in both cases.
    int read(const QString &path);
    // 0 after writing, 1 on failure. An empty path means the remembered one.
    int write(const QString &path = QString());

    QString path;
    SQCfgNode *root = nullptr; // owning
};

extern SQCfg cfg;
