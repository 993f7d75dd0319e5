/*
 * Finds the game marks in a paragraph's text and checks them. readMarks pairs each `@` with the
 * next `@` on the same line and passes the piece between them to readContent. readContent sends it
 * to readSymbolMark when it opens with a mark symbol, or to readScoreMark when it opens with a
 * letter or digit. Each reader returns a Reading: Text leaves the piece as prose, Mark keeps it,
 * and Problem records a MarkProblem. Once all pairs are read, each condition is tied to the first
 * link the link scanner finds after it. nameKey, markText and describeMarkProblem turn names,
 * marks and problems into their compared, written and reported forms.
 */
#include "core/game/marks.h"

#include "core/i18n/trmsg.h"
#include "core/model/links.h"

#include <algorithm>

namespace game {
namespace {

/** Longer names are prose, not names. */
constexpr qsizetype kMaxName = 40;
/** A piece between two `@` longer than this is text. */
constexpr qsizetype kMaxContent = 80;
/** How much of an unclosed mark its problem shows. */
constexpr qsizetype kUnclosedExcerpt = 30;
/** Numbers in marks: six digits at most, so no sum of a book's marks overflows. */
constexpr int kMaxDigits = 6;

inline bool isLineEnd(QChar c)
{
    return c == QLatin1Char('\n') || c == QLatin1Char('\r');
}

// Blanks are space, tab and the no-break space. Other whitespace, such as line ends, is not a
// blank here, while nameKey uses the wider isSpace.
inline bool isBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QChar(0xa0);
}

// readSymbolMark's switch handles '!' in its default branch, so a new symbol added here would be
// read as TestNot unless the switch gets a case for it.
bool isMarkSymbol(QChar c)
{
    switch (c.unicode()) {
    case '+':
    case '-':
    case '*':
    case '?':
    case '!':
        return true;
    default:
        return false;
    }
}

/** Punctuation that could stand where a mark's symbol belongs (`@#key@`), not prose's own. */
bool isOtherSymbol(QChar c)
{
    // Mark symbols return false here so that `@?x@` is read as a mark, never reported as
    // UnknownSymbol.
    if (!(c.isPunct() || c.isSymbol()) || isMarkSymbol(c))
        return false;
    switch (c.unicode()) {
    case '\'':
    case '"':
    case '(':
    case ')':
    case '[':
    case ']':
    case '{':
    case '}':
    case '.':
    case ',':
    case '_':
    case 0x2018:
    case 0x2019:
    case 0x201c:
    case 0x201d:
    case 0xab:
    case 0xbb:
        return false;
    default:
        return true;
    }
}

/** Letters, digits, blanks, apostrophes, hyphens, dots; at least one letter; not too long. */
bool isValidName(QStringView name)
{
    // The letter check rejects pieces such as "2" or "--" as names. The end check rejects " key",
    // which the trimmed callers never pass but direct calls could.
    if (name.isEmpty() || name.size() > kMaxName)
        return false;
    bool letter = false;
    for (const QChar c : name) {
        if (c.isLetter()) {
            letter = true;
            continue;
        }
        if (c.isDigit() || c.isMark() || isBlank(c))
            continue;
        switch (c.unicode()) {
        case '\'':
        case 0x2019:
        case '-':
        case '_':
        case '.':
            continue;
        default:
            return false;
        }
    }
    return letter && !isBlank(name.front()) && !isBlank(name.back());
}

/** A whole number of at most six digits, with an optional minus sign. */
bool readNumber(QStringView s, qint32 *value)
{
    // A lone "-" leaves s empty and fails. Six digits cap the value at 999999, so v * 10 cannot
    // overflow qint32.
    bool negative = false;
    if (s.startsWith(QLatin1Char('-'))) {
        negative = true;
        s = s.mid(1);
    }
    if (s.isEmpty() || s.size() > kMaxDigits)
        return false;
    qint32 v = 0;
    for (const QChar c : s) {
        if (c.unicode() < '0' || c.unicode() > '9')
            return false;
        v = v * 10 + (c.unicode() - '0');
    }
    *value = negative ? -v : v;
    return true;
}

// Text means the `@` pair is prose and its closing `@` may open another mark. Mark means a mark
// was parsed. Problem means the piece is reported.
enum class Reading { Text, Mark, Problem };

QStringView trimmed(QStringView s)
{
    while (!s.isEmpty() && isBlank(s.front()))
        s = s.mid(1);
    while (!s.isEmpty() && isBlank(s.back()))
        s.chop(1);
    return s;
}

/** The range of a condition, "5..", "..0", "2..6"; false when it is none. */
bool readRange(QStringView token, Mark &mark)
{
    // Only the first ".." splits the token, so "1...5" leaves ".5" as the high end, and readNumber
    // rejects it.
    const qsizetype dots = token.indexOf(QLatin1String(".."));
    if (dots < 0)
        return false;
    const QStringView low = token.left(dots);
    const QStringView high = token.mid(dots + 2);
    if (low.isEmpty() && high.isEmpty())
        return false;
    if (!low.isEmpty() && !readNumber(low, &mark.low))
        return false;
    if (!high.isEmpty() && !readNumber(high, &mark.high))
        return false;
    mark.hasLow = !low.isEmpty();
    mark.hasHigh = !high.isEmpty();
    mark.hasRange = true;
    // A reversed range such as "6..2" fails here even though hasRange and both ends were already
    // stored in mark.
    return !(mark.hasLow && mark.hasHigh && mark.low > mark.high);
}

/** A mark that starts with its symbol: @+name@, @?name 2..6@. */
Reading readSymbolMark(QStringView content, Mark &mark, MarkProblem::Kind &problem)
{
    // The caller has already checked that content is non-empty and starts with a mark symbol, so
    // front() is valid.
    const QChar symbol = content.front();
    QStringView rest = trimmed(content.mid(1));
    if (rest.isEmpty()) {
        problem = MarkProblem::Kind::NoName;
        return Reading::Problem;
    }
    switch (symbol.unicode()) {
    case '+':
        mark.kind = MarkKind::Gain;
        break;
    case '-':
        mark.kind = MarkKind::Lose;
        break;
    case '*':
        mark.kind = MarkKind::Note;
        break;
    case '?':
        mark.kind = MarkKind::Test;
        break;
    default:
        mark.kind = MarkKind::TestNot;
        break;
    }
    // Set before the range and name checks so that any failure from here on is reported as
    // Malformed rather than NoName.
    problem = MarkProblem::Kind::Malformed;
    if (mark.isCondition()) {
        // Only the last blank-separated word may be a range. For "gold 2..6", blank lands on the
        // space, last is "2..6" and rest becomes "gold".
        qsizetype blank = rest.size() - 1;
        while (blank >= 0 && !isBlank(rest.at(blank)))
            --blank;
        const QStringView last = rest.mid(blank + 1);
        if (last.contains(QLatin1String(".."))) {
            if (!readRange(last, mark))
                return Reading::Problem;
            // With no blank (for "@?5..@"), blank is -1 and qMax gives 0, so rest is empty and the
            // mark is reported as NoName.
            rest = trimmed(rest.left(qMax<qsizetype>(blank, 0)));
            if (rest.isEmpty()) {
                problem = MarkProblem::Kind::NoName;
                return Reading::Problem;
            }
        }
    }
    if (!isValidName(rest))
        return Reading::Problem;
    mark.name = rest.toString();
    return Reading::Mark;
}

/** A score's change: "gold +10", "stamina -2", "stamina =20", "temperature =-3". */
Reading readScoreMark(QStringView content, Mark &mark)
{
    const QStringView s = trimmed(content);
    qsizetype i = s.size();
    // The piece is read from its end. For "temperature =-3", the digits are "3", then the "=-"
    // pair marks a negative Set, then op is '='.
    while (i > 0 && s.at(i - 1).isDigit())
        --i;
    const QStringView digits = s.mid(i);
    if (digits.isEmpty())
        return Reading::Text;
    bool negativeSet = false;
    if (i > 0 && s.at(i - 1) == QLatin1Char('-') && i > 1 && s.at(i - 2) == QLatin1Char('=')) {
        negativeSet = true;
        --i;
    }
    // Blanks are allowed between the operator and the digits, so "gold + 10" reads as Add 10.
    while (i > 0 && isBlank(s.at(i - 1)))
        --i;
    if (i == 0)
        return Reading::Text;
    const QChar op = s.at(i - 1);
    if (op != QLatin1Char('+') && op != QLatin1Char('-') && op != QLatin1Char('='))
        return Reading::Text;
    --i;
    // The name and the change stand apart: "a-1" is a word, not a change.
    if (i == 0 || !isBlank(s.at(i - 1)))
        return Reading::Text;
    const QStringView name = trimmed(s.left(i));
    if (!isValidName(name))
        return Reading::Text;
    qint32 value = 0;
    // readContent has preset problem to Malformed, so seven digits in "gold +1234567" are reported
    // under that kind.
    if (!readNumber(digits, &value))
        return Reading::Problem; // a change that looks meant, with a number too long
    mark.name = name.toString();
    if (op == QLatin1Char('=')) {
        mark.kind = MarkKind::Set;
        mark.value = negativeSet ? -value : value;
    } else {
        mark.kind = MarkKind::Add;
        mark.value = op == QLatin1Char('-') ? -value : value;
    }
    return Reading::Mark;
}

Reading readContent(QStringView content, const LinkSymbols &symbols, Mark &mark,
                    MarkProblem::Kind &problem)
{
    // Pieces over kMaxContent characters are taken as prose between two unrelated `@`, so they
    // raise no problem.
    if (content.isEmpty() || content.size() > kMaxContent)
        return Reading::Text;
    // A link symbol inside makes it link notation, which the link parser reads as such.
    if (content.contains(symbols.in) || content.contains(symbols.out))
        return Reading::Text;
    const QChar first = content.front();
    if (isMarkSymbol(first))
        return readSymbolMark(content, mark, problem);
    if (first.isLetterOrNumber()) {
        problem = MarkProblem::Kind::Malformed;
        return readScoreMark(content, mark);
    }
    // For "@#key@", '#' fails isMarkSymbol, and the valid name after it makes this an
    // UnknownSymbol report instead of text.
    if (isOtherSymbol(first) && isValidName(content.mid(1))) {
        problem = MarkProblem::Kind::UnknownSymbol;
        return Reading::Problem;
    }
    return Reading::Text;
}

/** `@` at `at` followed by a mark's symbol and a name's first letter: meant as a mark. */
bool looksMeant(QStringView text, qsizetype at)
{
    // Allows one space after the symbol, so "@+ brass key" still counts as meant, while "@ home"
    // does not.
    qsizetype i = at + 1;
    if (i >= text.size() || !isMarkSymbol(text.at(i)))
        return false;
    ++i;
    if (i < text.size() && text.at(i) == QLatin1Char(' '))
        ++i;
    return i < text.size() && text.at(i).isLetter();
}

} // namespace

ParagraphMarks readMarks(QStringView text, const LinkSymbols &symbols)
{
    ParagraphMarks out;
    const qsizetype n = text.size();
    qsizetype at = text.indexOf(QLatin1Char('@'));
    bool conditions = false;
    while (at >= 0) {
        qsizetype close = at + 1;
        // The closing `@` must be on the same line, so a mark never spans lines.
        while (close < n && text.at(close) != QLatin1Char('@') && !isLineEnd(text.at(close)))
            ++close;
        if (close >= n || text.at(close) != QLatin1Char('@')) {
            // No closing `@` on this line.
            if (looksMeant(text, at)) {
                qsizetype lineEnd = close;
                MarkProblem p;
                p.kind = MarkProblem::Kind::Unclosed;
                p.start = at;
                p.end = lineEnd;
                p.text = trimmed(text.mid(at, qMin(lineEnd - at, kUnclosedExcerpt))).toString();
                out.problems.append(p);
            }
            // The search resumes at the line end, so an `@` later on the same unclosed line is
            // never used as an opener.
            at = close < n ? text.indexOf(QLatin1Char('@'), close) : -1;
            continue;
        }
        Mark mark;
        MarkProblem::Kind problem = MarkProblem::Kind::Malformed;
        switch (readContent(text.mid(at + 1, close - at - 1), symbols, mark, problem)) {
        case Reading::Text:
            // The closing `@` may open the next mark: "a@b.com @+key@".
            at = close;
            continue;
        case Reading::Mark:
            mark.key = nameKey(mark.name);
            mark.start = at;
            mark.end = close + 1;
            conditions = conditions || mark.isCondition();
            out.marks.append(mark);
            break;
        case Reading::Problem: {
            MarkProblem p;
            p.kind = problem;
            p.start = at;
            p.end = close + 1;
            p.text = text.mid(at, close + 1 - at).toString();
            out.problems.append(p);
            break;
        }
        }
        at = text.indexOf(QLatin1Char('@'), close + 1);
    }
    // Links are scanned only when a condition needs one, which keeps paragraphs without conditions
    // cheap.
    if (!conditions)
        return out;

    // Each condition guards the first readable link after it, counted as the parser counts.
    QList<qsizetype> links;
    ScanLinks(text, symbols.in, symbols.out, [&links](const LinkToken &token) {
        if (token.kind == LinkToken::Kind::Link && token.valid)
            links.append(token.pos);
        return true;
    });
    bool unguarded = false;
    for (Mark &mark : out.marks) {
        if (!mark.isCondition())
            continue;
        // Finds the first link that starts at or after the condition's end, and its index is the
        // slot GameModel uses. lower_bound needs the positions in ascending order, as the scan
        // appends them.
        const auto next = std::lower_bound(links.cbegin(), links.cend(), mark.end);
        if (next != links.cend()) {
            mark.link = int(next - links.cbegin());
            continue;
        }
        MarkProblem p;
        p.kind = MarkProblem::Kind::NoLinkAfter;
        p.start = mark.start;
        p.end = mark.end;
        p.text = text.mid(mark.start, mark.end - mark.start).toString();
        out.problems.append(p);
        unguarded = true;
    }
    // NoLinkAfter problems are appended after all others, so sorting by start puts them back in
    // reading order. The stable sort keeps the order of problems that share a start.
    if (unguarded)
        std::stable_sort(
            out.problems.begin(), out.problems.end(),
            [](const MarkProblem &a, const MarkProblem &b) { return a.start < b.start; });
    return out;
}

QString nameKey(QStringView name)
{
    QString key;
    key.reserve(name.size());
    bool blank = false;
    for (const QChar c : name) {
        // A space seen before any kept character sets blank to false, and a trailing one is never
        // written, so "  Brass \t Key " gives "Brass Key" before case folding.
        if (c.isSpace()) {
            blank = !key.isEmpty();
            continue;
        }
        if (blank)
            key += QLatin1Char(' ');
        blank = false;
        key += c;
    }
    return key.toCaseFolded();
}

QString markText(const Mark &mark)
{
    const QLatin1Char at('@');
    switch (mark.kind) {
    case MarkKind::Gain:
        return QStringLiteral("@+") + mark.name + at;
    case MarkKind::Lose:
        return QStringLiteral("@-") + mark.name + at;
    case MarkKind::Note:
        return QStringLiteral("@*") + mark.name + at;
    case MarkKind::Add:
        // The sign is written apart from the magnitude, so a value of -2 prints as "@stamina -2@",
        // which readScoreMark reads back as Add -2.
        return at + mark.name + (mark.value < 0 ? QStringLiteral(" -") : QStringLiteral(" +")) +
               QString::number(qAbs(mark.value)) + at;
    case MarkKind::Set:
        return at + mark.name + QStringLiteral(" =") + QString::number(mark.value) + at;
    case MarkKind::Test:
    case MarkKind::TestNot:
        // Conditions leave the switch and are built below, where the range is written with
        // whichever ends it has: "5..", "..0" or "2..6".
        break;
    }
    QString s(at);
    s += QLatin1Char(mark.kind == MarkKind::Test ? '?' : '!');
    s += mark.name;
    if (mark.hasRange) {
        s += QLatin1Char(' ');
        if (mark.hasLow)
            s += QString::number(mark.low);
        s += QStringLiteral("..");
        if (mark.hasHigh)
            s += QString::number(mark.high);
    }
    return s + at;
}

QString describeMarkProblem(const MarkProblem &problem)
{
    QString reason;
    switch (problem.kind) {
    case MarkProblem::Kind::NoName:
        reason = TrMsg(QStringLiteral("Segno di gioco senza nome:"));
        break;
    case MarkProblem::Kind::UnknownSymbol:
        reason = TrMsg(QStringLiteral("Segno di gioco con un simbolo sconosciuto:"));
        break;
    case MarkProblem::Kind::Malformed:
        reason = TrMsg(QStringLiteral("Segno di gioco non leggibile:"));
        break;
    case MarkProblem::Kind::Unclosed:
        reason = TrMsg(QStringLiteral("Segno di gioco senza la @ di chiusura:"));
        break;
    case MarkProblem::Kind::NoLinkAfter:
        reason = TrMsg(QStringLiteral("Condizione senza un link dopo di sé:"));
        break;
    }
    // The reason and the piece are joined with one space, whatever the reason's translation.
    return reason + QLatin1Char(' ') + problem.text;
}

} // namespace game
