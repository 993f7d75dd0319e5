/*
 * Converts between the rtf model's Document and a QTextDocument. toTextDocument builds one block
 * per paragraph, puts bookmarks on single characters as anchor names, and keeps bookmarks at a
 * paragraph's end in a block property. fromTextDocument reads blocks, fragments and anchors back
 * into paragraphs, runs and bookmarks. plainText and saveRtf both go through fromTextDocument, so
 * the plain text and the RTF come from the same model. loadRtf parses the RTF and, when parsing
 * fails, shows the given string as plain text.
 */
#include "ui/session/richtextbridge.h"

#include "core/rtf/rtfreader.h"
#include "core/rtf/rtfwriter.h"

#include <QFont>
#include <QMap>
#include <QSet>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

namespace RichTextBridge {
namespace {

Qt::Alignment toQt(rtf::Align align)
{
    switch (align) {
    case rtf::Align::Center:
        return Qt::AlignHCenter;
    case rtf::Align::Right:
        return Qt::AlignRight;
    case rtf::Align::Justify:
        return Qt::AlignJustify;
    case rtf::Align::Left:
        // Left breaks out to the shared AlignLeft return, which also serves any value the switch
        // does not name.
        break;
    }
    return Qt::AlignLeft;
}

rtf::Align fromQt(Qt::Alignment align)
{
    // The tests run in this order, so a combination such as AlignHCenter with AlignRight reads as
    // Center; AlignLeft, or no horizontal flag, gives Left.
    if (align.testFlag(Qt::AlignHCenter))
        return rtf::Align::Center;
    if (align.testFlag(Qt::AlignRight))
        return rtf::Align::Right;
    if (align.testFlag(Qt::AlignJustify))
        return rtf::Align::Justify;
    return rtf::Align::Left;
}

QTextCharFormat toQt(const rtf::CharFormat &f)
{
    QTextCharFormat format;
    format.setFontFamilies({f.font});
    // The model counts sizes in half points: 21 half points give 10.5 points.
    format.setFontPointSize(f.halfPoints / 2.0);
    // An automatic colour sets no foreground, so the text takes the document's default colour.
    if (!f.color.automatic)
        format.setForeground(QColor(f.color.r, f.color.g, f.color.b));
    format.setFontWeight(f.bold ? QFont::Bold : QFont::Normal);
    format.setFontItalic(f.italic);
    format.setFontUnderline(f.underline);
    if (!f.link.isEmpty()) {
        format.setAnchor(true);
        format.setAnchorHref(f.link);
    }
    return format;
}

rtf::CharFormat fromQt(const QTextCharFormat &format, const QFont &defaultFont)
{
    rtf::CharFormat f;
    // An empty family is a real value (RTF without a font table), so only absence falls back.
    const QStringList families = format.property(QTextFormat::FontFamilies).toStringList();
    f.font = families.isEmpty() ? defaultFont.family() : families.first();
    // A format without its own size takes the default font's; a size of 0 or less (pointSizeF is
    // -1 for a font sized in pixels) leaves halfPoints at its default. For example, 10.5 points
    // gives qRound(21.0) = 21.
    const qreal points = format.hasProperty(QTextFormat::FontPointSize) ? format.fontPointSize()
                                                                        : defaultFont.pointSizeF();
    if (points > 0)
        f.halfPoints = qRound(points * 2);
    // Only a foreground brush that is present and has a style counts; otherwise f.color keeps its
    // default.
    if (format.hasProperty(QTextFormat::ForegroundBrush) &&
        format.foreground().style() != Qt::NoBrush) {
        const QColor c = format.foreground().color();
        f.color = rtf::Color::rgb(quint8(c.red()), quint8(c.green()), quint8(c.blue()));
    }
    // The model has one bold flag, so any weight above Medium (DemiBold, Bold, Black) counts as
    // bold.
    f.bold = format.fontWeight() > QFont::Medium;
    f.italic = format.fontItalic();
    f.underline = format.underlineStyle() != QTextCharFormat::NoUnderline;
    if (format.isAnchor())
        f.link = format.anchorHref();
    return f;
}

/** Paragraph and line ends inside a run would split the block: they become line breaks. */
QString withLineBreaks(QString text)
{
    for (QChar &c : text) {
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n') || c == QChar::ParagraphSeparator)
            c = QChar::LineSeparator;
    }
    return text;
}

/** Inserts the paragraph's runs, giving each bookmarked character its anchor names. */
void insertRuns(QTextCursor &cursor, const rtf::Paragraph &p,
                const QMap<qsizetype, QStringList> &onChar)
{
    // Offset of the current run within the paragraph's text; the bookmark keys in `onChar` use the
    // same scale.
    qsizetype runStart = 0;
    for (const rtf::Run &run : p.runs) {
        const QString text = withLineBreaks(run.text);
        const QTextCharFormat format = toQt(run.format);
        qsizetype done = 0;
        // lowerBound picks the bookmarks that fall inside this run. Example: runStart 5, run
        // "hello", bookmark at 7: at is 2, so "he" goes in plainly, then "l" carries the anchor
        // names, then "lo".
        for (auto it = onChar.lowerBound(runStart);
             it != onChar.end() && it.key() < runStart + text.size(); ++it) {
            const qsizetype at = it.key() - runStart;
            cursor.insertText(text.mid(done, at - done), format);
            QTextCharFormat named = format;
            named.setAnchorNames(it.value());
            cursor.insertText(text.mid(at, 1), named);
            done = at + 1;
        }
        // The text after the last bookmarked character, or the whole run when it has none.
        cursor.insertText(text.mid(done), format);
        runStart += text.size();
    }
}

} // namespace

void toTextDocument(const rtf::Document &doc, QTextDocument *target)
{
    // Undo is off while loading, so the load is no step the editor can take back; the caller's
    // setting is restored afterwards.
    const bool undo = target->isUndoRedoEnabled();
    target->setUndoRedoEnabled(false);
    target->clear();
    QTextCursor cursor(target);
    // One edit: the document is laid out (and its views told) once, not after every run.
    cursor.beginEditBlock();
    // An empty document still gets one block, so that its alignment and typing format are set.
    const QList<rtf::Paragraph> paragraphs =
        doc.paragraphs.isEmpty() ? QList<rtf::Paragraph>{rtf::Paragraph()} : doc.paragraphs;
    // The last run format of an earlier paragraph, used as the typing format of a paragraph
    // without runs.
    rtf::CharFormat previous;
    for (qsizetype i = 0; i < paragraphs.size(); ++i) {
        const rtf::Paragraph &p = paragraphs.at(i);
        const qsizetype length = p.text().size();
        QMap<qsizetype, QStringList> onChar;
        QStringList atEnd;
        for (const rtf::Bookmark &b : p.bookmarks) {
            // Negative offsets count as 0. An offset at or past the paragraph's length has no
            // character to carry it, so it goes to the block property and comes back at the
            // paragraph's length.
            const qsizetype at = qMax(0, b.offset);
            if (at < length)
                onChar[at].append(b.name);
            else
                atEnd.append(b.name);
        }
        QTextBlockFormat blockFormat;
        blockFormat.setAlignment(toQt(p.align));
        if (!atEnd.isEmpty())
            blockFormat.setProperty(EndBookmarksProperty, atEnd);
        // What is typed into the block once emptied: no link, which would otherwise spread.
        rtf::CharFormat typing = p.runs.isEmpty() ? previous : p.runs.first().format;
        typing.link.clear();
        // After clear() the first block already exists, so it is formatted in place; each later
        // paragraph inserts a new block.
        if (i == 0) {
            cursor.setBlockFormat(blockFormat);
            cursor.setBlockCharFormat(toQt(typing));
        } else {
            cursor.insertBlock(blockFormat, toQt(typing));
        }
        insertRuns(cursor, p, onChar);
        if (!p.runs.isEmpty())
            previous = p.runs.last().format;
    }
    cursor.endEditBlock();
    target->setUndoRedoEnabled(undo);
    // The freshly loaded text counts as unmodified.
    target->setModified(false);
}

rtf::Document fromTextDocument(const QTextDocument *source)
{
    rtf::Document doc;
    // The default font fills in the family and size a fragment's format leaves unset.
    const QFont defaultFont = source->defaultFont();
    QSet<QString> seen;
    // A bookmark name is kept only where it first appears in the document; any later duplicate is
    // dropped.
    const auto firstTime = [&seen](const QString &name) {
        if (seen.contains(name))
            return false;
        seen.insert(name);
        return true;
    };
    for (QTextBlock block = source->begin(); block.isValid(); block = block.next()) {
        rtf::Paragraph p;
        p.align = fromQt(block.blockFormat().alignment());
        int length = 0;
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat format = fragment.charFormat();
            // Object fragments such as images are skipped and add nothing to the text, the runs or
            // the offsets.
            if (!fragment.isValid() || format.objectType() != QTextFormat::NoObject)
                continue;
            // A bookmark's offset is the length before this fragment, which is the character
            // insertRuns gave the anchor names to.
            for (const QString &name : format.anchorNames()) {
                if (firstTime(name))
                    p.bookmarks.append(rtf::Bookmark{name, length});
            }
            const rtf::CharFormat f = fromQt(format, defaultFont);
            // fromQt ignores anchor names, so a bookmarked character's separate fragment merges
            // back into its neighbours' run when the rest of the format is equal.
            if (!p.runs.isEmpty() && p.runs.last().format == f)
                p.runs.last().text += fragment.text();
            else
                p.runs.append(rtf::Run{fragment.text(), f});
            length += fragment.length();
        }
        // Names kept at the block's end get the paragraph's full length as their offset.
        const QStringList atEnd = block.blockFormat().property(EndBookmarksProperty).toStringList();
        for (const QString &name : atEnd) {
            if (firstTime(name))
                p.bookmarks.append(rtf::Bookmark{name, length});
        }
        doc.paragraphs.append(p);
    }
    return doc;
}

QString plainText(const QTextDocument *source)
{
    // Through the model, so that it is exactly the text of the RTF that saveRtf gives.
    return fromTextDocument(source).plainText(QStringLiteral("\r\n"));
}

bool loadRtf(QTextDocument *target, const QString &rtfText)
{
    // When the RTF cannot be read, the raw string is shown as plain text and false is returned.
    const rtf::ReadResult result = rtf::read(rtfText);
    toTextDocument(result.ok ? result.document : rtf::Document::fromPlainText(rtfText), target);
    return result.ok;
}

bool loadRtf(QTextEdit *editor, const QString &rtfText)
{
    const bool ok = loadRtf(editor->document(), rtfText);
    // After the load, the cursor is moved to the start of the text.
    editor->moveCursor(QTextCursor::Start);
    return ok;
}

QString saveRtf(const QTextEdit *editor)
{
    return rtf::write(fromTextDocument(editor->document()));
}

} // namespace RichTextBridge
