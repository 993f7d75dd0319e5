// The exports as real readers see them: pandoc for the RTF document, libxml2's HTML parser for the
// single page. Each check is skipped, saying why, when its reader is not installed.

#include "testenv.h"

#include "core/export/htmlexporter.h"
#include "core/export/rtfexporter.h"
#include "core/model/book.h"
#include "core/model/links.h"
#include "core/rtf/rtfwriter.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QtTest>

namespace {

// Outcome of one external reader run: ran stays false when the program is not on the PATH or did
// not finish within the wait, so a missing or hung reader never passes as a success.
struct Read
{
    bool ran = false;
    int code = -1;
    QByteArray out;
    QString err;
};

// Looks the program up on the PATH and returns an untouched Read if it is absent. Otherwise it
// waits up to 120000 ms (two minutes), keeps stdout as raw bytes for parsing, and decodes stderr
// with the local 8-bit codec so it can be used as a failure message.
Read run(const QString &program, const QStringList &args)
{
    Read r;
    const QString path = QStandardPaths::findExecutable(program);
    if (path.isEmpty())
        return r;
    QProcess p;
    p.start(path, args);
    r.ran = p.waitForFinished(120000);
    // exitCode is only meaningful after a normal exit, so a crashed reader reports -1 here and
    // fails the code == 0 check.
    r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput();
    r.err = QString::fromLocal8Bit(p.readAllStandardError());
    return r;
}

/** What pandoc saw: the text of each paragraph, the bookmarks and the link targets. */
struct PandocView
{
    QStringList paragraphs;
    QSet<QString> bookmarks;
    QStringList links;
};

// Recursive descent over pandoc's JSON tree, where each element has a tag "t" and content "c". Str
// appends its text and the three break kinds append one space. Span records its identifier
// (c[0][0]) as a bookmark, then walks its inlines (c[1]). Link records its target (c[2][0]), then
// walks its text (c[1]). Any other tag with array content is walked as a plain container, and the
// rest add nothing.
void walk(const QJsonValue &v, QString &text, PandocView &view)
{
    if (v.isArray()) {
        for (const QJsonValue &item : v.toArray())
            walk(item, text, view);
        return;
    }
    const QJsonObject o = v.toObject();
    const QString t = o.value(QStringLiteral("t")).toString();
    const QJsonValue c = o.value(QStringLiteral("c"));
    if (t == QLatin1String("Str")) {
        text += c.toString();
    } else if (t == QLatin1String("Space") || t == QLatin1String("SoftBreak") ||
               t == QLatin1String("LineBreak")) {
        text += QLatin1Char(' ');
    } else if (t == QLatin1String("Span")) {
        // An empty identifier is skipped so that spans without an id do not put "" into the
        // bookmark set.
        const QString id = c.toArray().at(0).toArray().at(0).toString();
        if (!id.isEmpty())
            view.bookmarks.insert(id);
        walk(c.toArray().at(1), text, view);
    } else if (t == QLatin1String("Link")) {
        view.links << c.toArray().at(2).toArray().at(0).toString();
        walk(c.toArray().at(1), text, view);
    } else if (c.isArray()) {
        walk(c, text, view); // Strong, Emph, Underline and the like
    }
}

// Gives one entry per top-level block. simplified() collapses the spaces added for breaks and
// trims the edges. Blocks without text become empty strings, which the contains() checks simply
// never match.
PandocView pandocView(const QByteArray &json)
{
    PandocView view;
    const QJsonArray blocks =
        QJsonDocument::fromJson(json).object().value(QStringLiteral("blocks")).toArray();
    for (const QJsonValue &b : blocks) {
        QString text;
        // For a paragraph block, "c" is directly its list of inlines, so the walk starts there.
        walk(b.toObject().value(QStringLiteral("c")), text, view);
        view.paragraphs << text.simplified();
    }
    return view;
}

/** A small book with what trips readers: accents, markup characters, a character beyond
 * Windows-1252, a link written with leading zeros, a repeated link and several lines. */
void fill(Book &book)
{
    // Builds paragraph n with italic formatting only for even numbers. Paragraphs 2 and 12 are
    // italic and 1 is not, so the "keep formatting" row carries Emph wrappers that walk has to see
    // through.
    const auto add = [&](qint32 n, const QString &titolo, const QString &testo) {
        auto p = std::make_unique<TParagrafo>();
        p->numero = n;
        p->titolo = titolo;
        p->testo = testo;
        rtf::CharFormat f;
        f.italic = n % 2 == 0;
        p->stream = rtf::plainTextToRtf(testo, f);
        Parser(testo, QLatin1Char('<'), QLatin1Char('>'), p->link, p->link_a);
        book.listaParagrafi.append(QString::number(n), std::move(p));
    };
    // Paragraph 1 links to 2 and 12, then to 2 again after a CRLF. This gives the first three
    // expected targets and, in the RTF, two separate paragraphs.
    add(1, QStringLiteral("L'inizio"),
        QStringLiteral("Città & {graffe} \\ barra: vai al <2> oppure al <12>.\r\nO torna al <2>."));
    // Paragraph 2 holds Ω, which lies outside Windows-1252, and a link written <012> that must
    // lead to 12 while still showing 012.
    add(2, QString(), QStringLiteral("Ω è l'ultima lettera; vai al <012> o al <1>."));
    add(12, QStringLiteral("Fine"), QStringLiteral("Hai vinto \"davvero\"."));
}

// The ExportBook points at the book's paragraph list, so the book must outlive it. The title and
// author carry < and &, which tests escaping in both exports.
ExportBook input(const Book &book, const QString &filename)
{
    ExportBook e;
    e.lista = &book.listaParagrafi;
    e.titolo = QStringLiteral("Storia <prova>");
    e.versione = QStringLiteral("1.0");
    e.autore = QStringLiteral("Anna & Bea");
    e.filename = filename;
    return e;
}

} // namespace

class TstExportReaders : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void pandocReadsTheRtf_data();
    void pandocReadsTheRtf();
    void htmlParserFindsEveryAnchor();
};

// Each row runs the pandoc check once, with mantenereFormat off and then on.
void TstExportReaders::pandocReadsTheRtf_data()
{
    QTest::addColumn<bool>("keepFormatting");
    QTest::newRow("plain") << false;
    QTest::newRow("keep formatting") << true;
}

void TstExportReaders::pandocReadsTheRtf()
{
    QFETCH(bool, keepFormatting);
    if (QStandardPaths::findExecutable(QStringLiteral("pandoc")).isEmpty())
        QSKIP("pandoc is not installed (scripts/install-deps.sh installs it)");
    Book book;
    fill(book);
    // Each row writes its own file, so the two runs never read each other's output.
    const QString path = TestEnv::current().makeDir(QStringLiteral("pandoc")) +
                         (keepFormatting ? "/keep.rfx.rtf" : "/plain.rfx.rtf");
    RtfExportOptions options;
    options.titoli = true;
    options.mantenereFormat = keepFormatting;
    QVERIFY(RtfExporter::EsportaRTF(input(book, path), path, options).ok);

    const Read r =
        run(QStringLiteral("pandoc"), {QStringLiteral("-f"), QStringLiteral("rtf"),
                                       QStringLiteral("-t"), QStringLiteral("json"), path});
    QVERIFY2(r.ran && r.code == 0, qPrintable(r.err));
    const PandocView view = pandocView(r.out);

    // In the expected text the angle brackets vanish and only the number remains. Paragraph 1
    // appears as two entries because its CRLF becomes a paragraph break.
    for (const QString &expected :
         {QStringLiteral("Storia <prova>"), QStringLiteral("Anna & Bea"),
          QStringLiteral("L'inizio"),
          QStringLiteral("Città & {graffe} \\ barra: vai al 2 oppure al 12."),
          QStringLiteral("O torna al 2."),
          // Written "<012>", the link keeps its text and leads to 12.
          QStringLiteral("Ω è l'ultima lettera; vai al 012 o al 1."),
          QStringLiteral("Hai vinto \"davvero\"."), QStringLiteral("Fine")})
        QVERIFY2(view.paragraphs.contains(expected),
                 qPrintable(expected + QStringLiteral(" not in ") +
                            view.paragraphs.join(QLatin1Char('|'))));
    // Bookmarks are "p" plus the number. Links come in document order: from 1 to 2, 12 and 2, then
    // from 2 to 12 and 1.
    QCOMPARE(view.bookmarks, (QSet<QString>{"p1", "p2", "p12"}));
    QCOMPARE(view.links, (QStringList{"#p2", "#p12", "#p2", "#p12", "#p1"}));
    // Dropping the leading '#' must give an existing bookmark, so no link dangles.
    for (const QString &link : view.links)
        QVERIFY(view.bookmarks.contains(link.mid(1)));
}

void TstExportReaders::htmlParserFindsEveryAnchor()
{
    if (QStandardPaths::findExecutable(QStringLiteral("xmllint")).isEmpty())
        QSKIP("xmllint is not installed (scripts/install-deps.sh installs libxml2-utils)");
    Book book;
    fill(book);
    const QString path = TestEnv::current().makeDir(QStringLiteral("html")) + "/b.rfx.html";
    QVERIFY(HtmlExporter::EsportaHTML(input(book, path), path).ok);

    // xmllint prints each matched attribute as name="value", and the regex collects the values in
    // document order. If xmllint fails, the list is empty and the comparisons below fail.
    const auto values = [&](const QString &xpath) {
        const Read r = run(QStringLiteral("xmllint"),
                           {QStringLiteral("--html"), QStringLiteral("--xpath"), xpath, path});
        QStringList out;
        const QRegularExpression attribute(QStringLiteral("=\"([^\"]*)\""));
        for (auto m = attribute.globalMatch(QString::fromUtf8(r.out)); m.hasNext();)
            out << m.next().captured(1);
        return out;
    };
    const QStringList names = values(QStringLiteral("//a[@class='linkparagrafo']/@name"));
    // HTML anchors use the bare number, unlike the "p" prefix of the RTF bookmarks.
    QCOMPARE(names, (QStringList{"1", "2", "12"}));
    const QStringList hrefs = values(QStringLiteral("//div[@class='paragrafo']//a/@href"));
    QCOMPARE(hrefs, (QStringList{"#2", "#12", "#2", "#12", "#1"}));
    for (const QString &href : hrefs)
        QVERIFY2(names.contains(href.mid(1)), qPrintable(href));

    // string() of the second paragraph div flattens its links into plain text, so the link written
    // <012> must read 012.
    const Read text = run(QStringLiteral("xmllint"),
                          {QStringLiteral("--html"), QStringLiteral("--xpath"),
                           QStringLiteral("string(//div[@class='paragrafo'][2])"), path});
    // Only the run itself is checked here. An empty output is caught by the comparison that
    // follows.
    QVERIFY(text.ran);
    QCOMPARE(QString::fromUtf8(text.out).trimmed(),
             QStringLiteral("Ω è l'ultima lettera; vai al 012 o al 1."));
}

RAMIFEX_TEST_MAIN(TstExportReaders)
#include "tst_exportreaders.moc"
