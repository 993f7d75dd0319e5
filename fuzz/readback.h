// Read-back checks the fuzz targets share: a written document is read again and held against
// the book it came from. Every failed check traps, so that libFuzzer keeps the input.
#pragma once

#include "core/export/exportcommon.h"
#include "core/export/tweeexporter.h"
#include "core/import/tweeimport.h"
#include "core/model/book.h"
#include "core/model/bookfile.h"
#include "core/model/links.h"

#include <QByteArray>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QXmlStreamReader>

#include <zip.h>

#include <cstdio>

namespace readback {

/**
 * Reads a fuzzed book file as an author opens one with link errors: the first question is
 * answered yes, and with `alternate` the later ones change answer each time, so that a refusal
 * after a kept paragraph runs too. False when the book could not be read.
 */
inline bool loadBook(Book &book, const QByteArray &bytes, const LinkSymbols &symbols,
                     bool alternate)
{
    bool answer = true;
    LoadOptions options;
    options.symbols = symbols;
    options.askContinue = [&](const QString &) {
        const bool yes = answer;
        answer = !alternate || !answer;
        return yes;
    };
    return CaricaLibroDaDati(book, bytes, QStringLiteral("/fuzz/fuzz.rfx"), options).ok();
}

/** The whole book as the writers read it, as if from /fuzz/fuzz.rfx. */
inline ExportBook exportInput(const Book &book, const LinkSymbols &symbols)
{
    ExportBook input;
    input.lista = &book.listaParagrafi;
    input.titolo = book.libro_titolo;
    input.versione = book.libro_versione;
    input.autore = book.libro_autore;
    input.filename = QStringLiteral("/fuzz/fuzz.rfx");
    input.symbols = symbols;
    return input;
}

/** Names the broken check (and what it saw, when given) on stderr, then traps. */
[[noreturn]] inline void fail(const char *why, const QString &detail = QString())
{
    std::fprintf(stderr, "read-back failed: %s\n", why);
    if (!detail.isEmpty()) {
        const QByteArray text = detail.left(4000).toUtf8() + '\n';
        std::fwrite(text.constData(), 1, size_t(text.size()), stderr);
    }
    __builtin_trap();
}

/**
 * The text a paragraph reads back as from its Twee passage: every link that names a number in
 * plain decimal form, lines ending CR LF, and no blank lines at the end (a passage ends at the
 * first of the blank lines that part it from the next one).
 */
inline QString tweeText(const QString &testo, const LinkSymbols &symbols)
{
    QString out;
    exportutil::scanLinks(
        testo, symbols.in, symbols.out, [&](QStringView plain) { out += plain; },
        [&](QStringView link) {
            qint32 value = 0;
            if (ConvertiNumero(link, &value))
                out += symbols.in + QString::number(value) + symbols.out;
            else
                out += symbols.in + link.toString() + symbols.out;
        });
    QStringList lines = out.split(QStringLiteral("\r\n"));
    while (lines.size() > 1 && lines.last().trimmed().isEmpty())
        lines.removeLast();
    if (lines.size() == 1 && lines.first().trimmed().isEmpty())
        lines.first().clear();
    return lines.join(QStringLiteral("\r\n"));
}

/**
 * True when the author's own words (links aside) hold "[[" and, after it, "]]": Twee has no way
 * to write that as text, so a reader takes it for a link.
 */
inline bool hasTweeLink(const QString &testo, const LinkSymbols &symbols)
{
    QString words;
    exportutil::scanLinks(
        testo, symbols.in, symbols.out, [&](QStringView plain) { words += plain; },
        [&](QStringView) { words += QLatin1Char('#'); });
    const qsizetype open = words.indexOf(QLatin1String("[["));
    return open >= 0 && words.indexOf(QLatin1String("]]"), open + 2) >= 0;
}

/**
 * Writes `input` as a Twee story and reads it back: a book whose numbers are all different must
 * give a story, and the story the same paragraphs (numbers, titles, notes, flags, texts and
 * links) and the same header. A book with a number held twice must be refused with a reason.
 */
inline void checkTwee(const ExportBook &input)
{
    const ListaParagrafi &lista = *input.lista;
    QHash<qint32, const TParagrafo *> byNumber;
    for (int i = 0; i < lista.count(); ++i)
        byNumber.insert(lista.at(i)->numero, lista.at(i));
    const bool unique = byNumber.size() == lista.count();

    QString error;
    const QByteArray twee = TweeExporter::bytes(input, TweeOptions(), &error);
    if (!unique) {
        if (!twee.isEmpty() || error.isEmpty())
            fail("twee: a number held twice is not refused with a reason");
        return;
    }
    if (twee.isEmpty() || !error.isEmpty())
        fail("twee: not written", error);

    Book back;
    const TweeImportResult read = ImportTwee(back, twee, input.symbols);
    if (!read.ok) {
        if (lista.isEmpty())
            return; // a story needs a passage; an empty book gives none
        fail("twee: what was written does not read", read.error);
    }
    if (back.listaParagrafi.count() != lista.count())
        fail("twee: paragraph count differs", QString::fromUtf8(twee));
    if (!input.titolo.trimmed().isEmpty() && back.libro_titolo != input.titolo.trimmed())
        fail("twee: book title differs", back.libro_titolo);
    if (back.libro_autore != input.autore || back.libro_versione != input.versione)
        fail("twee: author or version differs");
    for (int i = 0; i < back.listaParagrafi.count(); ++i) {
        const TParagrafo &now = *back.listaParagrafi.at(i);
        const TParagrafo *was = byNumber.value(now.numero);
        const QString where = QStringLiteral("paragraph ") + QString::number(now.numero);
        if (!was)
            fail("twee: a paragraph came back under another number", where);
        if (now.titolo != was->titolo || now.note != was->note)
            fail("twee: title or note differs",
                 where + QStringLiteral("\n--- written: ") + was->titolo + QStringLiteral(" | ") +
                     was->note + QStringLiteral("\n--- read back: ") + now.titolo +
                     QStringLiteral(" | ") + now.note);
        if (now.fisso != was->fisso || now.morte != was->morte || now.finale != was->finale)
            fail("twee: flags differ", where);
        const QString expected = tweeText(was->testo, input.symbols);
        if (now.testo != expected && !hasTweeLink(was->testo, input.symbols))
            fail("twee: text differs", where + QStringLiteral("\n--- expected:\n") + expected +
                                           QStringLiteral("\n--- read back:\n") + now.testo);
    }
}

/** Every member of a zip archive in memory, by name; false when it cannot be read. */
inline bool unzip(const QByteArray &archive, QHash<QString, QByteArray> &members)
{
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t *source =
        zip_source_buffer_create(archive.constData(), zip_uint64_t(archive.size()), 0, &error);
    if (!source)
        return false;
    zip_t *za = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error);
    if (!za) {
        zip_source_free(source);
        zip_error_fini(&error);
        return false;
    }
    bool ok = true;
    const zip_int64_t n = zip_get_num_entries(za, 0);
    for (zip_int64_t i = 0; i < n && ok; ++i) {
        zip_stat_t st;
        zip_file_t *f = nullptr;
        ok = zip_stat_index(za, zip_uint64_t(i), 0, &st) == 0 &&
             (f = zip_fopen_index(za, zip_uint64_t(i), 0)) != nullptr;
        if (!ok)
            break;
        QByteArray data(qsizetype(st.size), Qt::Uninitialized);
        ok = zip_fread(f, data.data(), st.size) == zip_int64_t(st.size);
        zip_fclose(f);
        members.insert(QString::fromUtf8(st.name), data);
    }
    zip_close(za);
    zip_error_fini(&error);
    return ok;
}

/**
 * Reads an e-book back: the archive opens, every XML member (container, package, pages) is
 * well-formed XML, every file the package names is in the archive, and every link of a page
 * into another page finds its anchor there. `paragraphs` is how many sections the pages hold.
 */
inline void checkEpub(const QByteArray &epub, int paragraphs)
{
    QHash<QString, QByteArray> members;
    if (!unzip(epub, members) ||
        members.value(QStringLiteral("mimetype")) != QByteArrayLiteral("application/epub+zip"))
        fail("epub: the archive does not open");
    const QString dir = QStringLiteral("OEBPS/");
    QHash<QString, QSet<QString>> ids;    // page -> its anchors
    QList<QPair<QString, QString>> hrefs; // page -> target
    QStringList manifest;
    int sections = 0;
    for (auto it = members.cbegin(); it != members.cend(); ++it) {
        const QString &name = it.key();
        const bool page = name.endsWith(QLatin1String(".xhtml"));
        if (!page && !name.endsWith(QLatin1String(".opf")) && !name.endsWith(QLatin1String(".xml")))
            continue;
        QXmlStreamReader xml(it.value());
        while (!xml.atEnd()) {
            if (xml.readNext() != QXmlStreamReader::StartElement)
                continue;
            const QXmlStreamAttributes attributes = xml.attributes();
            if (attributes.hasAttribute(QLatin1String("id")))
                ids[name].insert(attributes.value(QLatin1String("id")).toString());
            if (page && xml.name() == QLatin1String("a"))
                hrefs.append({name, attributes.value(QLatin1String("href")).toString()});
            if (page && xml.name() == QLatin1String("section"))
                ++sections;
            if (!page && xml.name() == QLatin1String("item"))
                manifest << attributes.value(QLatin1String("href")).toString();
        }
        if (xml.hasError())
            fail("epub: not well-formed XML", name + QStringLiteral(": ") + xml.errorString() +
                                                  QStringLiteral(" at line ") +
                                                  QString::number(xml.lineNumber()));
    }
    if (sections != paragraphs)
        fail("epub: section count differs from the paragraphs");
    for (const QString &file : std::as_const(manifest)) {
        if (!members.contains(dir + file))
            fail("epub: a manifest item is missing", file);
    }
    for (const auto &[from, href] : std::as_const(hrefs)) {
        const qsizetype hash = href.indexOf(QLatin1Char('#'));
        const QString file = hash < 0 ? href : href.left(hash);
        const QString target = file.isEmpty() ? from : dir + file;
        if (!members.contains(target))
            fail("epub: a link leads to no page", from + QStringLiteral(" -> ") + href);
        if (hash >= 0 && !ids.value(target).contains(href.mid(hash + 1)))
            fail("epub: a link leads to no anchor", from + QStringLiteral(" -> ") + href);
    }
}

/**
 * Reads a playable book back: the author's text stays text (the page holds exactly one section
 * per paragraph and one script), and every choice leads to a section of the page.
 */
inline void checkPlay(const QByteArray &page, int paragraphs)
{
    const QString text = QString::fromUtf8(page);
    if (text.count(QLatin1String("<section ")) != paragraphs ||
        text.count(QLatin1String("</section>")) != paragraphs ||
        text.count(QLatin1String("<script")) != 1)
        fail("play: the author's text became markup");
    static const QRegularExpression id(QStringLiteral("<section [^>]*id=\"p(-?\\d+)\""));
    static const QRegularExpression to(QStringLiteral("data-to=\"([^\"]*)\""));
    QSet<QString> sections;
    for (auto it = id.globalMatch(text); it.hasNext();)
        sections.insert(it.next().captured(1));
    for (auto it = to.globalMatch(text); it.hasNext();) {
        const QString target = it.next().captured(1);
        if (!sections.contains(target))
            fail("play: a choice leads to no section", target);
    }
}

} // namespace readback
