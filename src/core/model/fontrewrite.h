#pragma once

#include "rtf/rtfdocument.h"

#include <QString>

class TParagrafo;

/**
 * Gives every character of the paragraph's formatted text the font `name` and the size `size` in
 * points, keeping bold, italic, underline, colour, links and alignment. A paragraph stored without
 * RTF starts from its plain text in `textFormat`; one without any text is left alone. Returns
 * whether the stored RTF changed.
 */
bool ApplyFontToParagraph(TParagrafo &paragrafo, const QString &name, int size,
                          const rtf::CharFormat &textFormat = rtf::CharFormat());
