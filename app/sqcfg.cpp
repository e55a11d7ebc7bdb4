#include "app/sqcfg.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <vector>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <cstring>
#include <unistd.h>
#endif

SQCfg cfg;

namespace {
// A level gets its name index once it holds more nodes than this; below, a walk of the list is as fast.
constexpr qsizetype kIndexFrom = 16;
// Written indentation stops growing at this many tabs. The reader skips leading tabs, so deeper groups
// mean the same; without the cap a deep tree would write a file quadratic in its depth.
constexpr int kMaxIndent = 9;
} // namespace

SQCfgNode::SQCfgNode(const QByteArray &name, const char *value, SQCfgNode *parent)
    : name(name), parent(parent)
{
    if (value) {
        this->value = QByteArray(value);
        hasValue = true;
    }
    // Append at the end of the parent's children: a level keeps its first-creation order.
    if (!parent)
        return;
    prev = parent->lastChild;
    if (prev)
        prev->next = this;
    else
        parent->firstChild = this;
    parent->lastChild = this;
    ++parent->childCount;
    if (parent->index) {
        SQCfgNode *&slot = (*parent->index)[this->name];
        if (!slot)
            slot = this;
    } else if (parent->childCount > kIndexFrom) {
        parent->index = std::make_unique<QHash<QByteArray, SQCfgNode *>>();
        for (SQCfgNode *n = parent->firstChild; n; n = n->next) {
            SQCfgNode *&slot = (*parent->index)[n->name];
            if (!slot)
                slot = n;
        }
    }
}

SQCfgNode *SQCfgNode::child(const QByteArray &name) const
{
    if (index)
        return index->value(name, nullptr);
    for (SQCfgNode *n = firstChild; n; n = n->next) {
        if (n->name == name)
            return n;
    }
    return nullptr;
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
    // Looking up needs no copy of the name.
    const char *key = name ? name : "";
    return find(QByteArray::fromRawData(key, qstrlen(key)), parent);
}

SQCfgNode *SQCfg::find(const QByteArray &name, SQCfgNode *parent)
{
    if (!parent)
        parent = root;
    return parent ? parent->child(name) : nullptr;
}

QByteArray *SQCfg::runOnly(const QByteArray &name, const SQCfgNode *parent)
{
    if (m_runOnly.isEmpty() || (parent && parent != root))
        return nullptr;
    const auto it = m_runOnly.find(name);
    return it == m_runOnly.end() ? nullptr : &it.value();
}

void SQCfg::setRunOnly(const QByteArray &name, const QByteArray &value)
{
    m_runOnly.insert(name, value);
}

const char *SQCfg::get(const char *name, const char *def, SQCfgNode *parent)
{
    if (!m_runOnly.isEmpty()) {
        const char *key = name ? name : "";
        if (const QByteArray *v = runOnly(QByteArray::fromRawData(key, qstrlen(key)), parent))
            return v->constData();
    }
    SQCfgNode *n = find(name, parent);
    if (!n || !n->hasValue)
        return def;
    return n->value.constData();
}

SQCfgNode *SQCfg::set(const char *name, const char *value, SQCfgNode *parent)
{
    const QByteArray key(name ? name : "");
    const QByteArray v(value);
    if (QByteArray *runValue = runOnly(key, parent)) {
        *runValue = v;
        return find(key, parent);
    }
    return store(key, value ? &v : nullptr, parent);
}

SQCfgNode *SQCfg::set(const QByteArray &name, const QByteArray &value, SQCfgNode *parent)
{
    if (QByteArray *runValue = runOnly(name, parent)) {
        *runValue = value;
        return find(name, parent);
    }
    return store(name, &value, parent);
}

SQCfgNode *SQCfg::store(const QByteArray &name, const QByteArray *value, SQCfgNode *parent)
{
    if (!parent)
        parent = root;
    if (!parent)
        return nullptr;
    SQCfgNode *n = parent->child(name);
    if (!n)
        n = new SQCfgNode(name, nullptr, parent);
    if (value) {
        n->value = *value;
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

// Reads settings text into a tree. The state carries over from one piece of input to the next, so
// where the input is cut changes nothing. The text is taken in runs between the bytes that matter,
// and nothing recurses: long lines and deep nesting cost time and memory in proportion to their size.
class CfgReader
{
public:
    explicit CfgReader(SQCfg &cfg) : cfg(cfg), cur(cfg.root) {}

    void feed(const char *p, qsizetype size)
    {
        const char *const end = p + size;
        while (p < end) {
            if (valueMode) {
                const char *q = p;
                while (q < end && *q != '\n' && *q != '\r')
                    ++q;
                valueBuf.append(p, q - p);
                if (q == end)
                    return;
                // The line ends the value. An empty value is stored as such, so that the next line
                // is read as a key of its own.
                valueBuf.squeeze();
                cfg.store(nameBuf, &valueBuf, cur);
                nameBuf.clear();
                valueBuf.clear();
                valueMode = false;
                p = q + 1;
                continue;
            }
            switch (*p) {
            case '\t':
            case '\n':
            case '\r':
            case ' ':
                dropName();
                break;
            case '=':
                valueBuf.clear();
                valueMode = true;
                break;
            case '{':
                if (!nameBuf.isEmpty()) {
                    // A group holds "0"; the one shared text saves an allocation per group.
                    static const QByteArray zero = QByteArrayLiteral("0");
                    nameBuf.squeeze();
                    cur = cfg.store(nameBuf, &zero, cur);
                    nameBuf.clear();
                } else {
                    ++dropped;
                }
                break;
            case '}':
                if (cur->parent)
                    cur = cur->parent;
                else
                    ++dropped;
                dropName();
                break;
            default: {
                // Every other byte belongs to the name: take the whole run at once.
                const char *q = p + 1;
                while (q < end && !isNameEnd(*q))
                    ++q;
                nameBuf.append(p, q - p);
                p = q;
                continue;
            }
            }
            ++p;
        }
    }

    // At the end of the input: a name or value still being collected has no line end and is dropped.
    void finish()
    {
        dropped += nameBuf.size() + (valueMode ? valueBuf.size() + 1 : 0);
        nameBuf.clear();
        valueBuf.clear();
        valueMode = false;
    }

    // Bytes of the input that did not make it into the tree: names without '=', a '{' without a name,
    // a '}' without a group, the unended text at the end. Blanks, tabs and line ends are layout.
    qint64 dropped = 0;

private:
    void dropName()
    {
        dropped += nameBuf.size();
        nameBuf.clear();
    }

    static bool isNameEnd(char c)
    {
        return c == '\t' || c == '\n' || c == '\r' || c == ' ' || c == '=' || c == '{' || c == '}';
    }

    SQCfg &cfg;
    SQCfgNode *cur;
    bool valueMode = false;
    QByteArray nameBuf;
    QByteArray valueBuf;
};

int SQCfg::parse(const QByteArray &content)
{
    if (!root)
        return 0;
    CfgReader reader(*this);
    reader.feed(content.constData(), content.size());
    // A name or value still being collected has no line end: it is dropped.
    return 0;
}

int SQCfg::read(const QString &path)
{
    // Remember the path first: a later write() without a path creates the file even when it is
    // missing now.
    this->path = path;
    m_unread = Unread();
    if (!root)
        return 1;

    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (QFileInfo::exists(path))
            m_unread = {Unread::CannotOpen, path, f.errorString(), QString(), QString()};
        return 1;
    }

    // In pieces, so that reading needs no second copy of a large file.
    CfgReader reader(*this);
    char chunk[8192];
    for (;;) {
        const qint64 got = f.read(chunk, sizeof chunk);
        if (got < 0)
            m_unread = {Unread::ReadFailed, path, f.errorString(), QString(), QString()};
        if (got <= 0)
            break;
        reader.feed(chunk, got);
    }
    reader.finish();
    f.close();
    if (m_unread.what == Unread::None && reader.dropped > 0)
        m_unread = {Unread::Dropped, path, QString::number(reader.dropped), QString(), QString()};
    return 0;
}

bool SQCfg::keepUnread()
{
    if (m_unread.what == Unread::None || !m_unread.keptAs.isEmpty())
        return true;
    const QString base = m_unread.path + QStringLiteral(".unreadable-")
                         + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString copy = base;
    for (int n = 2; QFileInfo::exists(copy) || QFileInfo(copy).isSymLink(); ++n)
        copy = base + u'-' + QString::number(n);
    QFile from(m_unread.path);
    if (from.copy(copy)) {
        m_unread.keptAs = copy;
        return true;
    }
    m_unread.keepError = from.errorString();
#ifdef Q_OS_UNIX
    // A file that cannot be read is kept as it is: a second name for it, without reading a byte.
    if (::link(QFile::encodeName(m_unread.path).constData(), QFile::encodeName(copy).constData()) == 0) {
        m_unread.keptAs = copy;
        return true;
    }
    m_unread.keepError = QString::fromLocal8Bit(std::strerror(errno));
#endif
    return false;
}

QString SQCfg::unreadNotice() const
{
    QString why;
    switch (m_unread.what) {
    case Unread::None:
        return QString();
    case Unread::CannotOpen:
        why = tr("it cannot be opened: %1").arg(m_unread.detail);
        break;
    case Unread::ReadFailed:
        why = tr("a read failed: %1").arg(m_unread.detail);
        break;
    case Unread::Dropped:
        why = tr("%1 bytes of it are no settings").arg(m_unread.detail);
        break;
    }
    if (!m_unread.keptAs.isEmpty())
        return tr("settings file %1 could not be read completely (%2); kept as %3")
            .arg(m_unread.path, why, m_unread.keptAs);
    return tr("settings file %1 could not be read completely (%2) and cannot be kept (%3); it is not "
              "written over")
        .arg(m_unread.path, why, m_unread.keepError);
}

QByteArray SQCfg::serialize() const
{
    // Walks the tree without recursion, so depth costs no stack.
    QByteArray out;
    if (!root)
        return out;
    static const QByteArray tabs(kMaxIndent, '\t');
    int depth = 0;
    const auto indent = [&]() { out.append(QByteArrayView(tabs).first(qMin(depth, kMaxIndent))); };
    SQCfgNode *n = root->firstChild;
    while (n) {
        indent();
        out += n->name;
        if (n->firstChild) {
            out += "{\n";
            ++depth;
            n = n->firstChild;
            continue;
        }
        out += '=';
        out += n->value;
        out += '\n';
        // Close every group whose last node this was, then go on with the next node.
        while (!n->next) {
            n = n->parent;
            if (!n || n == root)
                break;
            --depth;
            indent();
            out += "}\n";
        }
        n = (n && n != root) ? n->next : nullptr;
    }
    return out;
}

int SQCfg::write(const QString &path)
{
    const QString target = path.isEmpty() ? this->path : path;
    if (!root || target.isEmpty())
        return 1;

    // A file that was not read completely is kept before anything is written over it.
    if (m_unread.what != Unread::None
        && QFileInfo(target).absoluteFilePath() == QFileInfo(m_unread.path).absoluteFilePath()
        && !keepUnread())
        return 1;

    const QByteArray out = serialize();

    // The new content goes to a temporary file that replaces the old one only once it is complete:
    // a failure on the way leaves the previous settings as they were. Where the folder allows no new
    // file but the settings file itself may be written, it is written in place: the settings are
    // saved, without that protection.
    QSaveFile f(target);
    f.setDirectWriteFallback(true);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Text))
        return 1;
    if (f.write(out) != out.size()) {
        f.cancelWriting();
        return 1;
    }
    return f.commit() ? 0 : 1;
}
