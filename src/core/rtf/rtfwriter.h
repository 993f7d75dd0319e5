#pragma once

#include "core/rtf/rtfdocument.h"

#include <QString>

namespace rtf {

/**
 * Writes the model as RTF in 7-bit ASCII that reads back to the same model (see rtf::read), runs
 * of equal format merged. Every paragraph ends with \par. Line breaks come only before a
 * backslash or brace and every control word is delimited, so the RTF keeps its meaning when its
 * line breaks are removed. C0 control characters other than the tab are dropped.
 */
QString write(const Document &doc);

/** write(Document::fromPlainText(text, format)). */
QString plainTextToRtf(const QString &text, const CharFormat &format = CharFormat());

} // namespace rtf
