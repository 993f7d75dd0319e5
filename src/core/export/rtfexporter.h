#pragma once

#include "exportcommon.h"
#include "exportstyles.h"
#include "model/paragrafo.h"
#include "rtf/rtfdocument.h"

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
     * Turns each link of the slots (from slot 0 to the first 0, never beyond slot 20) into a link
     * item, searching its canonical form (symbol, plain number, symbol) from the end of the last
     * one converted. `linkFormat` is the item's format; with `boldOnText` the item takes the text's
     * own format made bold instead. A link whose canonical form is not found is left as written.
     */
    static void convertLinks(rtf::Document &doc, const std::array<qint32, MAX_LINK + 1> &slots,
                             const LinkSymbols &symbols, const rtf::CharFormat &linkFormat,
                             bool boldOnText);

    /** The export document. */
    static rtf::Document document(const ExportBook &book, const RtfExportOptions &options);

    /** The document as RTF bytes (7-bit ASCII). */
    static QByteArray bytes(const ExportBook &book, const RtfExportOptions &options);

    static ExportResult EsportaRTF(const ExportBook &book, const QString &nomefile,
                                   const RtfExportOptions &options);
};
