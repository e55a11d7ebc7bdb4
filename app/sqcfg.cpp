#include "app/sqcfg.h"

#include <QFile>
#include <QSaveFile>

#include <vector>

SQCfg cfg;

SQCfgNode::SQCfgNode(const QByteArray &name, const char *value, SQCfgNode *parent)
    : name(name), parent(parent)
{
    if (value) {
        this->value = QByteArray(value);
        hasValue = true;
    }
    // Append at the end of the parent's children: a level keeps its first-creation order.
    if (parent) {
        if (!parent->firstChild) {
            parent->firstChild = this;
        } else {
            SQCfgNode *last = parent->firstChild;
            while (last->next)
                last = last->next;
            last->next = this;
            prev = last;
        }
    }
}

SQCfgNode::~SQCfgNode()
{
    // A node owns its children and the nodes after it on its level. Free them without recursion, so
    // that neither a long level nor a deeply nested tree can exhaust the stack.
    std::vector<SQCfgNode *> pending;
    if (firstChild)
        pending.push_back(firstChild);
    if (next)
        pending.push_back(next);
    firstChild = nullptr;
    next = nullptr;
    while (!pending.empty()) {
        SQCfgNode *n = pending.back();
        pending.pop_back();
        if (n->firstChild)
            pending.push_back(n->firstChild);
        if (n->next)
            pending.push_back(n->next);
        n->firstChild = nullptr;
        n->next = nullptr;
        delete n;
    }
}

SQCfg::SQCfg() : root(new SQCfgNode(QByteArrayLiteral("root"), nullptr, nullptr))
{
}

SQCfg::~SQCfg()
{
    delete root;
    root = nullptr;
}

SQCfgNode *SQCfg::find(const char *name, SQCfgNode *parent)
{
    if (!parent)
        parent = root;
    if (!parent)
        return nullptr;
    const char *key = name ? name : "";
    for (SQCfgNode *n = parent->firstChild; n; n = n->next) {
        if (n->name == key)
            return n;
    }
    return nullptr;
}

const char *SQCfg::get(const char *name, const char *def, SQCfgNode *parent)
{
    SQCfgNode *n = find(name, parent);
    if (!n || !n->hasValue)
        return def;
    return n->value.constData();
}

SQCfgNode *SQCfg::set(const char *name, const char *value, SQCfgNode *parent)
{
    if (!parent)
        parent = root;
    if (!parent)
        return nullptr;
    SQCfgNode *n = find(name, parent);
    if (!n)
        return new SQCfgNode(QByteArray(name ? name : ""), value, parent);
    if (value) {
        n->value = QByteArray(value);
        n->hasValue = true;
    } else {
        n->value.clear();
        n->hasValue = false;
    }
    return n;
}

SQCfgNode *SQCfg::setInt(const char *name, int value, SQCfgNode *parent)
{
    return set(name, QByteArray::number(value).constData(), parent);
}

int SQCfg::read(const QString &path)
{
    // Remember the path first: a later write() without a path creates the file even when it is
    // missing now.
    this->path = path;
    if (!root)
        return 1;

    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return 1;

    SQCfgNode *cur = root;
    bool valueMode = false;
    QByteArray nameBuf;
    QByteArray valueBuf;
    char chunk[8192];

    for (;;) {
        const qint64 got = f.read(chunk, sizeof chunk);
        if (got <= 0)
            break;
        for (qint64 i = 0; i < got; ++i) {
            const char c = chunk[i];
            if (!valueMode) {
                switch (c) {
                case '\t':
                case '\n':
                case '\r':
                case ' ':
                    nameBuf.clear();
                    break;
                case '=':
                    valueBuf.clear();
                    valueMode = true;
                    break;
                case '{':
                    if (!nameBuf.isEmpty()) {
                        cur = setInt(nameBuf.constData(), 0, cur);
                        nameBuf.clear();
                    }
                    break;
                case '}':
                    if (cur->parent)
                        cur = cur->parent;
                    nameBuf.clear();
                    break;
                default:
                    nameBuf.append(c);
                    break;
                }
            } else if (c == '\n' || c == '\r') {
                // The line ends the value. An empty value is stored as such, so that the next line
                // is read as a key of its own.
                set(nameBuf.constData(), valueBuf.constData(), cur);
                nameBuf.clear();
                valueBuf.clear();
                valueMode = false;
            } else {
                valueBuf.append(c);
            }
        }
    }
    // A name or value still being collected has no line end: it is dropped.
    f.close();
    return 0;
}

int SQCfg::write(const QString &path)
{
    const QString target = path.isEmpty() ? this->path : path;
    if (!root || target.isEmpty())
        return 1;

    // Lay the whole file out in memory first, walking the tree without recursion.
    QByteArray out;
    QByteArray indent;
    SQCfgNode *n = root->firstChild;
    while (n) {
        if (n->firstChild) {
            out += indent + n->name + "{\n";
            indent += '\t';
            n = n->firstChild;
            continue;
        }
        out += indent + n->name + '=' + n->value + '\n';
        // Close every group whose last node this was, then go on with the next node.
        while (!n->next) {
            n = n->parent;
            if (!n || n == root)
                break;
            indent.chop(1);
            out += indent + "}\n";
        }
        n = (n && n != root) ? n->next : nullptr;
    }

    // The new content goes to a temporary file that replaces the old one only once it is complete:
    // a failure on the way leaves the previous settings as they were.
    QSaveFile f(target);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Text))
        return 1;
    if (f.write(out) != out.size()) {
        f.cancelWriting();
        return 1;
    }
    return f.commit() ? 0 : 1;
}
