#include "fontrewrite.h"

#include "paragrafo.h"
#include "rtf/rtfreader.h"
#include "rtf/rtfwriter.h"

bool ApplyFontToParagraph(TParagrafo &paragrafo, const QString &name, int size,
                          const rtf::CharFormat &textFormat)
{
    const QString &source = paragrafo.stream.isEmpty() ? paragrafo.testo : paragrafo.stream;
    if (source.isEmpty())
        return false;
    rtf::ReadResult read = rtf::read(source);
    rtf::Document doc =
        read.ok ? std::move(read.document) : rtf::Document::fromPlainText(source, textFormat);
    for (rtf::Paragraph &p : doc.paragraphs) {
        for (rtf::Run &run : p.runs) {
            run.format.font = name;
            run.format.halfPoints = size * 2;
        }
    }
    // Stored as a reload gives it back: the book file joins RTF lines with nothing.
    QString written = rtf::write(doc);
    written.remove(QLatin1Char('\r'));
    written.remove(QLatin1Char('\n'));
    QString stored = paragrafo.stream;
    stored.remove(QLatin1Char('\r'));
    stored.remove(QLatin1Char('\n'));
    if (written == stored)
        return false;
    paragrafo.stream = std::move(written);
    return true;
}
