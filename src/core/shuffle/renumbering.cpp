/*
 * Renumbers a book's paragraphs so that every link still leads to the same content. shuffleBook
 * and blockOperation check their input, build a NumberMap from old numbers to new, and pass it to
 * renumber. renumber checks that the map gives distinct numbers. It then stages each paragraph's
 * link spans and stream plan, in parallel for large books, before it touches anything, and refuses
 * on the first fault in book order. Only after that does it commit texts, numbers and link arrays
 * and rekey the list. Random choices come from a seeded mt19937 through draw, taken without
 * replacement by swap-remove.
 */
#include "core/shuffle/renumbering.h"

#include "core/i18n/trmsg.h"
#include "core/model/book.h"
#include "core/settings/log.h"

#include <QFile>
#include <QSet>
#include <QThread>

#include <algorithm>
#include <thread>
#include <vector>

namespace shuffle {
namespace {

const QString kZone = QStringLiteral("ShuffleBtnClick");

// Both fixed parts pass through TrMsg; the number between them is inserted as plain decimal.
QString paragraphMessage(qint32 numero, const char *tail)
{
    return TrMsg(QStringLiteral("Il paragrafo ")) + QString::number(numero) +
           TrMsg(QString::fromUtf8(tail));
}

// Outcome starts with ok false, so setting the message alone makes a refusal.
Outcome refuse(const QString &message)
{
    Outcome o;
    o.message = message;
    return o;
}

QString emptyBook()
{
    return TrMsg(QStringLiteral("Il libro non ha paragrafi!"));
}

QString missingTarget(qint32 numero, qint32 target)
{
    return paragraphMessage(numero, " ha un link al paragrafo ") + QString::number(target) +
           TrMsg(QStringLiteral(", che non esiste nel libro!"));
}

// The block dialog's own texts, shown as they are.
QString notValid(qint32 entry)
{
    return QStringLiteral("Il paragrafo ") + QString::number(entry) +
           QStringLiteral(" non è valido!");
}

QString notEmpty(qint32 entry)
{
    return QStringLiteral("Il paragrafo ") + QString::number(entry) +
           QStringLiteral(" non è vuoto!");
}

/** What a paragraph's renumbering takes, found before the book changes; small, not its texts. */
struct Staged
{
    QList<LinkSpan> spans;
    StreamPlan plan;
    enum class Fault { None, TextLink, Stream, MissingTarget } fault = Fault::None;
    qint32 missing = 0;
};

/**
 * Runs `work(i)` for every i in [from, to), spread over `threads` threads; each i is
 * independent of the others.
 */
template <typename Work> void forEachInParallel(int from, int to, int threads, const Work &work)
{
    // Clamping to count means a range of zero or fewer items takes the serial path and runs
    // nothing.
    const int count = to - from;
    threads = std::min(threads, count);
    if (threads <= 1) {
        for (int i = from; i < to; ++i)
            work(i);
        return;
    }
    std::vector<std::thread> pool;
    pool.reserve(size_t(threads - 1));
    // Thread t gets [from + count*t/threads, from + count*(t+1)/threads); qint64 keeps count*t
    // from overflowing. For count 10 and 3 threads that gives 0–3, 3–6 and 6–10.
    const auto range = [&](int t) {
        const int begin = from + int(qint64(count) * t / threads);
        const int end = from + int(qint64(count) * (t + 1) / threads);
        for (int i = begin; i < end; ++i)
            work(i);
    };
    for (int t = 1; t < threads; ++t)
        pool.emplace_back(range, t);
    // The calling thread does slice 0 itself, so only threads - 1 threads are started; joining
    // them all before returning keeps the references captured by `range` alive.
    range(0);
    for (std::thread &th : pool)
        th.join();
}

} // namespace

Renumbering::Renumbering(const LinkSymbols &symbols, quint32 seed)
    : m_symbols(symbols), m_generator(seed)
{}

quint32 Renumbering::draw(quint32 n)
{
    // Rejection keeps the draw uniform; the standard distributions differ between libraries.
    if (n <= 1)
        return 0;
    // mt19937 yields 0 to 2^32 - 1, so range is 2^32 and limit is the largest multiple of n not
    // above it. For n = 3, 2^32 mod 3 is 1, so only the single value 2^32 - 1 is redrawn.
    const quint64 range = quint64(std::mt19937::max()) + 1;
    const quint64 limit = range - range % n;
    quint64 r;
    do {
        r = m_generator();
    } while (r >= limit);
    return quint32(r % n);
}

// Picks without replacement: the drawn slot is overwritten by the last element and the list
// shrinks. `source` is a copy, so the caller's list is unchanged, and a short source yields fewer
// than `count` numbers.
QList<qint32> Renumbering::drawInOrder(QList<qint32> source, int count)
{
    QList<qint32> out;
    out.reserve(count);
    while (out.size() < count && !source.isEmpty()) {
        const qsizetype k = qsizetype(draw(quint32(source.size())));
        out.append(source.at(k));
        source[k] = source.last();
        source.removeLast();
    }
    return out;
}

// Each line is written as Latin-1 with CRLF endings over any existing file; a failed open or short
// write is only logged.
void Renumbering::writeTrace(const QString &suffix, const QStringList &lines) const
{
    if (m_workPrefix.isEmpty())
        return;
    QFile file(m_workPrefix + suffix);
    QByteArray bytes;
    for (const QString &line : lines) {
        bytes += line.toLatin1();
        bytes += "\r\n";
    }
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        Log(kZone, QStringLiteral("Impossibile scrivere ") + file.fileName(), 1);
}

// Numbers below 1 never raise `highest`, which starts at 0. For paragraphs {1, 2, 5} the result is
// {3, 4}; an empty book gives an empty list.
QList<qint32> Renumbering::freeNumbers(const Book &book)
{
    const ListaParagrafi &lista = book.listaParagrafi;
    qint32 highest = 0;
    for (int i = 0; i < lista.count(); ++i)
        highest = std::max(highest, lista.at(i)->numero);
    QList<qint32> free;
    for (qint32 k = 1; k <= highest; ++k) {
        if (lista.find(k) < 0)
            free.append(k);
    }
    return free;
}

// For paragraphs {1, 2, 5} and count 4: the free numbers 3 and 4, then 6 and 7 counting on from
// the highest.
QList<qint32> Renumbering::moveTargets(const Book &book, int count)
{
    QList<qint32> targets = freeNumbers(book);
    qint32 next = 0;
    for (int i = 0; i < book.listaParagrafi.count(); ++i)
        next = std::max(next, book.listaParagrafi.at(i)->numero);
    if (targets.size() > count)
        targets.resize(count);
    while (targets.size() < count)
        targets.append(++next);
    return targets;
}

bool Renumbering::startMoves(const Book &book, const QSet<qint32> &alsoFixed)
{
    const int start = book.listaParagrafi.find(qint32(1));
    return start >= 0 && !book.listaParagrafi.at(start)->fisso && !alsoFixed.contains(1);
}

Outcome Renumbering::shuffleBook(Book &book, const QSet<qint32> &alsoFixed)
{
    const ListaParagrafi &lista = book.listaParagrafi;
    const int n = lista.count();
    if (n == 0)
        return refuse(emptyBook());
    // A repeated number is refused before anything else, since the later checks assume each number
    // names one paragraph.
    QSet<qint32> seen;
    seen.reserve(n);
    qint32 highest = 0;
    for (int i = 0; i < n; ++i) {
        const qint32 numero = lista.at(i)->numero;
        if (seen.contains(numero))
            return refuse(paragraphMessage(numero, " compare più di una volta nel libro!"));
        seen.insert(numero);
        highest = std::max(highest, numero);
    }
    for (int i = 0; i < n; ++i) {
        if (lista.at(i)->numero < 1)
            return refuse(paragraphMessage(lista.at(i)->numero,
                                           " ha un numero fuori dall'intervallo da 1 a ") +
                          QString::number(n));
    }
    // Distinct numbers from 1 with no hole up to the highest are exactly 1 to N.
    for (qint32 k = 1; k <= highest; ++k) {
        // Passing this check makes the highest number equal n, which is what lets newNumber below
        // be indexed by paragraph number.
        if (!seen.contains(k)) {
            Log(kZone, QStringLiteral("Errore nello shuffle completo!!!"), 1);
            return refuse(TrMsg(QStringLiteral("Ci sono dei buchi nel LG (primo trovato: ")) +
                          QString::number(k) + TrMsg(QStringLiteral(")!")));
        }
    }

    // Only numbers not fixed by flag or by `alsoFixed` go into the pool, so fixed paragraphs keep
    // their places and the movable ones are permuted among themselves.
    QList<qint32> pool;
    for (int i = 0; i < n; ++i) {
        if (!lista.at(i)->fisso && !alsoFixed.contains(lista.at(i)->numero))
            pool.append(lista.at(i)->numero);
    }
    QStringList poolLines;
    for (const qint32 k : std::as_const(pool))
        poolLines.append(QString::number(k));
    writeTrace(QStringLiteral("shuffle.txt"), poolLines);

    NumberMap mapping;
    mapping.reserve(pool.size());
    if (!pool.isEmpty()) {
        // Indexed by old number; slot 0 stays unused, matching the leading "0" line of
        // scambio.txt.
        std::vector<qint32> newNumber(size_t(n) + 1);
        for (int i = 0; i < n; ++i) {
            const TParagrafo *p = lista.at(i);
            qint32 to = p->numero;
            if (!p->fisso && !alsoFixed.contains(p->numero)) {
                // Each movable paragraph, in list order, removes one number from the pool, so
                // every pool number is given out exactly once. Only real changes enter the
                // mapping.
                const qsizetype k = qsizetype(draw(quint32(pool.size())));
                to = pool.at(k);
                pool[k] = pool.last();
                pool.removeLast();
                if (to != p->numero)
                    mapping.insert(p->numero, to);
            }
            newNumber[size_t(p->numero)] = to;
        }
        QStringList scambio{QStringLiteral("0")};
        for (int k = 1; k <= n; ++k)
            scambio.append(QString::number(newNumber[size_t(k)]));
        writeTrace(QStringLiteral("scambio.txt"), scambio);
    }
    // An empty mapping still goes through renumber, which validates every link and re-parses the
    // link arrays.
    Outcome outcome = renumber(book, mapping);
    if (outcome.ok) {
        QStringList keys;
        // Read after renumber has rekeyed the list, so the trace shows the new order.
        for (int i = 0; i < lista.count(); ++i)
            keys.append(lista.keyAt(i));
        writeTrace(QStringLiteral("lista.txt"), keys);
    }
    return outcome;
}

Outcome Renumbering::blockOperation(Book &book, BlockMode mode, const QList<qint32> &first,
                                    const QList<qint32> &second)
{
    const ListaParagrafi &lista = book.listaParagrafi;
    if (lista.isEmpty())
        return refuse(emptyBook());
    const bool twoBlocks = mode == BlockMode::Scambia || mode == BlockMode::RimescolaEScambia;
    if (twoBlocks && (first.isEmpty() || second.isEmpty()))
        return refuse(TrMsg(QStringLiteral("I blocchi di paragrafi non possono essere vuoti!!")));
    if ((mode == BlockMode::RimescolaBlocco || mode == BlockMode::RimescolaNelLibro) &&
        first.isEmpty())
        return refuse(TrMsg(QStringLiteral("Il blocco di paragrafi non può essere vuoto!!")));
    // SpostaBlocco pairs the k-th entry of the first block with the k-th target, so it needs equal
    // sizes too.
    if ((twoBlocks || mode == BlockMode::SpostaBlocco) && first.size() != second.size())
        return refuse(
            TrMsg(QStringLiteral("Le due liste devono avere lo stesso numero di elementi!")));

    // Block entries must be distinct paragraphs of the book that are not fixed.
    QSet<qint32> taken;
    // `taken` is captured by reference, so an entry repeated in a block, or shared by both blocks,
    // fails. In RimescolaNelLibro the same test keeps the first block's own entries out of `rest`.
    const auto movable = [&](qint32 k) {
        const int pos = lista.find(k);
        return k > 0 && pos >= 0 && !lista.at(pos)->fisso && !taken.contains(k);
    };
    for (const qint32 k : first) {
        if (!movable(k))
            return refuse(notValid(k));
        taken.insert(k);
    }
    if (twoBlocks) {
        for (const qint32 k : second) {
            if (!movable(k))
                return refuse(notValid(k));
            taken.insert(k);
        }
    }
    // Move targets must be positive, distinct and not yet used by any paragraph.
    if (mode == BlockMode::SpostaBlocco) {
        QSet<qint32> targets;
        for (const qint32 k : second) {
            if (k < 1 || targets.contains(k))
                return refuse(notValid(k));
            if (lista.find(k) >= 0)
                return refuse(notEmpty(k));
            targets.insert(k);
        }
    }

    QList<qint32> partner;
    switch (mode) {
    case BlockMode::Scambia:
    case BlockMode::SpostaBlocco:
        partner = second;
        break;
    case BlockMode::RimescolaEScambia:
        partner = drawInOrder(second, int(second.size()));
        break;
    case BlockMode::RimescolaBlocco:
        partner = drawInOrder(first, int(first.size()));
        break;
    // `rest` holds the movable paragraphs outside the first block; as many of them as the block
    // has are drawn to exchange with it.
    case BlockMode::RimescolaNelLibro: {
        QList<qint32> rest;
        for (int i = 0; i < lista.count(); ++i) {
            const qint32 k = lista.at(i)->numero;
            if (movable(k))
                rest.append(k);
        }
        if (first.size() > rest.size())
            return refuse(TrMsg(QStringLiteral("Il numero di paragrafi da rimescolare deve essere "
                                               "minore o uguale dei rimanenti!")));
        partner = drawInOrder(rest, int(first.size()));
        break;
    }
    }

    NumberMap mapping;
    QStringList pairs;
    for (qsizetype k = 0; k < first.size(); ++k) {
        const qint32 a = first.at(k);
        const qint32 b = partner.at(k);
        pairs.append(QString::number(a) + QStringLiteral(" <---> ") + QString::number(b));
        if (a == b)
            continue;
        // In the exchange modes, first {3, 4} with partner {8, 9} gives 3→8, 8→3, 4→9 and 9→4. In
        // RimescolaBlocco, first {2, 5, 7} with partner {5, 7, 2} gives the cycle 2→5, 5→7, 7→2,
        // where adding the reverse pairs would clash.
        mapping.insert(a, b);
        // Within one shuffled block the contents move along a permutation; an exchange otherwise.
        if (mode != BlockMode::RimescolaBlocco && mode != BlockMode::SpostaBlocco)
            mapping.insert(b, a);
    }
    Outcome outcome = renumber(book, mapping);
    if (outcome.ok)
        outcome.log = pairs;
    return outcome;
}

Outcome Renumbering::renumber(Book &book, const NumberMap &mapping)
{
    ListaParagrafi &lista = book.listaParagrafi;
    const int n = lista.count();
    if (n == 0)
        return refuse(emptyBook());
    QSet<qint32> numbers;
    numbers.reserve(n);
    for (int i = 0; i < n; ++i) {
        const qint32 numero = lista.at(i)->numero;
        if (numbers.contains(numero))
            return refuse(paragraphMessage(numero, " compare più di una volta nel libro!"));
        numbers.insert(numero);
    }
    QSet<qint32> newNumbers;
    newNumbers.reserve(n);
    // A one-way map onto an existing number is refused here. For example, {3→8} while paragraph 8
    // exists leaves two paragraphs numbered 8.
    for (int i = 0; i < n; ++i) {
        const qint32 to = mapping.value(lista.at(i)->numero, lista.at(i)->numero);
        if (newNumbers.contains(to))
            return refuse(paragraphMessage(to, " compare più di una volta nel libro!"));
        newNumbers.insert(to);
    }

    // Every new text first; the book changes only once all are ready. Each paragraph's new
    // text depends on nothing but its own, so large books spread the work over the cores.
    std::vector<Staged> staged(static_cast<size_t>(n));
    // Each call writes only its own slot of `staged` and only reads the list, `numbers` and
    // `mapping`, so calls can run on any thread. A link value of 0 is not checked against the
    // book.
    const auto stage = [&](int i) {
        const TParagrafo *p = lista.at(i);
        Staged &s = staged[size_t(i)];
        QList<LinkSpan> spans;
        if (!FindLinks(p->testo, m_symbols.in, m_symbols.out, spans)) {
            s.fault = Staged::Fault::TextLink;
            return;
        }
        for (const LinkSpan &span : std::as_const(spans)) {
            if (span.value != 0 && !numbers.contains(span.value)) {
                s.fault = Staged::Fault::MissingTarget;
                s.missing = span.value;
                return;
            }
        }
        StreamPlan plan = planStreamLinks(p->stream, m_symbols, mapping);
        if (!plan.ok) {
            s.fault = Staged::Fault::Stream;
            return;
        }
        for (const qint32 t : std::as_const(plan.targets)) {
            if (t != 0 && !numbers.contains(t)) {
                s.fault = Staged::Fault::MissingTarget;
                s.missing = t;
                return;
            }
        }
        // Targets were only needed for the check; clearing them keeps the staged data small.
        plan.targets.clear();
        s.spans = std::move(spans);
        s.plan = std::move(plan);
    };
    constexpr int kSerialBelow = 512; // below this, starting threads costs more than it saves
    const int threads = n < kSerialBelow ? 1 : std::max(1, QThread::idealThreadCount());
    // Progress is reported once per chunk of at least 1% of the book, and 256 paragraphs when
    // threaded. For n = 1000 with several threads, chunks start at 0, 256, 512 and 768.
    const int step = std::max(std::max(1, n / 100), threads > 1 ? 256 : 1);
    for (int from = 0; from < n; from += step) {
        if (m_progress)
            m_progress(from, n);
        forEachInParallel(from, std::min(n, from + step), threads, stage);
    }
    // The first fault in book order, as a paragraph-by-paragraph pass would meet it.
    for (int i = 0; i < n; ++i) {
        const Staged &s = staged[size_t(i)];
        const qint32 numero = lista.at(i)->numero;
        switch (s.fault) {
        case Staged::Fault::None:
            continue;
        case Staged::Fault::TextLink:
            return refuse(TrMsg(QStringLiteral("Errore in un link di paragrafo al n°")) +
                          QLatin1Char(' ') + QString::number(numero));
        case Staged::Fault::Stream:
            return refuse(TrMsg(QStringLiteral("Errore nel paragrafo")) + QLatin1Char(' ') +
                          QString::number(numero));
        case Staged::Fault::MissingTarget:
            return refuse(missingTarget(numero, s.missing));
        }
    }

    // Each new text takes the place of its old one at once, so the book is never held twice.
    const auto commit = [&](int i) {
        TParagrafo *p = lista.at(i);
        Staged &s = staged[size_t(i)];
        p->testo = rewriteLinks(p->testo, s.spans, mapping);
        p->stream = applyStreamPlan(p->stream, s.plan);
        // Resetting the slot frees the plan, including any stream written anew, as soon as it has
        // been used.
        s = Staged();
        p->numero = mapping.value(p->numero, p->numero);
        // All 21 slots: a value left in the last one would name another content now.
        p->link_a.fill(0);
        Parser(p->testo, m_symbols.in, m_symbols.out, p->link, p->link_a, &p->link_n);
    };
    forEachInParallel(0, n, threads, commit);
    // Only now are all new numbers in place; the list is keyed by number, so it is rekeyed
    // afterwards.
    for (int i = 0; i < n; ++i)
        book.raiseMax(lista.at(i)->numero);
    lista.rekeyByNumero();
    // The stored previous paragraph follows its content to its new number.
    if (mapping.contains(book.paragrafoprec))
        book.paragrafoprec = mapping.value(book.paragrafoprec);
    if (m_progress)
        m_progress(n, n);

    Outcome outcome;
    outcome.ok = true;
    // Entries for numbers the book lacks, and entries that map a number to itself, are left out of
    // the reported mapping.
    for (auto it = mapping.cbegin(); it != mapping.cend(); ++it) {
        if (numbers.contains(it.key()) && it.key() != it.value())
            outcome.mapping.insert(it.key(), it.value());
    }
    return outcome;
}

} // namespace shuffle
