#include "journal/journallocation.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QUrl>
#include <QUrlQuery>

#include <algorithm>
#include <iterator>
#include <limits>

namespace {

// A host that the display form can name in the URL's authority as it stands: a name or an IPv4
// address, or an IPv6 address (written in brackets). Any other host goes into the query.
bool plainHost(const QString &host)
{
    static const QRegularExpression name(QStringLiteral("^[A-Za-z0-9._-]+$"));
    static const QRegularExpression ipv6(QStringLiteral("^[0-9A-Fa-f.]*:[0-9A-Fa-f:.]*$"));
    return name.match(host).hasMatch() || ipv6.match(host).hasMatch();
}

// A value in the display form's query: what would end or split it ('&', '#'), a '%' and blanks at its
// ends (the location text is trimmed when read) percent-encoded, the rest as it stands.
QString queryValue(const QString &value)
{
    QString out;
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        const bool atEnd = i == 0 || i == value.size() - 1;
        if (c == u'&' || c == u'#' || c == u'%' || (atEnd && c.isSpace()))
            out += QString::fromLatin1(QUrl::toPercentEncoding(QString(c)));
        else
            out += c;
    }
    return out;
}

// The client options a location may carry, in the order of options() and the display form, with
// their defaults (null: none). Every default lives here.
enum class Value {
    SslMode,  // one of libpq's modes
    Text,     // a plain text
    Switch,   // 0 or 1
    Count,    // a whole number from 0
    Positive, // a whole number from 1
};
struct KnownOption
{
    const char *key;
    Value value;
    const char *defaultValue;
};
constexpr KnownOption knownOptions[] = {
    {"sslmode", Value::SslMode, nullptr},        {"connect_timeout", Value::Positive, "5"},
    {"keepalives", Value::Switch, "1"},          {"keepalives_idle", Value::Count, "10"},
    {"keepalives_interval", Value::Count, "5"},  {"keepalives_count", Value::Count, "3"},
    {"tcp_user_timeout", Value::Count, "15000"}, {"statement_timeout", Value::Positive, "5000"},
    {"application_name", Value::Text, nullptr},
};
const char statementTimeoutKey[] = "statement_timeout";

const KnownOption *knownOption(const QString &key)
{
    for (const KnownOption &o : knownOptions) {
        if (key == QLatin1String(o.key))
            return &o;
    }
    return nullptr;
}

// The value as the location keeps it (numbers without leading zeros); null when it is not one the
// option takes.
QString optionValue(const KnownOption &option, const QString &value)
{
    switch (option.value) {
    case Value::SslMode:
        for (const char *mode : {"disable", "allow", "prefer", "require", "verify-ca", "verify-full"}) {
            if (value == QLatin1String(mode))
                return value;
        }
        return QString();
    case Value::Text: {
        // The client library reads "key=value" pairs separated by blanks; keep values plain.
        static const QRegularExpression unsafe(QStringLiteral("[\\s'\\\\;]"));
        return value.isEmpty() || value.contains(unsafe) ? QString() : value;
    }
    case Value::Switch:
        return value == QLatin1String("0") || value == QLatin1String("1") ? value : QString();
    case Value::Count:
    case Value::Positive: {
        // Plain decimal digits only: toLongLong would take a sign and blanks around them.
        static const QRegularExpression digits(QStringLiteral("^[0-9]{1,10}$"));
        if (!digits.match(value).hasMatch())
            return QString();
        const qint64 n = value.toLongLong();
        if (n > std::numeric_limits<int>::max() || (option.value == Value::Positive && n < 1))
            return QString();
        return QString::number(n);
    }
    }
    return QString();
}

QString loginName()
{
    QString name = qEnvironmentVariable("PGUSER");
    if (name.isEmpty())
        name = qEnvironmentVariable("USER");
    if (name.isEmpty())
        name = qEnvironmentVariable("USERNAME");
    return name;
}

// The file's absolute, clean path. A name beginning with ':' is a resource to QFileInfo (":/.." became
// "."); the journal is a file on disk, so it is taken as a name in the current folder.
QString absoluteFile(const QString &name)
{
    return QDir::cleanPath(
        QFileInfo(name.startsWith(u':') ? QStringLiteral("./") + name : name).absoluteFilePath());
}

} // namespace

QString JournalLocation::defaultPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)
           + QStringLiteral("/journal.sqlite");
}

QString JournalLocation::masked(const QString &text)
{
    // The parts to hide, as [from, to) in the text; they may overlap.
    QList<QPair<qsizetype, qsizetype>> hidden;
    // The user part of a URL of any scheme: what follows its first ':' up to the text's last '@' (a
    // password may hold '/', '?' or '@' where it should have been percent-encoded).
    static const QRegularExpression userPassword(
        QStringLiteral("^(\\s*[A-Za-z][A-Za-z0-9+.-]*://[^:/@]*:)(.*)@"),
        QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch m = userPassword.match(text);
    if (m.hasMatch())
        hidden.append({m.capturedStart(2), m.capturedEnd(2)});
    // Items named password after any '?' or '&', however their name is written ("pass%77ord",
    // "Password"): their values up to the next '&' ('?' and '#' may stand in a value as typed).
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) != u'?' && text.at(i) != u'&')
            continue;
        qsizetype eq = i + 1;
        while (eq < text.size() && text.at(eq) != u'=' && text.at(eq) != u'?' && text.at(eq) != u'&')
            ++eq;
        if (eq == text.size() || text.at(eq) != u'=')
            continue;
        const QString key = QUrl::fromPercentEncoding(text.mid(i + 1, eq - i - 1).toUtf8()).trimmed();
        if (key.compare(QLatin1String("password"), Qt::CaseInsensitive) != 0)
            continue;
        const qsizetype end = text.indexOf(u'&', eq + 1);
        hidden.append({eq + 1, end < 0 ? text.size() : end});
    }
    std::sort(hidden.begin(), hidden.end());
    QString out;
    qsizetype shown = 0; // the text before this is done with
    for (const auto &[from, to] : std::as_const(hidden)) {
        if (to <= shown)
            continue;
        if (from >= shown) {
            out += text.mid(shown, from - shown) + QStringLiteral("***");
        }
        shown = to;
    }
    return out + text.mid(shown);
}

// A refusal of parse(): the text is kept in the error, the location is invalid.
JournalLocation JournalLocation::refused(QString &error, const QString &why)
{
    error = why;
    return JournalLocation();
}

QString JournalLocation::passwordRefusal()
{
    return tr("a password does not belong in the journal location; use PGPASSWORD or ~/.pgpass");
}

QString JournalLocation::nulRefusal()
{
    return tr("the journal location holds a NUL character");
}

QString JournalLocation::resolved(const QString &input, const QString &base)
{
    const QString text = input.trimmed();
    if (text.isEmpty() || text.contains(QStringLiteral("://"))
        || text.startsWith(QStringLiteral("file:"), Qt::CaseInsensitive))
        return input;
    if (text.startsWith(QStringLiteral("~/")))
        return QDir::homePath() + text.mid(1);
    // A name beginning with ':' would count as an absolute resource path; on disk it is a relative one.
    if (base.isEmpty() || (!text.startsWith(u':') && QDir::isAbsolutePath(text)))
        return input;
    return base + u'/' + text;
}

JournalLocation JournalLocation::parse(const QString &input, QString *error)
{
    QString dummy;
    QString &err = error ? *error : dummy;
    err.clear();
    const QString text = input.trimmed();
    // No file name and no part of a URL holds one; QFileInfo would not even make such a path absolute.
    if (text.contains(QChar(0)))
        return refused(err, nulRefusal());
    JournalLocation loc;
    loc.m_kind = Sqlite;
    if (text.isEmpty()) {
        loc.m_path = QDir::cleanPath(defaultPath());
        return loc;
    }
    const QString lower = text.toLower();
    if (lower.startsWith(QStringLiteral("file:")))
        return fileUrl(text, err);
    if (lower.startsWith(QStringLiteral("postgresql://")) || lower.startsWith(QStringLiteral("postgres://")))
        return server(text, err);
    if (lower.contains(QStringLiteral("://")))
        return refused(err, tr("unknown kind of journal location: %1").arg(masked(text)));
    loc.m_path = absoluteFile(text);
    return loc;
}

JournalLocation JournalLocation::fileUrl(const QString &text, QString &err)
{
    const QUrl url(text);
    if (!url.isValid() || !url.isLocalFile() || url.toLocalFile().isEmpty())
        return refused(err, tr("not a file URL: %1").arg(masked(text)));
    // The URL's password would be dropped here, and kept in the settings with the text.
    if (!url.password().isEmpty() || url.userInfo().contains(u':'))
        return refused(err, passwordRefusal());
    // "%00" decodes to a NUL.
    if (url.toLocalFile().contains(QChar(0)))
        return refused(err, nulRefusal());
    JournalLocation loc;
    loc.m_kind = Sqlite;
    loc.m_path = absoluteFile(url.toLocalFile());
    return loc;
}

// Splits "host", "host:port" or "[IPv6]:port"; false for a bracket left open or followed by other than
// ":port".
bool JournalLocation::splitAddress(const QString &hostPort, QString *host, QString *portText)
{
    if (!hostPort.startsWith(u'[')) {
        const qsizetype colon = hostPort.lastIndexOf(u':');
        *host = QUrl::fromPercentEncoding((colon >= 0 ? hostPort.left(colon) : hostPort).toUtf8());
        if (colon >= 0)
            *portText = hostPort.mid(colon + 1);
        return true;
    }
    const qsizetype close = hostPort.indexOf(u']');
    if (close < 0)
        return false;
    *host = hostPort.mid(1, close - 1);
    if (hostPort.size() > close + 1) {
        if (hostPort[close + 1] != u':')
            return false;
        *portText = hostPort.mid(close + 2);
    }
    return true;
}

JournalLocation JournalLocation::server(const QString &text, QString &err)
{
    // What the refusals show of the text.
    const QString shown = masked(text);
    // QUrl does not take an empty host with a user ("user@/db"), nor a percent-encoded slash as a host;
    // split the authority off by hand and let QUrl decode the rest.
    const qsizetype schemeEnd = text.indexOf(QStringLiteral("://")) + 3;
    const qsizetype pathStart = text.indexOf(u'/', schemeEnd);
    const qsizetype queryStart = text.indexOf(u'?', schemeEnd);
    if (pathStart < 0 || (queryStart >= 0 && queryStart < pathStart))
        return refused(err, tr("the URL names no database: %1").arg(shown));
    const QString authority = text.mid(schemeEnd, pathStart - schemeEnd);
    const qsizetype at = authority.lastIndexOf(u'@');
    const QString userInfo = at >= 0 ? authority.left(at) : QString();
    if (userInfo.contains(u':'))
        return refused(err, passwordRefusal());
    JournalLocation loc;
    loc.m_user = QUrl::fromPercentEncoding(userInfo.toUtf8());
    QString portText;
    if (!splitAddress(at >= 0 ? authority.mid(at + 1) : authority, &loc.m_host, &portText))
        return refused(err, tr("bad server address in %1").arg(shown));

    const QUrl tail(QStringLiteral("x://h") + text.mid(pathStart)); // "/dbname?query"
    if (!tail.isValid())
        return refused(err, tr("bad URL: %1").arg(shown));
    loc.m_database = tail.path(QUrl::FullyDecoded).mid(1);
    if (loc.m_database.isEmpty() || loc.m_database.contains(u'/'))
        return refused(err, tr("the URL names no database: %1").arg(shown));
    // The options given, by their place in the list of known ones; the last one of a key counts.
    QString given[std::size(knownOptions)];
    if (!loc.readQuery(QUrlQuery(tail), shown, &portText, given, err))
        return JournalLocation();
    if (!portText.isEmpty()) {
        bool ok = false;
        const int port = portText.toInt(&ok);
        if (!ok || port < 1 || port > 65535)
            return refused(err, tr("bad port in %1").arg(shown));
        loc.m_port = port;
    }
    // A NUL decoded from "%00" would cut the part short in the client library (and in the display
    // form): another server, socket folder or database than the one named.
    bool nul =
        loc.m_user.contains(QChar(0)) || loc.m_host.contains(QChar(0)) || loc.m_database.contains(QChar(0));
    for (const QString &value : given)
        nul = nul || value.contains(QChar(0));
    if (nul)
        return refused(err, nulRefusal());
    for (std::size_t i = 0; i < std::size(knownOptions); ++i) {
        const QString value = given[i].isNull() && knownOptions[i].defaultValue
                                  ? QLatin1String(knownOptions[i].defaultValue)
                                  : given[i];
        if (!value.isNull())
            loc.m_options.append({QLatin1String(knownOptions[i].key), value});
    }
    if (loc.m_user.isEmpty())
        loc.m_user = loginName();
    loc.m_kind = Postgres;
    return loc;
}

// The URL's query: host, port and user override the authority's; a known option's value lands in
// given[] at the option's place. False, with the refusal in err, for a password, an unknown option or a
// bad value.
bool JournalLocation::readQuery(const QUrlQuery &query, const QString &shown, QString *portText,
                                QString given[], QString &err)
{
    for (const auto &item : query.queryItems(QUrl::FullyDecoded)) {
        const QString key = item.first;
        if (key == QStringLiteral("host")) {
            m_host = item.second;
        } else if (key == QStringLiteral("port")) {
            *portText = item.second;
        } else if (key == QStringLiteral("user")) {
            m_user = item.second;
        } else if (key == QStringLiteral("password")) {
            err = passwordRefusal();
            return false;
        } else if (const KnownOption *option = knownOption(key)) {
            const QString value = optionValue(*option, item.second);
            if (value.isNull()) {
                err = tr("bad value for %1 in %2").arg(key, shown);
                return false;
            }
            given[option - knownOptions] = value;
        } else {
            err = tr("unknown option %1 in %2").arg(key, shown);
            return false;
        }
    }
    return true;
}

QString JournalLocation::display() const
{
    switch (m_kind) {
    case None:
        return QString();
    case Sqlite:
        return m_path;
    case Postgres:
        break;
    }
    QString out = QStringLiteral("postgresql://") + QString::fromUtf8(QUrl::toPercentEncoding(m_user)) + u'@';
    // A socket folder, or a host that the authority cannot hold as it stands, goes into the query (with
    // the port, unless it is the default); so does the port when no host is named.
    const bool inAuthority = plainHost(m_host);
    if (inAuthority)
        out += (m_host.contains(u':') ? u'[' + m_host + u']' : m_host) + u':' + QString::number(m_port);
    out += u'/' + QString::fromUtf8(QUrl::toPercentEncoding(m_database));
    QStringList query;
    if (!inAuthority && !m_host.isEmpty())
        query << QStringLiteral("host=") + queryValue(m_host);
    if (!inAuthority && m_port != 5432)
        query << QStringLiteral("port=") + QString::number(m_port);
    for (const auto &opt : m_options) {
        const KnownOption *known = knownOption(opt.first);
        if (!known || !known->defaultValue || opt.second != QLatin1String(known->defaultValue))
            query << opt.first + u'=' + queryValue(opt.second);
    }
    if (!query.isEmpty())
        out += u'?' + query.join(u'&');
    return out;
}

QList<QPair<QString, QString>> JournalLocation::clientOptions() const
{
    QList<QPair<QString, QString>> out = m_options;
    out.removeIf(
        [](const QPair<QString, QString> &o) { return o.first == QLatin1String(statementTimeoutKey); });
    return out;
}

int JournalLocation::statementTimeout() const
{
    for (const auto &opt : m_options) {
        if (opt.first == QLatin1String(statementTimeoutKey))
            return opt.second.toInt();
    }
    return 0;
}
