#include "core/export/tweeexporter.h"

#include "core/export/publishcommon.h"
#include "core/i18n/trmsg.h"
#include "core/model/links.h"
#include "core/model/listaparagrafi.h"

#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QUuid>

namespace {

/** `c` as a JSON escape. */
QString jsonEscape(QChar c)
{
    return QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
}

/**
 * JSON text as a story holds it. A U+FEFF is written as an escape: some readers (Qt's among
 * them) take one that opens a string for a byte-order mark and drop it.
 */
QString jsonText(const QJsonDocument &document, QJsonDocument::JsonFormat format)
{
    QString json = QString::fromUtf8(document.toJson(format));
    // Outside strings JSON has no place for the character, so every one is inside a string.
    return json.replace(QChar(0xFEFF), jsonEscape(QChar(0xFEFF)));
}

/**
 * A JSON object of strings on one line, as a passage header holds it. Readers find the metadata
 * and tags by their brackets, so brackets inside the values are written as JSON escapes.
 */
QString oneLine(const QJsonObject &object)
{
    const QString json = jsonText(QJsonDocument(object), QJsonDocument::Compact);
    QString out = json.left(1);
    for (qsizetype i = 1; i + 1 < json.size(); ++i) {
        const QChar c = json.at(i);
        if (c == QLatin1Char('[') || c == QLatin1Char(']') || c == QLatin1Char('{') ||
            c == QLatin1Char('}'))
            out += jsonEscape(c);
        else
            out += c;
    }
    return out + json.right(1);
}

/**
 * A line of passage content. One starting with "::" would open a passage: Twee escapes it as
 * "\::". So that a line the author began with "\::" reads back as typed, every run of
 * backslashes before "::" at a line's start gets one more, which the reader takes away.
 */
QString contentLine(QString line)
{
    static const QRegularExpression header(QStringLiteral("^\\\\*::"));
    if (header.match(line).hasMatch())
        line.prepend(QLatin1Char('\\'));
    return line;
}

/** The paragraph text as passage content: links as [[N]], LF line ends, no line read as a header.
 */
QString content(const QString &testo, const LinkSymbols &symbols)
{
    QString out;
    // Before "[[" the reader counts backslashes: half of them are the author's, and an odd run
    // makes the brackets text rather than a link. So every backslash right before "[[" (a link
    // or the author's own brackets) is written twice, and the author's brackets take one more.
    int run = 0; // backslashes at the end of what was written, not yet doubled
    const auto writeText = [&](QStringView text) {
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (text.mid(i).startsWith(QLatin1String("[["))) {
                out += QString(run + 1, QLatin1Char('\\')) + QStringLiteral("[[");
                ++i;
                run = 0;
                continue;
            }
            out += text.at(i);
            run = text.at(i) == QLatin1Char('\\') ? run + 1 : 0;
        }
    };
    exportutil::scanLinks(testo, symbols.in, symbols.out, writeText, [&](QStringView link) {
        qint32 value = 0;
        if (ConvertiNumero(link, &value)) {
            out += QString(run, QLatin1Char('\\')) + QStringLiteral("[[") + QString::number(value) +
                   QStringLiteral("]]");
            run = 0;
        } else { // not a link: written as the author typed it
            writeText(symbols.in + link.toString() + symbols.out);
        }
    });
    out.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QStringList lines = out.split(QLatin1Char('\n'));
    for (QString &line : lines)
        line = contentLine(line);
    return lines.join(QLatin1Char('\n'));
}

/** The IFID: the identity as an upper-case UUID, as Twine writes it. */
QString ifid(const QString &identifier, const QString &bookPath)
{
    const QUuid given(identifier.trimmed());
    const QString uuid = given.isNull() ? publish::defaultIdentifier(bookPath)
                                        : given.toString(QUuid::WithoutBraces);
    return uuid.toUpper();
}

} // namespace

QByteArray TweeExporter::bytes(const ExportBook &book, const TweeOptions &options, QString *error)
{
    const ListaParagrafi &lista = *book.lista;
    // Passage names are unique in a story: a number held twice has no name to go by.
    QHash<qint32, QList<int>> places;
    for (int i = 0; i < lista.count(); ++i)
        places[lista.at(i)->numero] << i + 1;
    for (int i = 0; i < lista.count(); ++i) {
        const QList<int> &at = places.value(lista.at(i)->numero);
        if (at.size() > 1) {
            QStringList where;
            for (int place : at)
                where << QString::number(place);
            if (error)
                *error = QString::number(lista.at(i)->numero) + QStringLiteral(": ") +
                         TrMsg(QStringLiteral(
                             "Più paragrafi hanno questo numero, posizioni nel libro:")) +
                         QLatin1Char(' ') + where.join(QStringLiteral(", "));
            return QByteArray();
        }
    }
    if (!options.identifier.trimmed().isEmpty() && QUuid(options.identifier.trimmed()).isNull()) {
        if (error)
            *error = TrMsg(QStringLiteral("L'identità del libro deve essere un UUID:")) +
                     QLatin1Char(' ') + options.identifier;
        return QByteArray();
    }

    const QList<const TParagrafo *> ordered = publish::numberOrder(lista);
    QString out = QStringLiteral(":: StoryTitle\n") + contentLine(publish::displayTitle(book)) +
                  QStringLiteral("\n\n");
    QJsonObject data;
    data.insert(QStringLiteral("ifid"), ifid(options.identifier, book.filename));
    data.insert(QStringLiteral("format"), QStringLiteral("Harlowe"));
    data.insert(QStringLiteral("format-version"), QStringLiteral("3.3.8"));
    const qint32 start = publish::startNumber(ordered);
    if (start != 0)
        data.insert(QStringLiteral("start"), QString::number(start));
    // The rest of the header, which Twine has no place for; other readers leave it alone.
    if (!book.autore.isEmpty())
        data.insert(QStringLiteral("author"), book.autore);
    if (!book.versione.isEmpty())
        data.insert(QStringLiteral("book-version"), book.versione);
    out += QStringLiteral(":: StoryData\n") +
           jsonText(QJsonDocument(data), QJsonDocument::Indented) + QLatin1Char('\n');

    for (const TParagrafo *p : ordered) {
        out += QStringLiteral(":: ") + QString::number(p->numero);
        QStringList tags;
        if (p->fisso)
            tags << fixedTag();
        if (p->morte)
            tags << deadlyTag();
        if (p->finale)
            tags << finalTag();
        if (!tags.isEmpty())
            out += QStringLiteral(" [") + tags.join(QLatin1Char(' ')) + QLatin1Char(']');
        QJsonObject metadata;
        if (!p->titolo.isEmpty())
            metadata.insert(QStringLiteral("title"), p->titolo);
        if (!p->note.isEmpty())
            metadata.insert(QStringLiteral("note"), p->note);
        if (!metadata.isEmpty())
            out += QLatin1Char(' ') + oneLine(metadata);
        out += QLatin1Char('\n') + content(p->testo, book.symbols) + QStringLiteral("\n\n");
    }
    return out.toUtf8();
}

ExportResult TweeExporter::write(const ExportBook &book, const TweeOptions &options,
                                 const QString &path)
{
    QString error;
    const QByteArray data = bytes(book, options, &error);
    return exportutil::writeBuilt(path, data, error);
}
