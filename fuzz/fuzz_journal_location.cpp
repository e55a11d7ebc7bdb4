// The journal's location (journal/journallocation.h) read from any text, as the settings and --journal
// give it.
//
// Input: the text, as UTF-8 (what is not UTF-8 as Qt decodes it).
// Checks: no crash; an accepted text comes with an empty error, a refused one with an error text; what
// is accepted reads back from its display form as the same place (an SQLite file: the same path, when
// it has no blanks at its ends, which the reading trims off any text; a PostgreSQL database: the same
// host, port, user, database and client options), and that reading displays the same again (the
// display form is canonical); a URL that carries a password (in its user part, as QUrl reads it, or
// as a password query item of a PostgreSQL URL) is never accepted, no display form carries one, and
// no refusal repeats it (checked where the password is distinctive: four characters or more with a
// digit, found once in the text, as it stands and decoded); a text with a NUL character is refused.

#include "fuzz/fuzzcheck.h"
#include "journal/journallocation.h"

#include <QRegularExpression>
#include <QUrl>
#include <QUrlQuery>

namespace {

// A password as QUrl finds it in a URL: in the user part, or (for the server's client library) as a
// query item of a PostgreSQL URL.
bool carriesPassword(const QString &text)
{
    const QUrl url(text);
    if (!url.password(QUrl::FullyDecoded).isEmpty() || url.userInfo().contains(u':'))
        return true;
    if (url.scheme().toLower() == QLatin1String("file"))
        return false;
    const QUrlQuery query(url);
    for (const auto &item : query.queryItems(QUrl::FullyDecoded)) {
        if (item.first == QLatin1String("password"))
            return true;
    }
    return false;
}

// The passwords of a URL as QUrl finds them, as they stand in the text and decoded.
QStringList passwords(const QString &text)
{
    const QUrl url(text);
    QStringList out{url.password(QUrl::FullyEncoded), url.password(QUrl::FullyDecoded)};
    for (const auto &item : QUrlQuery(url).queryItems(QUrl::FullyEncoded)) {
        if (QUrl::fromPercentEncoding(item.first.toUtf8()) == QLatin1String("password"))
            out << item.second << QUrl::fromPercentEncoding(item.second.toUtf8());
    }
    return out;
}

// The texts that are read as URLs rather than as file paths.
bool isUrl(const QString &text)
{
    const QString lower = text.trimmed().toLower();
    return lower.startsWith(QLatin1String("file:")) || lower.startsWith(QLatin1String("postgres://"))
           || lower.startsWith(QLatin1String("postgresql://"));
}

void checkSamePlace(const JournalLocation &a, const JournalLocation &b)
{
    if (a.path() != b.path() || a.host() != b.host())
        std::fprintf(stderr, "path %s, then %s\nhost %s, then %s\n", qPrintable(a.path()),
                     qPrintable(b.path()), qPrintable(a.host()), qPrintable(b.host()));
    FUZZ_CHECK(a.kind() == b.kind());
    FUZZ_CHECK(a.path() == b.path());
    FUZZ_CHECK(a.host() == b.host());
    FUZZ_CHECK(a.port() == b.port());
    FUZZ_CHECK(a.user() == b.user());
    FUZZ_CHECK(a.database() == b.database());
    FUZZ_CHECK(a.options() == b.options());
}

// The location taken against a settings file's folder.
void checkResolved(const QString &text, const JournalLocation &location)
{
    static const QString base = QStringLiteral("/kesto-settings");
    const QString out = JournalLocation::resolved(text, base);
    const QString trimmed = text.trimmed();
    if (location.kind() == JournalLocation::Postgres || trimmed.isEmpty() || isUrl(text)) {
        FUZZ_CHECK(out == text);
        return;
    }
    const JournalLocation there = JournalLocation::parse(out);
    FUZZ_CHECK(there.kind() == JournalLocation::Sqlite);
    const bool relative = !trimmed.startsWith(u'/') && !trimmed.startsWith(QLatin1String("~/"))
                          && !trimmed.contains(QLatin1String(".."));
    if (relative)
        FUZZ_CHECK(there.path() == base || there.path().startsWith(base + u'/'));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    QString error;
    const JournalLocation location = JournalLocation::parse(text, &error);
    if (!location.isValid()) {
        FUZZ_CHECK(!error.isEmpty());
        const QString decoded = QUrl::fromPercentEncoding(text.toUtf8());
        for (const QString &password : passwords(text.trimmed())) {
            const bool distinctive =
                password.size() >= 4 && password.contains(QRegularExpression(QStringLiteral("[0-9]")))
                && !password.contains(u'*') && text.count(password) == 1 && decoded.count(password) <= 1;
            if (distinctive && error.contains(password))
                std::fprintf(stderr, "input: %s\nrefused: %s\n", qPrintable(text), qPrintable(error));
            FUZZ_CHECK(!distinctive || !error.contains(password));
        }
        return 0;
    }
    FUZZ_CHECK(error.isEmpty());
    FUZZ_CHECK(!text.contains(QChar(0)));
    if (isUrl(text))
        FUZZ_CHECK(!carriesPassword(text.trimmed()));
    checkResolved(text, location);

    const QString shown = location.display();
    FUZZ_CHECK(!shown.isEmpty());
    if (location.kind() == JournalLocation::Postgres)
        FUZZ_CHECK(!carriesPassword(shown));
    if (location.kind() == JournalLocation::Sqlite && shown != shown.trimmed())
        return 0;
    QString again;
    const JournalLocation reread = JournalLocation::parse(shown, &again);
    if (!reread.isValid())
        std::fprintf(stderr, "input: %s\ndisplay: %s\nrefused: %s\n", qPrintable(text), qPrintable(shown),
                     qPrintable(again));
    checkSamePlace(location, reread);
    FUZZ_CHECK(reread.display() == shown);
    return 0;
}
