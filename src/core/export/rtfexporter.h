#pragma once

#include "core/export/exportcommon.h"
#include "core/export/exportstyles.h"
#include "core/model/paragrafo.h"
#include "core/rtf/rtfdocument.h"

#include <array>

struct RtfExportOptions
{
    /** Include the paragraph titles. */
    bool titoli = false;
    /** Each paragraph keeps its own formatting (its stored RTF) instead of the body style. */
    bool mantenereFormat = false;
    ExportStyleSheet styles = ExportStyleSheet::initial();
};

/**
 * The RTF export: the whole book as one document, a bookmark "p" + number at every paragraph and
 * every link a hyperlink field to its bookmark, so that a word processor follows the choices.
 */
class RtfExporter
{
public:
    /**
     * The output path: `folderedit` when not empty, else the book file; ".rtf" appended unless it
     * already ends so, in any letter case.
     */
    static QString outputPath(const QString &folderedit, const QString &filename);

    /**
     * Turns every link of the text that the HTML export reads as one into a link item: its text
     * stays as written ("012"), its target is the bookmark of the number it names ("p12"). A link
     * whose text is no number stays as written, symbols included. `linkFormat` is the item's
     * format; with `boldOnText` the item takes the text's own format made bold instead.
     * `placed`, when given, receives where each link item went (line, run), in order.
     */
    static void convertLinks(rtf::Document &doc, const LinkSymbols &symbols,
                             const rtf::CharFormat &linkFormat, bool boldOnText,
                             QList<std::pair<int, int>> *placed = nullptr);

    /** The export document. */
    static rtf::Document document(const ExportBook &book, const RtfExportOptions &options);

    /** The document as RTF bytes (7-bit ASCII). */
    static QByteArray bytes(const ExportBook &book, const RtfExportOptions &options);

    static ExportResult EsportaRTF(const ExportBook &book, const QString &nomefile,
                                   const RtfExportOptions &options);
};
