#pragma once

#include "core/rtf/rtfdocument.h"

#include <QString>
#include <QTextFormat>

class QTextDocument;
class QTextEdit;

/**
 * Carries the rich-text model into the paragraph editor's QTextDocument and back: one block per
 * paragraph, one fragment format per run, so that a load followed by an apply changes nothing.
 *
 * Bookmarks: a bookmark on a character is an anchor name of that character. One with no character
 * to carry it (at the end of its paragraph, or in an empty one) is a name in the block property
 * EndBookmarksProperty and stays at the end of the block while text is typed. Bookmarks come back
 * in position order, and a name is kept only where it first occurs: typing after a named
 * character, or pressing Enter in a block with end bookmarks, copies the name along.
 */
namespace RichTextBridge {

/** Block format property: QStringList of the names of the bookmarks at the end of the block. */
constexpr int EndBookmarksProperty = QTextFormat::UserProperty + 1;

/**
 * Replaces the content of `target` with `doc` and leaves it unmodified, without undo history. An
 * empty paragraph's block takes the format of the text before it, so that typing there continues
 * in that format; a document without paragraphs becomes one empty block.
 */
void toTextDocument(const rtf::Document &doc, QTextDocument *target);

/**
 * The model of `source`. What a fragment format leaves unset comes from the document's default
 * font (family, point size) or is automatic (colour); embedded objects are left out.
 */
rtf::Document fromTextDocument(const QTextDocument *source);

/**
 * The text as the book stores it: blocks joined with CR LF, a line break inside a block also CR LF,
 * tabs and no-break spaces as they are. QTextDocument::toPlainText() does not serve: it turns
 * U+00A0 into a blank, and the book's text would then differ from the text of its RTF.
 */
QString plainText(const QTextDocument *source);

/**
 * Shows `rtfText` in `editor`, cursor at the start. When it is not RTF (also when it is empty),
 * shows it as plain text, one paragraph a line, and returns false.
 */
bool loadRtf(QTextEdit *editor, const QString &rtfText);

/** The same for a text document, without moving any cursor. */
bool loadRtf(QTextDocument *target, const QString &rtfText);

/** The RTF of the editor's content. */
QString saveRtf(const QTextEdit *editor);

} // namespace RichTextBridge
