#pragma once

#include "core/rtf/rtfdocument.h"

#include <QString>
#include <QStringView>

namespace rtf {

struct ReadResult
{
    bool ok = false;
    Document document;
    /** Why `ok` is false, in English; empty otherwise. */
    QString error;
};

/**
 * Reads RTF text into the model, best effort: only empty or non-RTF input (not starting with
 * "{\rtf" after optional whitespace) fails. A character of 0x80 or above that appears raw in the
 * text is taken as that character; `\'hh` bytes decode by the font's charset or `\ansicpg`.
 *
 * Paragraphs: every `\par` ends one; text or bookmarks after the last `\par` make a final
 * paragraph, otherwise nothing follows it; a document without any yields one empty paragraph.
 * Character formats start from RTF's defaults: the `\deff` font (an empty name when the document
 * has no font table), 24 half-points, automatic colour. Adjacent runs of equal format are merged
 * and bookmarks come in document order.
 */
ReadResult read(QStringView rtf);

} // namespace rtf
