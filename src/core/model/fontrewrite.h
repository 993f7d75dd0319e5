#pragma once

#include "core/rtf/rtfdocument.h"

#include <QString>

#include <optional>

class TParagrafo;

/**
 * Gives every character of the paragraph's formatted text the font `name` and the size `size` in
 * points, keeping bold, italic, underline, colour, links and alignment. A paragraph stored without
 * RTF starts from its plain text in `textFormat`; one without any text is left alone. Returns
 * whether the stored RTF changed.
 */
bool ApplyFontToParagraph(TParagrafo &paragrafo, const QString &name, int size,
                          const rtf::CharFormat &textFormat = rtf::CharFormat());

/** The paragraph's stored RTF in font `name` and size `size`; nothing when it would not change. */
std::optional<QString> StreamInFont(const TParagrafo &paragrafo, const QString &name, int size,
                                    const rtf::CharFormat &textFormat = rtf::CharFormat());
