/*
 * Plain-text views of a formatted document, and the reverse. A paragraph's text joins its runs,
 * and plainText joins paragraphs with the given separator, writing each U+2028 line break as that
 * separator too. fromPlainText splits at line ends into paragraphs of one run each.
 */
#include "core/rtf/rtfdocument.h"

namespace rtf {

QString Paragraph::text() const
{
    QString out;
    for (const Run &run : runs)
        out += run.text;
    return out;
}

QString Document::plainText(const QString &paragraphSeparator) const
{
    QString out;
    for (qsizetype i = 0; i < paragraphs.size(); ++i) {
        if (i > 0)
            out += paragraphSeparator;
        QString text = paragraphs.at(i).text();
        text.replace(QChar(0x2028), paragraphSeparator);
        out += text;
    }
    return out;
}

Document Document::fromPlainText(const QString &text, const CharFormat &format)
{
    Document doc;
    qsizetype start = 0;
    const qsizetype n = text.size();
    // i runs up to n, so the last piece, even an empty one, becomes a paragraph: "a\r\nb" gives
    // two paragraphs, "" one empty one, and a lone CR or LF each ends a paragraph.
    for (qsizetype i = 0; i <= n; ++i) {
        if (i < n && text.at(i) != QLatin1Char('\r') && text.at(i) != QLatin1Char('\n'))
            continue;
        Paragraph p;
        if (i > start)
            p.runs.append(Run{text.mid(start, i - start), format});
        doc.paragraphs.append(p);
        if (i + 1 < n && text.at(i) == QLatin1Char('\r') && text.at(i + 1) == QLatin1Char('\n'))
            ++i;
        start = i + 1;
    }
    return doc;
}

} // namespace rtf
