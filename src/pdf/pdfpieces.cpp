#include "pdf/pdfpieces.h"

#include "core/export/publishcommon.h"
#include "core/model/paragrafo.h"

#include <algorithm>

namespace pdfpieces {

namespace {

constexpr char16_t kBreak = 0x200B; // zero-width space

/**
 * `text` as one block can hold: a paragraph separator would begin a new block, so it becomes a
 * line break, and the two noncharacters Qt marks frames with are left out.
 */
QString oneBlock(QString text)
{
    text.replace(QChar(QChar::ParagraphSeparator), QChar(QChar::LineSeparator));
    text.remove(QChar(0xFDD0));
    text.remove(QChar(0xFDD1));
    // Control characters print nothing, and a block of nothing but them lays out no line.
    text.removeIf([](QChar c) {
        return c.unicode() < 0x20 && c != QLatin1Char('\t') && c != QLatin1Char('\n');
    });
    return text;
}

/** The text prints something: a block of blanks or control characters lays out as none. */
bool printable(const QString &text)
{
    return !oneBlock(text).trimmed().isEmpty();
}

bool isBlank(QChar c)
{
    return c.isSpace() && c != QChar::Nbsp;
}

/** A character a break never goes in front of: a combining mark, the second half of a pair, or
 * anything after a joiner. */
bool clings(QStringView text, qsizetype i)
{
    const QChar c = text.at(i);
    if (c.isLowSurrogate() || c.unicode() == 0x200D ||
        (i > 0 && text.at(i - 1).unicode() == 0x200D))
        return true;
    switch (c.category()) {
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing:
        return true;
    default:
        return false;
    }
}

/** For each character of `text`, whether it stands in a word longer than `longest`. */
QList<bool> inLongWords(QStringView text, qsizetype longest, bool *any)
{
    QList<bool> out(text.size(), false);
    *any = false;
    qsizetype start = 0;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i < text.size() && !isBlank(text.at(i)) && text.at(i).unicode() != kBreak)
            continue;
        if (i - start > longest) {
            std::fill(out.begin() + start, out.begin() + i, true);
            *any = true;
        }
        start = i + 1;
    }
    return out;
}

QString broken(QStringView text, const QList<bool> &longWord, qsizetype offset)
{
    QString out;
    out.reserve(text.size() * 2);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const qsizetype at = offset + i;
        if (longWord.at(at) && at > 0 && longWord.at(at - 1) && !clings(text, i))
            out += QChar(kBreak);
        out += text.at(i);
    }
    return out;
}

QString styleAttribute(bool continues, bool goesOn)
{
    if (!continues && !goesOn)
        return QString();
    QString style;
    if (continues)
        style += QLatin1String("margin-top:0px;");
    if (goesOn)
        style += QLatin1String("margin-bottom:0px;");
    return QLatin1String(" style=\"") + style + QLatin1Char('"');
}

/** The runs of `runs` between two characters of their joined text. */
QList<rtf::Run> slice(const QList<rtf::Run> &runs, qsizetype from, qsizetype to)
{
    QList<rtf::Run> out;
    qsizetype at = 0;
    for (const rtf::Run &run : runs) {
        const qsizetype end = at + run.text.size();
        const qsizetype a = std::max(from, at);
        const qsizetype b = std::min(to, end);
        if (a < b)
            out.append(rtf::Run{run.text.mid(a - at, b - a), run.format});
        at = end;
        if (at >= to)
            break;
    }
    return out;
}

/** Cuts `block` into pieces and appends them to `model`. */
void addPieces(Model &model, const Limits &limits)
{
    const int index = int(model.blocks.size() - 1);
    Block &block = model.blocks.last();
    QString joined;
    if (block.body) {
        for (const rtf::Run &run : std::as_const(block.runs))
            joined += run.text;
    }
    const QString &text = block.body ? joined : block.text;
    block.length = text.size();
    qsizetype from = 0;
    const QList<qsizetype> ends =
        text.size() > limits.longestPiece ? cuts(text, limits.longestPiece) : QList{text.size()};
    for (qsizetype to : ends) {
        const qsizetype lines = QStringView(text).sliced(from, to - from).count(QChar(0x2028)) + 1;
        model.pieces.append(Piece{index, from, to, (to - from) + (lines + 1) * limits.lineChars});
        from = to;
    }
}

void addBlock(Model &model, const QString &tag, const QString &attributes, const QString &text,
              const Limits &limits)
{
    Block block;
    block.tag = tag;
    block.attributes = attributes;
    block.text = breakLongWords(oneBlock(text), limits.longestWord);
    model.blocks.append(block);
    addPieces(model, limits);
}

} // namespace

QString breakLongWords(const QString &text, qsizetype longest)
{
    bool any = false;
    const QList<bool> longWord = inLongWords(text, longest, &any);
    return any ? broken(text, longWord, 0) : text;
}

void breakLongWords(QList<rtf::Run> &runs, qsizetype longest)
{
    // Links are words of their own: the blanks around them part them from the text.
    QString joined;
    for (const rtf::Run &run : std::as_const(runs))
        joined += run.format.link.isEmpty() ? run.text : QString(run.text.size(), QLatin1Char(' '));
    bool any = false;
    const QList<bool> longWord = inLongWords(joined, longest, &any);
    if (!any)
        return;
    qsizetype at = 0;
    for (rtf::Run &run : runs) {
        const qsizetype size = run.text.size();
        if (run.format.link.isEmpty())
            run.text = broken(run.text, longWord, at);
        at += size;
    }
}

QList<qsizetype> cuts(QStringView text, qsizetype longest)
{
    longest = std::max<qsizetype>(longest, 2);
    QList<qsizetype> out;
    qsizetype from = 0;
    while (text.size() - from > longest) {
        const qsizetype limit = from + longest;
        const qsizetype half = from + longest / 2;
        qsizetype cut = -1;
        qsizetype blank = -1;
        for (qsizetype i = limit; i > half; --i) {
            // A piece ends after a blank: the next one starts on a word.
            if (!isBlank(text.at(i - 1)) || isBlank(text.at(i)))
                continue;
            if (blank < 0)
                blank = i;
            const QChar before = i >= 2 ? text.at(i - 2) : QChar();
            if (before == QLatin1Char('.') || before == QLatin1Char('!') ||
                before == QLatin1Char('?')) {
                cut = i;
                break;
            }
        }
        if (cut < 0)
            cut = blank;
        if (cut < 0) {
            cut = limit;
            while (cut > from + 1 && clings(text, cut))
                --cut;
        }
        out.append(cut);
        from = cut;
    }
    out.append(text.size());
    return out;
}

QString Model::html(int index, const LinkSymbols &symbols,
                    const std::function<QString(qint32)> &href) const
{
    const Piece &piece = pieces.at(index);
    const Block &block = blocks.at(piece.block);
    const QString open = QLatin1Char('<') + block.tag + block.attributes +
                         styleAttribute(piece.from > 0, piece.to < block.length) + QLatin1Char('>');
    const QString content =
        block.body
            ? publish::runsHtml(slice(block.runs, piece.from, piece.to), symbols, href,
                                publish::LinkElement::TitledSpan)
            : publish::escape(QStringView(block.text).sliced(piece.from, piece.to - piece.from));
    return open + content + QLatin1String("</") + block.tag + QLatin1String(">\n");
}

QString Model::stub(int index) const
{
    const Piece &piece = pieces.at(index);
    const Block &block = blocks.at(piece.block);
    return QLatin1Char('<') + block.tag + block.attributes + styleAttribute(piece.from > 0, false) +
           QLatin1String(">&nbsp;</") + block.tag + QLatin1String(">\n");
}

Model titlePage(const ExportBook &book, const Limits &limits)
{
    // As publish::titlePageHtml writes it.
    Model model;
    const QString title = publish::displayTitle(book);
    addBlock(model, QStringLiteral("h1"), QStringLiteral(" class=\"book\""),
             printable(title) ? title : QString(QChar::Nbsp), limits);
    if (printable(book.autore))
        addBlock(model, QStringLiteral("p"), QStringLiteral(" class=\"author\""), book.autore,
                 limits);
    if (printable(book.versione))
        addBlock(model, QStringLiteral("p"), QStringLiteral(" class=\"version\""), book.versione,
                 limits);
    model.keep = 0;
    model.head = 1;
    return model;
}

Model sheetPage(const gameprint::Sheet &sheet, const gameprint::Words &words, const Limits &limits)
{
    Model model;
    addBlock(model, QStringLiteral("h2"), QString(), words.sheet, limits);
    const auto part = [&](const QString &heading, const QList<gameprint::SheetEntry> &entries,
                          bool scores) {
        if (entries.isEmpty())
            return;
        addBlock(model, QStringLiteral("p"), QStringLiteral(" class=\"sheet\""), heading, limits);
        for (const gameprint::SheetEntry &entry : entries)
            addBlock(model, QStringLiteral("p"), QString(),
                     scores ? gameprint::scoreLine(entry)
                            : gameprint::box(entry.held) + QLatin1Char(' ') + entry.name,
                     limits);
    };
    part(words.scores, sheet.scores, true);
    part(words.items, sheet.items, false);
    part(words.codewords, sheet.codewords, false);
    model.keep = 1;
    model.head = int(std::min<qsizetype>(2, model.pieces.size()));
    return model;
}

Model paragraph(const TParagrafo &p, const LinkSymbols &symbols, const Limits &limits,
                const gameprint::Printing &printing)
{
    Model model;
    addBlock(model, QStringLiteral("h2"), QString(), QString::number(p.numero), limits);
    model.keep = int(model.pieces.size());
    if (printable(p.titolo)) {
        addBlock(model, QStringLiteral("p"), QStringLiteral(" class=\"title\""), p.titolo, limits);
        ++model.keep;
    }
    // As publish::bodyHtml writes it, a line at a time.
    rtf::Document doc = publish::bodyDocument(p, symbols, printing);
    for (rtf::Paragraph &para : doc.paragraphs) {
        if (!printable(para.text()))
            continue;
        Block block;
        block.tag = QStringLiteral("p");
        block.attributes = publish::alignAttribute(para.align);
        block.runs = std::move(para.runs);
        for (rtf::Run &run : block.runs)
            run.text = oneBlock(std::move(run.text));
        block.body = true;
        breakLongWords(block.runs, limits.longestWord);
        model.blocks.append(std::move(block));
        addPieces(model, limits);
    }
    model.head = int(std::min<qsizetype>(model.keep + 1, model.pieces.size()));
    return model;
}

} // namespace pdfpieces
