/*
 * Checks a book for broken, unreadable and self links, duplicate numbers, unreachable and dead-end
 * paragraphs, holes in the numbering and, optionally, spelling, and gathers figures per paragraph
 * and for the whole book. CheckBook walks the paragraphs once: it counts words, reads links
 * strictly through ScanLinks, reads game marks and records per-paragraph findings. Link targets
 * are kept as book positions in a flat adjacency list, firstLink plus linkTo. After the walk, it
 * chains copies of shared numbers, counts incoming links, runs a breadth-first search from the
 * start, and looks for holes in the numbering. Game findings follow when the book has marks, then
 * a stable sort. CheckResult and the name functions turn the result into counts and text.
 */
#include "core/check/bookcheck.h"

#include "core/check/gamefindings.h"
#include "core/i18n/trmsg.h"
#include "core/model/links.h"
#include "core/model/listaparagrafi.h"
#include "core/spelling/spellchecker.h"

#include <QStringList>

#include <algorithm>
#include <vector>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

/** Links one paragraph can hold, as the editor and the parser read them. */
constexpr int kMaxLinks = MAX_LINK + 1;
/** A run of missing numbers longer than this is one finding, not one per number. */
constexpr qint64 kLongHole = 100;
/** How much of the text around a lone link symbol the message shows. */
constexpr qsizetype kContext = 12;

/** The messages, translated once per check. */
struct Texts
{
    QString duplicate =
        TrMsg(QStringLiteral("Più paragrafi hanno questo numero, posizioni nel libro:"));
    QString missingTarget = TrMsg(QStringLiteral("Link a un paragrafo che non esiste:"));
    QString badLink = TrMsg(QStringLiteral("Link non leggibile:"));
    QString lonesymbol = TrMsg(QStringLiteral("Simbolo di link senza la sua coppia:"));
    QString tooManyLinks = TrMsg(QStringLiteral("Più di 21 link, il primo di troppo:"));
    QString unreachable = TrMsg(QStringLiteral("Nessun percorso dall'inizio porta qui"));
    QString deadEnd = TrMsg(QStringLiteral("Nessun link, e il paragrafo non è mortale né finale"));
    QString empty = TrMsg(QStringLiteral("Paragrafo senza testo"));
    QString hole =
        TrMsg(QStringLiteral("Numero senza paragrafo: lo shuffle rifiuta i libri con buchi"));
    QString holeRun = TrMsg(QStringLiteral("Numeri senza paragrafo, fino al"));
    QString selfLink = TrMsg(QStringLiteral("Il paragrafo rimanda a se stesso"));
    QString noEnding = TrMsg(QStringLiteral("Nessun paragrafo finale è raggiungibile dall'inizio"));
    QString endingWithLinks = TrMsg(QStringLiteral("Paragrafo mortale o finale con dei link"));
    QString spelling = TrMsg(QStringLiteral("Parole sconosciute:"));
};

/** What the strict reading of one paragraph's links gives. */
struct ParagraphLinks
{
    std::vector<qint32> targets;
    /** The first unreadable piece, already described; empty when all reads well. */
    QString error;
};

/** The words of a lone symbol and its neighbourhood, on its own line. */
QString context(QStringView testo, qsizetype pos, bool before)
{
    // The before side takes up to kContext characters ahead of the symbol, plus the symbol itself.
    // The after side takes the symbol plus up to kContext after it. For pos 20 and before, this is
    // positions 8 to 20.
    qsizetype from = before ? std::max<qsizetype>(0, pos - kContext) : pos;
    qsizetype to = before ? pos + 1 : std::min(testo.size(), pos + 1 + kContext);
    QStringView piece = testo.mid(from, to - from);
    // Stay on the symbol's own line.
    if (before) {
        // The before side keeps what follows the last line break. The after side cuts at the first
        // \r, or at the first \n if there is no \r.
        const qsizetype nl =
            std::max(piece.lastIndexOf(QLatin1Char('\n')), piece.lastIndexOf(QLatin1Char('\r')));
        if (nl >= 0)
            piece = piece.mid(nl + 1);
    } else {
        qsizetype nl = piece.indexOf(QLatin1Char('\r'));
        if (nl < 0)
            nl = piece.indexOf(QLatin1Char('\n'));
        if (nl >= 0)
            piece = piece.left(nl);
    }
    return piece.trimmed().toString();
}

// Only the first problem becomes the error, because setError ignores later ones. Every callback
// returns true, so the scan goes on, and the targets of all readable links are still collected.
ParagraphLinks readLinks(QStringView testo, const LinkSymbols &symbols, const Texts &texts)
{
    ParagraphLinks out;
    const auto setError = [&out](const QString &prefix, const QString &what) {
        if (out.error.isEmpty())
            out.error = prefix + QLatin1Char(' ') + what;
    };
    ScanLinks(testo, symbols.in, symbols.out, [&](const LinkToken &token) {
        switch (token.kind) {
        case LinkToken::Kind::CloseBeforeOpen:
        case LinkToken::Kind::CloseAtEnd:
            setError(texts.lonesymbol, context(testo, token.pos, true));
            return true;
        case LinkToken::Kind::OpenWithoutClose:
        case LinkToken::Kind::OpenBeforeOpen:
            setError(texts.lonesymbol, context(testo, token.pos, false));
            return true;
        case LinkToken::Kind::Link:
            break;
        }
        const auto written = [&] { return testo.mid(token.pos, token.end - token.pos).toString(); };
        if (!token.valid) {
            setError(texts.badLink, written());
            return true;
        }
        // The link that goes past the limit is reported, but it is still pushed. targets can
        // therefore hold more than kMaxLinks, and all of them count in the figures.
        if (out.targets.size() == size_t(kMaxLinks))
            setError(texts.tooManyLinks, written());
        out.targets.push_back(token.value);
        return true;
    });
    return out;
}

inline bool isSpace(QChar c)
{
    // Most texts are nearly all ASCII: answer those without the Unicode tables.
    const char16_t u = c.unicode();
    if (u < 0x80)
        return u == ' ' || (u >= '\t' && u <= '\r');
    return c.isSpace();
}

int countWords(QStringView text)
{
    // A word starts where a character that is no blank follows a blank (or the start).
    const auto blankAscii = [](char16_t u) { return u == ' ' || char16_t(u - '\t') <= 4; };
    const char16_t *src = text.utf16();
    const qsizetype n = text.size();
    int words = 0;
    bool inWord = false;
    qsizetype i = 0;
#ifdef __SSE2__
    // Sixteen ASCII characters at a time: a mask of the blanks, and the starts counted from it.
    const __m128i space = _mm_set1_epi16(' ');
    const __m128i beforeTab = _mm_set1_epi16('\t' - 1);
    const __m128i afterCr = _mm_set1_epi16('\r' + 1);
    const __m128i high = _mm_set1_epi16(short(0xFF80));
    const __m128i zero = _mm_setzero_si128();
    // Each step loads 16 UTF-16 units as two vectors. OR-ing them and masking with 0xFF80 tests
    // that all are below 0x80. At the first block with a non-ASCII unit, the loop breaks, and the
    // scalar loop resumes from that index with inWord intact.
    for (; i + 16 <= n; i += 16) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i *>(src + i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i *>(src + i + 8));
        const __m128i ascii = _mm_cmpeq_epi16(_mm_and_si128(_mm_or_si128(a, b), high), zero);
        if (_mm_movemask_epi8(ascii) != 0xFFFF)
            break; // not ASCII: the careful loop below
        const auto blanks = [&](__m128i v) {
            return _mm_or_si128(
                _mm_cmpeq_epi16(v, space),
                _mm_and_si128(_mm_cmpgt_epi16(v, beforeTab), _mm_cmplt_epi16(v, afterCr)));
        };
        // Packing the two 8-lane masks and taking movemask gives one bit per character. Bit k is
        // set when character i+k is a blank.
        const unsigned blank = unsigned(_mm_movemask_epi8(_mm_packs_epi16(blanks(a), blanks(b))));
        // Bit k of `before` says character k-1 was a blank. Bit 0 comes from the previous block
        // through inWord. For "ab cd", blank is bit 2, and the starts found are bits 0 and 3: two
        // words.
        const unsigned before = ((blank << 1) | (inWord ? 0u : 1u)) & 0xFFFFu;
        words += __builtin_popcount(~blank & before & 0xFFFFu);
        // The last character of the block, bit 15, carries over into the next block.
        inWord = (blank & 0x8000u) == 0;
    }
#endif
    for (; i < n; ++i) {
        const char16_t u = src[i];
        const bool blank = u < 0x80 ? blankAscii(u) : QChar::isSpace(char32_t(u));
        words += int(!blank && !inWord);
        inWord = !blank;
    }
    return words;
}

bool isBlank(QStringView text)
{
    // An empty text also counts as blank, since all_of is true on an empty range.
    return std::all_of(text.begin(), text.end(), isSpace);
}

// The other fields of CheckFinding keep their defaults unless the caller sets them, as is done for
// target and words.
CheckFinding finding(CheckKind kind, CheckSeverity severity, qint32 paragraph,
                     const QString &message)
{
    CheckFinding f;
    f.kind = kind;
    f.severity = severity;
    f.paragraph = paragraph;
    f.message = message;
    return f;
}

} // namespace

int CheckResult::count(CheckSeverity severity) const
{
    return int(std::count_if(findings.begin(), findings.end(),
                             [severity](const CheckFinding &f) { return f.severity == severity; }));
}

// The game-state count is shown only when a game search was run.
QString CheckResult::summary() const
{
    QString text = TrMsg(QStringLiteral("Errori:")) + QLatin1Char(' ') +
                   QString::number(count(CheckSeverity::Error)) + QStringLiteral(", ") +
                   TrMsg(QStringLiteral("Avvisi:")) + QLatin1Char(' ') +
                   QString::number(count(CheckSeverity::Warning)) + QStringLiteral(", ") +
                   TrMsg(QStringLiteral("Note:")) + QLatin1Char(' ') +
                   QString::number(count(CheckSeverity::Info));
    if (game.searched)
        text += QStringLiteral(", ") + TrMsg(QStringLiteral("Stati di gioco:")) + QLatin1Char(' ') +
                QString::number(game.states);
    return text;
}

CheckResult CheckBook(const ListaParagrafi &lista, const LinkSymbols &symbols,
                      const SpellChecker *speller, const game::GameCheckOptions &gameOptions)
{
    // Each message is translated once here, not once per finding.
    const Texts texts;
    // Each text is looked at for '@' while it is fresh from the word count: a book without
    // marks costs little more, and checks as it always did.
    game::BookMarksReader marksReader(lista, symbols);
    CheckResult result;
    CheckStatistics &stats = result.statistics;
    const int n = lista.count();
    stats.paragraphs = n;
    stats.perParagraph.resize(n);

    // Links as a flat adjacency list of book positions; -1 for a target the book lacks.
    std::vector<int> firstLink(size_t(n) + 1, 0);
    std::vector<int> linkTo;
    linkTo.reserve(size_t(n) * 4);
    std::vector<CheckFinding> findings;

    for (int i = 0; i < n; ++i) {
        const TParagrafo &p = *lista.at(i);
        ParagraphFigures &figures = stats.perParagraph[i];
        figures.numero = p.numero;
        figures.words = countWords(p.testo);
        // Marks must be read position by position, in order, before finish() is called after the
        // loop.
        const game::ParagraphMarks &paragraphMarks = marksReader.read(i);
        stats.words += figures.words;
        if (p.finale)
            ++stats.endings;
        if (p.morte)
            ++stats.deaths;

        ParagraphLinks links = readLinks(p.testo, symbols, texts);
        figures.linksOut = int(links.targets.size());
        stats.links += figures.linksOut;
        firstLink[size_t(i)] = int(linkTo.size());
        bool selfLink = false;
        for (const qint32 target : links.targets) {
            // find gives the first position holding the number, or -1. A link to a shared number
            // therefore resolves to its first copy.
            const int pos = lista.find(target);
            linkTo.push_back(pos);
            selfLink = selfLink || target == p.numero;
        }

        if (!links.error.isEmpty())
            findings.push_back(
                finding(CheckKind::LinkError, CheckSeverity::Error, p.numero, links.error));
        for (const game::MarkProblem &problem : paragraphMarks.problems)
            findings.push_back(finding(CheckKind::MarkError, CheckSeverity::Error, p.numero,
                                       game::describeMarkProblem(problem)));
        // Each missing target once, in the order first written.
        std::vector<qint32> missing;
        // The missing targets are deduplicated by searching the earlier entries. For missing
        // targets 5, 9, 5, one finding each is made for 5 and 9.
        for (size_t k = 0; k < links.targets.size(); ++k) {
            if (linkTo[size_t(firstLink[size_t(i)]) + k] < 0)
                missing.push_back(links.targets[k]);
        }
        for (size_t k = 0; k < missing.size(); ++k) {
            if (std::find(missing.begin(), missing.begin() + qsizetype(k), missing[k]) !=
                missing.begin() + qsizetype(k))
                continue;
            CheckFinding f =
                finding(CheckKind::MissingTarget, CheckSeverity::Error, p.numero,
                        texts.missingTarget + QLatin1Char(' ') + QString::number(missing[k]));
            f.target = missing[k];
            f.hasTarget = true;
            findings.push_back(f);
        }
        // A paragraph whose links failed to read is not also called a dead end. Death and ending
        // paragraphs are expected to have no links.
        if (links.targets.empty() && links.error.isEmpty() && !p.morte && !p.finale) {
            ++stats.deadEnds;
            findings.push_back(
                finding(CheckKind::DeadEnd, CheckSeverity::Warning, p.numero, texts.deadEnd));
        }
        if (isBlank(p.testo))
            findings.push_back(
                finding(CheckKind::Empty, CheckSeverity::Warning, p.numero, texts.empty));
        if (selfLink)
            findings.push_back(
                finding(CheckKind::SelfLink, CheckSeverity::Warning, p.numero, texts.selfLink));
        if ((p.morte || p.finale) && !links.targets.empty())
            findings.push_back(finding(CheckKind::EndingWithLinks, CheckSeverity::Info, p.numero,
                                       texts.endingWithLinks));
        // The copy is made only for a paragraph that has marks. isNull tells that no copy exists
        // yet. Each mark is overwritten with as many blanks as it has characters, so the text
        // keeps its positions for the speller.
        if (speller) {
            // Names in marks are the game's words, not the prose's: blanks for the speller.
            QString prose;
            for (const game::Mark &mark : paragraphMarks.marks) {
                if (prose.isNull())
                    prose = p.testo;
                prose.replace(mark.start, mark.end - mark.start,
                              QString(mark.end - mark.start, QLatin1Char(' ')));
            }
            const QStringList words =
                speller->unknownWords(prose.isNull() ? p.testo : prose, symbols);
            if (!words.isEmpty()) {
                CheckFinding f =
                    finding(CheckKind::Spelling, CheckSeverity::Info, p.numero,
                            texts.spelling + QLatin1Char(' ') + words.join(QStringLiteral(", ")));
                f.words = words;
                findings.push_back(f);
            }
        }
    }
    firstLink[size_t(n)] = int(linkTo.size());
    const game::BookMarks marks = marksReader.finish();

    // Copies of one number, chained from the first, which is the one links find.
    std::vector<int> nextCopy(size_t(n), -1);
    {
        // Each later copy is hung on the chain that starts at its first copy, using lastCopy as
        // the tail. For number 7 at positions 2, 5 and 9, this gives nextCopy[2] = 5, nextCopy[5]
        // = 9 and lastCopy[2] = 9.
        std::vector<int> lastCopy(size_t(n), -1);
        for (int i = 0; i < n; ++i) {
            const int first = lista.find(lista.at(i)->numero);
            if (first == i || first < 0)
                continue;
            int &tail = lastCopy[size_t(first)];
            nextCopy[size_t(tail < 0 ? first : tail)] = i;
            tail = i;
        }
        // Only first copies have a tail. Their finding lists every copy's position from 1, "3, 6,
        // 10" in the example above.
        for (int i = 0; i < n; ++i) {
            if (lastCopy[size_t(i)] < 0)
                continue;
            QStringList places;
            for (int c = i; c >= 0; c = nextCopy[size_t(c)])
                places << QString::number(c + 1);
            findings.push_back(
                finding(CheckKind::Duplicate, CheckSeverity::Error, lista.at(i)->numero,
                        texts.duplicate + QLatin1Char(' ') + places.join(QStringLiteral(", "))));
        }
    }

    // Only resolved links count. The same link written twice counts twice, and a link to a shared
    // number counts only for its first copy.
    for (int i = 0; i < n; ++i)
        for (int k = firstLink[size_t(i)]; k < firstLink[size_t(i) + 1]; ++k)
            if (linkTo[size_t(k)] >= 0)
                ++stats.perParagraph[linkTo[size_t(k)]].linksIn;

    // A book with no paragraphs gets no start, no reachability findings, no ending check and no
    // hole search.
    if (n > 0) {
        // The start: paragraph 1, or else the lowest number.
        int start = lista.find(qint32(1));
        if (start < 0) {
            start = 0;
            for (int i = 1; i < n; ++i)
                if (lista.at(i)->numero < lista.at(start)->numero)
                    start = i;
        }
        result.start = lista.at(start)->numero;
        result.hasStart = true;

        // Breadth first: the distance in links from the start to every paragraph.
        std::vector<int> distance(size_t(n), -1);
        std::vector<int> queue;
        queue.reserve(size_t(n));
        // A link to a shared number may mean any of its copies: each is reached with the first.
        const auto reach = [&](int to, int d) {
            for (int c = to; c >= 0; c = nextCopy[size_t(c)]) {
                if (distance[size_t(c)] < 0) {
                    distance[size_t(c)] = d;
                    queue.push_back(c);
                }
            }
        };
        reach(start, 0);
        // The vector with a moving head works as the queue. A position is queued at most once,
        // because its distance is set before it is pushed.
        for (size_t head = 0; head < queue.size(); ++head) {
            const int from = queue[head];
            for (int k = firstLink[size_t(from)]; k < firstLink[size_t(from) + 1]; ++k) {
                const int to = linkTo[size_t(k)];
                // If the first copy has already been reached, reach() has marked all its copies
                // too, so the check on `to` is enough.
                if (to >= 0 && distance[size_t(to)] < 0)
                    reach(to, distance[size_t(from)] + 1);
            }
        }
        // The shortest ending path is the smallest distance among reachable paragraphs marked
        // final.
        for (int i = 0; i < n; ++i) {
            const TParagrafo &p = *lista.at(i);
            if (distance[size_t(i)] < 0) {
                ++stats.unreachable;
                findings.push_back(finding(CheckKind::Unreachable, CheckSeverity::Warning, p.numero,
                                           texts.unreachable));
            } else if (p.finale && (stats.shortestEndingPath < 0 ||
                                    distance[size_t(i)] < stats.shortestEndingPath)) {
                stats.shortestEndingPath = distance[size_t(i)];
            }
        }
        // A book with no ending paragraph also gets this warning. With hasParagraph false, the
        // sort puts it after all paragraph findings.
        if (stats.shortestEndingPath < 0) {
            CheckFinding f =
                finding(CheckKind::NoEnding, CheckSeverity::Warning, 0, texts.noEnding);
            f.hasParagraph = false;
            findings.push_back(f);
        }

        // Numbers from 1 to the highest that no paragraph has.
        std::vector<qint64> numbers;
        numbers.reserve(size_t(n));
        for (int i = 0; i < n; ++i)
            numbers.push_back(lista.at(i)->numero);
        std::sort(numbers.begin(), numbers.end());
        qint64 expected = 1;
        for (const qint64 number : numbers) {
            if (number < expected)
                continue;
            const qint64 last = number - 1;
            // A gap longer than kLongHole is one finding, from its first missing number up to
            // `last`. For 1 and 150, that covers 2 to 149. A gap of 100 or fewer missing numbers
            // gives one finding per number.
            if (last - expected + 1 > kLongHole) {
                findings.push_back(
                    finding(CheckKind::Hole, CheckSeverity::Warning, qint32(expected),
                            texts.holeRun + QLatin1Char(' ') + QString::number(last)));
            } else {
                for (qint64 hole = expected; hole <= last; ++hole)
                    findings.push_back(
                        finding(CheckKind::Hole, CheckSeverity::Warning, qint32(hole), texts.hole));
            }
            expected = number + 1;
        }
    }

    // The game findings run only when the book has marks, and they add to the same list before
    // sorting.
    if (marks.hasGame())
        addGameFindings(lista, symbols, marks, gameOptions, findings, result.game);

    // By paragraph, whole-book findings last; within a paragraph in the order of the kinds.
    std::stable_sort(findings.begin(), findings.end(),
                     [](const CheckFinding &a, const CheckFinding &b) {
                         if (a.hasParagraph != b.hasParagraph)
                             return a.hasParagraph;
                         if (a.paragraph != b.paragraph)
                             return a.paragraph < b.paragraph;
                         return int(a.kind) < int(b.kind);
                     });
    result.findings = QList<CheckFinding>(findings.begin(), findings.end());
    return result;
}

QString checkKindName(CheckKind kind)
{
    switch (kind) {
    case CheckKind::Duplicate:
        return QStringLiteral("duplicate");
    case CheckKind::MissingTarget:
        return QStringLiteral("missing-target");
    case CheckKind::LinkError:
        return QStringLiteral("link-error");
    case CheckKind::Unreachable:
        return QStringLiteral("unreachable");
    case CheckKind::DeadEnd:
        return QStringLiteral("dead-end");
    case CheckKind::Empty:
        return QStringLiteral("empty");
    case CheckKind::Hole:
        return QStringLiteral("hole");
    case CheckKind::SelfLink:
        return QStringLiteral("self-link");
    case CheckKind::NoEnding:
        return QStringLiteral("no-ending");
    case CheckKind::EndingWithLinks:
        return QStringLiteral("ending-with-links");
    case CheckKind::Spelling:
        return QStringLiteral("spelling");
    // Kinds not listed here are the game kinds, which gameCheckKindName names.
    default:
        return gameCheckKindName(kind);
    }
}

QString checkSeverityName(CheckSeverity severity)
{
    switch (severity) {
    case CheckSeverity::Error:
        return QStringLiteral("error");
    case CheckSeverity::Warning:
        return QStringLiteral("warning");
    case CheckSeverity::Info:
        return QStringLiteral("info");
    }
    // This is reached only for a value outside the listed severities, and it gives an empty name.
    return QString();
}
