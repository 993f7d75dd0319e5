#include "core/export/gameprint.h"

#include "core/game/vocabulary.h"
#include "core/i18n/trmsg.h"

#include <algorithm>

namespace gameprint {
namespace {

inline bool isBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QChar(0xa0);
}

inline bool isLineEnd(QChar c)
{
    return c == QLatin1Char('\n') || c == QLatin1Char('\r');
}

/** What may follow a mark that takes the blank before it: nothing, a line end, punctuation that
 * closes ("key @+key@." becomes "key."). Before a word or a link the blank stays. */
bool closes(QStringView text, qsizetype at)
{
    if (at >= text.size() || isLineEnd(text.at(at)))
        return true;
    return QStringView(u".,;:!?)]}\u00bb\u201d\u2019\"'\u2026").contains(text.at(at));
}

/**
 * A translated word as a note may hold it: letters, digits, blanks and a little punctuation.
 * A note stands in the book's text, where a bracket, a link symbol or markup would be read.
 */
QString clean(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (c.isLetterOrNumber() || c.isMark() || c == QLatin1Char(' ') ||
            QStringView(u"%':.,-\u2019").contains(c))
            out += c;
    }
    return out;
}

/** A piece of a text and what takes its place. */
struct Edit
{
    qsizetype from = 0;
    qsizetype to = 0;
    QString with;
    /** The marks of the piece, in order. */
    QList<game::Mark> marks;
};

/**
 * What printing does to a text with these marks. Hidden, marks that touch go as one, with one
 * blank beside them (the one after, else the one before when punctuation or the line's end
 * follows), so no double blank is left; a line they leave empty goes with its line break, unless
 * `wholeLines` is false (a line of a document, which its caller drops).
 */
QList<Edit> editsOf(QStringView text, const QList<game::Mark> &marks, const Printing &printing,
                    const std::pair<QChar, QChar> &brackets, bool wholeLines)
{
    QList<Edit> edits;
    const qsizetype n = text.size();
    if (printing.mode == Mode::Notes) {
        for (const game::Mark &mark : marks)
            edits.append(Edit{mark.start,
                              mark.end,
                              brackets.first + noteText(mark, printing.words) + brackets.second,
                              {mark}});
        return edits;
    }
    qsizetype done = 0; // the end of the last edit: a blank before it is not to be taken again
    const auto finish = [&](Edit &edit, bool tookAfter) {
        if (!tookAfter && edit.from > done && isBlank(text.at(edit.from - 1)) &&
            closes(text, edit.to))
            --edit.from;
        if (wholeLines) {
            // Marks alone on their line, blanks around them at most: the line goes.
            qsizetype first = edit.from;
            while (first > done && isBlank(text.at(first - 1)))
                --first;
            qsizetype last = edit.to;
            while (last < n && isBlank(text.at(last)))
                ++last;
            const bool lineStart = first == 0 || isLineEnd(text.at(first - 1));
            const bool lineEnd = last == n || isLineEnd(text.at(last));
            if (lineStart && lineEnd) {
                edit.from = first;
                edit.to = last;
                // With one of its line breaks: the one after it, else the one before.
                if (last < n)
                    edit.to += text.sliced(last).startsWith(QLatin1String("\r\n")) ? 2 : 1;
                else if (first > done && first > 0)
                    edit.from -=
                        first >= 2 && text.sliced(first - 2, 2) == QLatin1String("\r\n") ? 2 : 1;
            }
        }
        done = edit.to;
        edits.append(edit);
    };
    Edit group;
    bool open = false;
    bool tookAfter = false;
    for (const game::Mark &mark : marks) {
        if (open && mark.start == group.to) {
            group.to = mark.end;
            group.marks.append(mark);
        } else {
            if (open)
                finish(group, tookAfter);
            group = Edit{mark.start, mark.end, QString(), {mark}};
            open = true;
        }
        tookAfter = group.to < n && isBlank(text.at(group.to));
        if (tookAfter)
            ++group.to;
    }
    if (open)
        finish(group, tookAfter);
    return edits;
}

QString applied(QStringView text, const QList<Edit> &edits)
{
    QString out;
    out.reserve(text.size());
    qsizetype at = 0;
    for (const Edit &edit : edits) {
        out += text.sliced(at, edit.from - at);
        out += edit.with;
        at = edit.to;
    }
    out += text.sliced(at);
    return out;
}

/** The marks of a text; none when it holds no `@`. */
QList<game::Mark> marksOf(QStringView text, const LinkSymbols &symbols)
{
    if (!game::mayHaveMarks(text))
        return {};
    return game::readMarks(text, symbols).marks;
}

/** Applies the edits of a line's joined text to its runs and bookmarks. */
void applyToRuns(rtf::Paragraph &p, const QList<Edit> &edits)
{
    QList<rtf::Run> runs;
    runs.reserve(p.runs.size() + edits.size());
    qsizetype pos = 0;
    qsizetype next = 0; // the first edit not yet wholly passed
    const qsizetype count = edits.size();
    for (const rtf::Run &r : std::as_const(p.runs)) {
        const qsizetype start = pos;
        const qsizetype end = pos + r.text.size();
        pos = end;
        qsizetype from = start;
        QString kept;
        const auto keep = [&](qsizetype to) {
            if (to > from)
                kept += QStringView(r.text).sliced(from - start, to - from);
        };
        while (next < count && edits.at(next).from < end) {
            const Edit &edit = edits.at(next);
            if (edit.from >= from) {
                keep(edit.from);
                if (!edit.with.isEmpty()) {
                    // The note takes the format of the mark's first character.
                    if (!kept.isEmpty())
                        runs.append(rtf::Run{kept, r.format});
                    kept.clear();
                    rtf::CharFormat format = r.format;
                    format.link.clear();
                    runs.append(rtf::Run{edit.with, format});
                }
            }
            if (edit.to > end) {
                from = end; // the edit goes on in the next run
                break;
            }
            from = std::max(from, edit.to);
            ++next;
        }
        keep(end);
        if (!kept.isEmpty() || (r.text.isEmpty() && (next >= count || edits.at(next).from >= end)))
            runs.append(rtf::Run{kept, r.format});
    }
    // Runs of one format that an edit brought together are one again.
    QList<rtf::Run> merged;
    merged.reserve(runs.size());
    for (rtf::Run &run : runs) {
        if (!merged.isEmpty() && !run.text.isEmpty() && !merged.last().text.isEmpty() &&
            merged.last().format == run.format)
            merged.last().text += run.text;
        else
            merged.append(std::move(run));
    }
    p.runs = std::move(merged);

    for (rtf::Bookmark &b : p.bookmarks) {
        // Edits before it move it by what they change; one around it brings it to its start.
        qsizetype offset = b.offset;
        qsizetype shift = 0;
        for (const Edit &edit : edits) {
            if (edit.from >= b.offset)
                break;
            if (edit.to > b.offset) {
                offset = edit.from;
                break;
            }
            shift += edit.with.size() - (edit.to - edit.from);
        }
        b.offset = int(std::max<qsizetype>(0, offset + shift));
    }
}

} // namespace

Words Words::forLanguage(const QString &languageTag)
{
    Words w;
    for (QString *word : {&w.codeword, &w.ifHeld, &w.ifNot, &w.atLeast, &w.atMost, &w.between})
        *word = clean(TrMsgIn(languageTag, *word));
    for (QString *word : {&w.sheet, &w.scores, &w.items, &w.codewords})
        *word = TrMsgIn(languageTag, *word);
    return w;
}

std::pair<QChar, QChar> noteBrackets(const LinkSymbols &symbols)
{
    static const std::pair<QChar, QChar> pairs[] = {{QLatin1Char('['), QLatin1Char(']')},
                                                    {QLatin1Char('('), QLatin1Char(')')},
                                                    {QLatin1Char('{'), QLatin1Char('}')}};
    for (const auto &pair : pairs) {
        const auto taken = [&symbols](QChar c) { return c == symbols.in || c == symbols.out; };
        if (!taken(pair.first) && !taken(pair.second))
            return pair;
    }
    return pairs[0]; // two symbols cannot take all three pairs
}

QString noteText(const game::Mark &mark, const Words &words)
{
    using game::MarkKind;
    switch (mark.kind) {
    case MarkKind::Gain:
        return QStringLiteral("+ ") + mark.name;
    case MarkKind::Lose:
        return QStringLiteral("- ") + mark.name;
    case MarkKind::Note:
        return QString(words.codeword).replace(QLatin1String("%1"), mark.name);
    case MarkKind::Add:
        return mark.name + (mark.value < 0 ? QStringLiteral(" -") : QStringLiteral(" +")) +
               QString::number(qAbs(qint64(mark.value)));
    case MarkKind::Set:
        return mark.name + QStringLiteral(" = ") + QString::number(mark.value);
    case MarkKind::Test:
    case MarkKind::TestNot:
        break;
    }
    QString subject = mark.name;
    if (mark.hasRange) {
        const QString low = QString::number(mark.low);
        const QString high = QString::number(mark.high);
        if (mark.hasLow && mark.hasHigh)
            subject = words.between.arg(mark.name, low, high);
        else if (mark.hasLow)
            subject = words.atLeast.arg(mark.name, low);
        else
            subject = words.atMost.arg(mark.name, high);
    }
    return (mark.kind == MarkKind::Test ? words.ifHeld : words.ifNot).arg(subject);
}

QString printedText(const QString &text, const LinkSymbols &symbols, const Printing &printing)
{
    const QList<game::Mark> marks = marksOf(text, symbols);
    if (marks.isEmpty())
        return text;
    return applied(text, editsOf(text, marks, printing, noteBrackets(symbols), true));
}

void printDocument(rtf::Document &doc, const LinkSymbols &symbols, const Printing &printing,
                   QList<Placed> *placed)
{
    const auto brackets = noteBrackets(symbols);
    QList<Placed> waiting; // the marks of dropped lines, placed at the start of the next one
    QList<rtf::Paragraph> kept;
    kept.reserve(doc.paragraphs.size());
    for (rtf::Paragraph &p : doc.paragraphs) {
        const QString text = p.text();
        const QList<game::Mark> marks = marksOf(text, symbols);
        QList<Edit> edits;
        if (!marks.isEmpty()) {
            edits = editsOf(text, marks, printing, brackets, false);
            applyToRuns(p, edits);
        }
        // A line that held text and only marks is left out, as a line of plain text would be.
        const bool emptied = !marks.isEmpty() && printing.mode == Mode::Hide &&
                             p.text().trimmed().isEmpty() && p.bookmarks.isEmpty();
        if (placed) {
            const int index = int(kept.size());
            for (Placed &w : waiting)
                w.paragraph = index;
            if (!emptied) {
                placed->append(waiting);
                waiting.clear();
            }
            qsizetype shift = 0;
            for (const Edit &edit : std::as_const(edits)) {
                for (const game::Mark &mark : edit.marks)
                    (emptied ? waiting : *placed).append(Placed{mark, index, edit.from + shift});
                shift += edit.with.size() - (edit.to - edit.from);
            }
        }
        if (!emptied)
            kept.append(std::move(p));
    }
    if (placed) {
        for (Placed &w : waiting)
            w.paragraph = int(kept.size());
        placed->append(waiting);
    }
    doc.paragraphs = std::move(kept);
}

Sheet sheetOf(const ListaParagrafi &lista, const LinkSymbols &symbols)
{
    Sheet sheet;
    const game::BookMarks marks = game::readBookMarks(lista, symbols);
    for (const game::GameName &name : marks.vocabulary.names) {
        const SheetEntry entry{name.name, name.startValue, name.heldAtStart};
        switch (name.kind) {
        case game::NameKind::Score:
            sheet.scores.append(entry);
            break;
        case game::NameKind::Item:
            sheet.items.append(entry);
            break;
        case game::NameKind::Codeword:
            sheet.codewords.append(entry);
            break;
        }
    }
    return sheet;
}

QString box(bool ticked)
{
    return QString(QChar(ticked ? 0x2611 : 0x2610));
}

QString scoreLine(const SheetEntry &entry)
{
    return entry.name + QStringLiteral(": ") + QString::number(entry.start) + QStringLiteral("  ") +
           QString(16, QLatin1Char('_'));
}

} // namespace gameprint
