#pragma once

#include <QList>
#include <QString>
#include <QStringList>

/**
 * The rich-text model that stands between stored RTF and the editor: paragraphs of styled runs,
 * hyperlinks and bookmarks. It holds only what the program round-trips; everything else in a
 * foreign RTF document is dropped on reading.
 */
namespace rtf {

/** A colour; `automatic` means "the default text colour" (entry 0 of an RTF colour table). */
struct Color
{
    bool automatic = true;
    quint8 r = 0, g = 0, b = 0;

    static Color rgb(quint8 r, quint8 g, quint8 b) { return Color{false, r, g, b}; }
    bool operator==(const Color &o) const
    {
        return automatic == o.automatic && (automatic || (r == o.r && g == o.g && b == o.b));
    }
    bool operator!=(const Color &o) const { return !(*this == o); }
};

struct CharFormat
{
    QString font = QStringLiteral("Arial");
    int halfPoints = 20; // RTF \fs: 20 is 10 pt
    Color color;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    /** Hyperlink target: an address, or "#name" for a bookmark of the same document; empty: none.
     */
    QString link;

    bool operator==(const CharFormat &o) const
    {
        return font == o.font && halfPoints == o.halfPoints && color == o.color && bold == o.bold &&
               italic == o.italic && underline == o.underline && link == o.link;
    }
    bool operator!=(const CharFormat &o) const { return !(*this == o); }
};

/**
 * A stretch of text in one format. Inside a run, U+2028 is a line break within the paragraph
 * (RTF \line) and U+0009 a tab; U+00A0, U+00AD and U+2011 are RTF's special characters.
 */
struct Run
{
    QString text;
    CharFormat format;

    bool operator==(const Run &o) const { return text == o.text && format == o.format; }
    bool operator!=(const Run &o) const { return !(*this == o); }
};

enum class Align { Left, Center, Right, Justify };

/**
 * A named position: `offset` counts characters from the start of its paragraph's text. A bookmark
 * may also enclose `length` characters from there; some readers only keep bookmarks that do.
 */
struct Bookmark
{
    QString name;
    int offset = 0;
    int length = 0;

    bool operator==(const Bookmark &o) const
    {
        return name == o.name && offset == o.offset && length == o.length;
    }
    bool operator!=(const Bookmark &o) const { return !(*this == o); }
};

struct Paragraph
{
    Align align = Align::Left;
    QList<Run> runs;
    QList<Bookmark> bookmarks;

    /** The paragraph's characters, runs joined. */
    QString text() const;
    bool operator==(const Paragraph &o) const
    {
        return align == o.align && runs == o.runs && bookmarks == o.bookmarks;
    }
    bool operator!=(const Paragraph &o) const { return !(*this == o); }
};

struct Document
{
    QList<Paragraph> paragraphs;

    /**
     * The document's plain text: paragraphs joined by `paragraphSeparator`, line breaks inside a
     * paragraph (U+2028) also given as `paragraphSeparator`.
     */
    QString plainText(const QString &paragraphSeparator = QStringLiteral("\r\n")) const;

    /** One paragraph per line of `text` (CR LF, LF or CR separated), all in `format`. */
    static Document fromPlainText(const QString &text, const CharFormat &format = CharFormat());

    bool operator==(const Document &o) const { return paragraphs == o.paragraphs; }
    bool operator!=(const Document &o) const { return !(*this == o); }
};

} // namespace rtf
