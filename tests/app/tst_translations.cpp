#include <QtTest>

#include <QXmlStreamReader>

// The shipped translations against the code: lupdate scans the library's sources, and every text it
// finds must be translated in each .ts file and in the .qm built next to the program; a .ts entry whose
// text the code no longer has is stale. A text added to the code without a translation fails here.

namespace {

// One translatable text: its context, source text and disambiguation comment.
struct Key
{
    QString context;
    QString source;
    QString comment;
    bool numerus = false;

    QString name() const
    {
        QString n = context + QStringLiteral(": \"") + source + QLatin1Char('"');
        if (!comment.isEmpty())
            n += QStringLiteral(" (") + comment + QLatin1Char(')');
        return n;
    }
    bool operator<(const Key &o) const
    {
        return std::tie(context, source, comment) < std::tie(o.context, o.source, o.comment);
    }
};

struct Entry
{
    QString translation;
    QString type; // "", "unfinished", "vanished" or "obsolete"
};

using TsFile = QMap<Key, Entry>;

// Reads a .ts file; `error` is set when it cannot be read or parsed.
TsFile readTs(const QString &path, QString *error)
{
    TsFile out;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot open ") + path;
        return out;
    }
    QXmlStreamReader xml(&f);
    QString context;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (xml.name() == QStringLiteral("name")) {
            context = xml.readElementText();
        } else if (xml.name() == QStringLiteral("message")) {
            Key key;
            key.context = context;
            key.numerus = xml.attributes().value(QLatin1String("numerus")) == QStringLiteral("yes");
            Entry entry;
            while (!(xml.isEndElement() && xml.name() == QStringLiteral("message")) && !xml.atEnd()) {
                xml.readNext();
                if (!xml.isStartElement())
                    continue;
                if (xml.name() == QStringLiteral("source")) {
                    key.source = xml.readElementText();
                } else if (xml.name() == QStringLiteral("comment")) {
                    key.comment = xml.readElementText();
                } else if (xml.name() == QStringLiteral("translation")) {
                    entry.type = xml.attributes().value(QLatin1String("type")).toString();
                    // A plural entry holds its forms in <numerusform>; any text inside counts.
                    entry.translation = xml.readElementText(QXmlStreamReader::IncludeChildElements);
                }
            }
            out.insert(key, entry);
        }
    }
    if (xml.hasError())
        *error = path + QStringLiteral(": ") + xml.errorString();
    return out;
}

const QStringList languages{QStringLiteral("deutsch"), QStringLiteral("francais")};

// Texts whose right translation is the English word itself, per language.
const QMap<QString, QList<Key>> sameAsSource{
    {QStringLiteral("deutsch"),
     {{"Main", "Format", {}},
      {"Main", "Start", {}},
      {"Main", "Version", {}},
      {"LvW", "Status", {}},
      {"BatchDialog", "Format", {}},
      {"JournalSession", "Journal", {}}}},
    {QStringLiteral("francais"),
     {{"Main", "Format", {}},
      {"Main", "Version", {}},
      {"BatchDialog", "Date", {}},
      {"BatchDialog", "Format", {}},
      {"JournalSession", "Journal", {}},
      {"JournalSession", "journal %1", {}}}},
};

} // namespace

class TstTranslations : public QObject
{
    Q_OBJECT

    QTemporaryDir tmp;
    TsFile code; // what lupdate finds in the sources

    static QString sourceDir() { return QStringLiteral(KESTO_SOURCE_DIR); }
    static QString tsPath(const QString &lang)
    {
        return sourceDir() + QStringLiteral("/translations/") + lang + QStringLiteral(".ts");
    }
    static QString qmPath(const QString &lang)
    {
        return QStringLiteral(KESTO_PROGRAM_DIR) + u'/' + lang + QStringLiteral(".qm");
    }

private slots:
    void initTestCase()
    {
        QVERIFY(tmp.isValid());
        const QString scan = tmp.filePath(QStringLiteral("scan.ts"));
        QProcess lupdate;
        lupdate.setWorkingDirectory(sourceDir());
        lupdate.setProcessChannelMode(QProcess::MergedChannels);
        lupdate.start(QStringLiteral(KESTO_LUPDATE),
                      {QStringLiteral("-silent"), QStringLiteral("-locations"), QStringLiteral("none"),
                       QStringLiteral("-I"), sourceDir(), QStringLiteral("-extensions"),
                       QStringLiteral("cpp,h"), QStringLiteral("app"), QStringLiteral("images"),
                       QStringLiteral("journal"), QStringLiteral("orders"), QStringLiteral("reader"),
                       QStringLiteral("worker"), QStringLiteral("writer"), QStringLiteral("widgets"),
                       QStringLiteral("-ts"), scan});
        QVERIFY2(lupdate.waitForFinished(120000), "lupdate did not finish");
        QVERIFY2(lupdate.exitStatus() == QProcess::NormalExit && lupdate.exitCode() == 0,
                 lupdate.readAll().constData());
        QString error;
        code = readTs(scan, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        // The scan must see the texts of every translating class, or the comparisons prove nothing.
        QSet<QString> contexts;
        for (auto it = code.cbegin(); it != code.cend(); ++it)
            contexts.insert(it.key().context);
        for (const char *c : {"Main", "SQMain", "LvW", "SQCmb", "SQCmbLog"})
            QVERIFY2(contexts.contains(QLatin1String(c)), c);
    }

    void tsMatchesCode_data()
    {
        QTest::addColumn<QString>("lang");
        for (const QString &lang : languages)
            QTest::newRow(qPrintable(lang)) << lang;
    }

    // Every text of the code has a finished, non-empty translation in the .ts, and the .ts holds no
    // text that the code no longer has.
    void tsMatchesCode()
    {
        QFETCH(QString, lang);
        QString error;
        const TsFile ts = readTs(tsPath(lang), &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));

        QStringList missing, unfinished, stale;
        for (auto it = code.cbegin(); it != code.cend(); ++it) {
            const auto found = ts.constFind(it.key());
            if (found == ts.cend() || found->type == QLatin1String("vanished")
                || found->type == QLatin1String("obsolete"))
                missing << it.key().name();
            else if (!found->type.isEmpty() || found->translation.isEmpty())
                unfinished << it.key().name();
        }
        for (auto it = ts.cbegin(); it != ts.cend(); ++it)
            if (!code.contains(it.key()))
                stale << it.key().name();
        QVERIFY2(missing.isEmpty(), qPrintable(QStringLiteral("not in ") + lang + QStringLiteral(".ts: ")
                                               + missing.join(QStringLiteral("; "))));
        QVERIFY2(unfinished.isEmpty(),
                 qPrintable(QStringLiteral("unfinished in ") + lang + QStringLiteral(".ts: ")
                            + unfinished.join(QStringLiteral("; "))));
        QVERIFY2(stale.isEmpty(),
                 qPrintable(QStringLiteral("no longer in the code: ") + stale.join(QStringLiteral("; "))));
    }

    void qmTranslates_data() { tsMatchesCode_data(); }

    // The built .qm translates every text of the code, and into something other than the English
    // source unless the word is the same in that language.
    void qmTranslates()
    {
        QFETCH(QString, lang);
        QTranslator qm;
        QVERIFY2(qm.load(qmPath(lang)), qPrintable(QStringLiteral("cannot load ") + qmPath(lang)));

        const QList<Key> same = sameAsSource.value(lang);
        QStringList empty, untranslated;
        for (auto it = code.cbegin(); it != code.cend(); ++it) {
            const Key &k = it.key();
            const QByteArray ctx = k.context.toUtf8(), src = k.source.toUtf8(), cmt = k.comment.toUtf8();
            const QString t = qm.translate(ctx.constData(), src.constData(),
                                           cmt.isEmpty() ? nullptr : cmt.constData(), k.numerus ? 2 : -1);
            const bool mayEqual = std::any_of(same.cbegin(), same.cend(), [&](const Key &s) {
                return s.context == k.context && s.source == k.source;
            });
            if (t.isEmpty())
                empty << k.name();
            else if (t == k.source && !mayEqual)
                untranslated << k.name();
        }
        QVERIFY2(empty.isEmpty(), qPrintable(QStringLiteral("no translation in ") + lang
                                             + QStringLiteral(".qm: ") + empty.join(QStringLiteral("; "))));
        QVERIFY2(untranslated.isEmpty(),
                 qPrintable(QStringLiteral("left in English in ") + lang + QStringLiteral(".qm: ")
                            + untranslated.join(QStringLiteral("; "))));
    }
};

QTEST_GUILESS_MAIN(TstTranslations)
#include "tst_translations.moc"
