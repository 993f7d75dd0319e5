/*
 * Rewrites a paragraph's RTF so every run carries one font name and size. StreamInFont builds the
 * new text without touching the paragraph, and ApplyFontToParagraph stores it only when it
 * differs.
 */
#include "core/model/fontrewrite.h"

#include "core/model/paragrafo.h"
#include "core/rtf/rtfreader.h"
#include "core/rtf/rtfwriter.h"

bool ApplyFontToParagraph(TParagrafo &paragrafo, const QString &name, int size,
                          const rtf::CharFormat &textFormat)
{
    std::optional<QString> stream = StreamInFont(paragrafo, name, size, textFormat);
    if (!stream)
        return false;
    paragrafo.stream = std::move(*stream);
    return true;
}

std::optional<QString> StreamInFont(const TParagrafo &paragrafo, const QString &name, int size,
                                    const rtf::CharFormat &textFormat)
{
    // An empty RTF stream falls back to testo, which is read as RTF first and taken as plain text
    // in textFormat when that fails.
    const QString &source = paragrafo.stream.isEmpty() ? paragrafo.testo : paragrafo.stream;
    if (source.isEmpty())
        return std::nullopt;
    rtf::ReadResult read = rtf::read(source);
    rtf::Document doc =
        read.ok ? std::move(read.document) : rtf::Document::fromPlainText(source, textFormat);
    for (rtf::Paragraph &p : doc.paragraphs) {
        for (rtf::Run &run : p.runs) {
            run.format.font = name;
            // RTF sizes are in half points: 12 points becomes 24.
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
    // Compared without CR or LF, so output differing only in line breaks counts as unchanged.
    if (written == stored)
        return std::nullopt;
    return written;
}
