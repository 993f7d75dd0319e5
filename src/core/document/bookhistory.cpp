/*
 * Records edits to a book as steps that can be taken back and done again. A caller brackets each
 * edit with begin and end, calling touch or touchCreated before an entry changes. begin snapshots
 * the header (and every entry for whole steps); end reads the same keys again and keeps the step
 * only if something differs. Steps sit in a deque where m_index splits done from undone: a new
 * step discards the undone tail, and the oldest done steps go while the count or byte limits are
 * passed. undo and redo hand a step to restore, while m_clean follows the index that matches the
 * saved book.
 */
#include "core/document/bookhistory.h"

#include "core/i18n/trmsg.h"

#include <QHash>

#include <algorithm>
#include <array>
#include <memory>

namespace {

// Compares every paragraph field a step cares about; end uses it to tell a real change from none,
// so a field left out here would let a change to it be dropped as no change.
bool sameParagraph(const TParagrafo &a, const TParagrafo &b)
{
    return a.numero == b.numero && a.titolo == b.titolo && a.testo == b.testo &&
           a.stream == b.stream && a.link == b.link && a.link_n == b.link_n &&
           a.link_a == b.link_a && a.note == b.note && a.fisso == b.fisso && a.morte == b.morte &&
           a.finale == b.finale;
}

// Counts the allocated buffer (capacity), not the length, in QChar units: capacity 100 gives 200
// bytes.
qint64 stringBytes(const QString &s)
{
    return qint64(s.capacity()) * qint64(sizeof(QChar));
}

} // namespace

void BookHistory::setLimit(int limit)
{
    // A negative limit counts as 0, which turns recording off.
    m_limit = std::max(0, limit);
    // With recording off the history is emptied; the clean mark survives only if the book as it
    // stands is the saved one.
    if (!recording())
        clear(isClean());
    keepWithinLimits();
}

void BookHistory::setMemoryLimit(qint64 bytes)
{
    m_maxBytes = bytes;
    keepWithinLimits();
}

// Every index shifts down by one. If m_clean was 0, the saved state lay before the dropped step
// and can no longer be reached, so it becomes -1; m_clean 3 becomes 2.
void BookHistory::dropOldest()
{
    m_bytes -= m_steps.front().bytes;
    m_steps.pop_front();
    m_index = std::max(0, m_index - 1);
    m_clean = m_clean > 0 ? m_clean - 1 : -1;
}

void BookHistory::keepWithinLimits()
{
    // A renumbering of a large book holds every text it changed: the oldest steps make room.
    while (!m_steps.empty() && m_index > 0 &&
           (int(m_steps.size()) > m_limit || (m_bytes > m_maxBytes && m_steps.size() > 1)))
        dropOldest();
}

// Adds the Step and each Entry, plus each old testo, stream and titolo whose buffer differs from
// the one at the same index in after. Implicitly shared strings that the change kept point at the
// same data, so they are not counted.
qint64 BookHistory::heldBytes(const Step &step)
{
    qint64 bytes = qint64(sizeof(Step));
    for (size_t i = 0; i < step.before.size(); ++i) {
        const Entry &was = step.before[i];
        bytes += qint64(sizeof(Entry));
        // A created entry had no paragraph before, so it holds no text.
        if (!was.paragrafo)
            continue;
        const TParagrafo *now =
            i < step.after.size() && step.after[i].paragrafo ? &*step.after[i].paragrafo : nullptr;
        // A text the change kept is shared with the book; one it replaced lives on here.
        const auto add = [&](const QString &old, const QString *kept) {
            if (!kept || old.constData() != kept->constData())
                bytes += stringBytes(old);
        };
        add(was.paragrafo->testo, now ? &now->testo : nullptr);
        add(was.paragrafo->stream, now ? &now->stream : nullptr);
        add(was.paragrafo->titolo, now ? &now->titolo : nullptr);
    }
    return bytes;
}

BookHistory::Header BookHistory::headerOf(const Book &book)
{
    return Header{book.libro_titolo, book.libro_versione, book.libro_autore, book.iMaxParagrafo,
                  book.paragrafoprec};
}

// pos is the entry's current index, or negative when the key is absent. An absent key is still
// normalized so that m_touched and later lookups match the list's form.
BookHistory::Entry BookHistory::entryOf(const Book &book, const QString &key)
{
    Entry entry;
    const ListaParagrafi &lista = book.listaParagrafi;
    entry.pos = lista.find(key);
    if (entry.pos >= 0) {
        entry.key = lista.keyAt(entry.pos);
        entry.paragrafo = *lista.at(entry.pos);
    } else {
        entry.key = ListaParagrafi::normalizeKey(key);
    }
    return entry;
}

void BookHistory::begin(const Book &book, StepKind kind, const QList<qint32> &numbers, bool whole)
{
    if (!recording())
        return;
    // Every begin raises the depth, but only the outermost resets the step; an inner step's kind
    // and numbers are ignored.
    if (m_depth++ > 0) {
        // A step inside another joins it; a whole-book step inside keeps everything.
        if (whole && !m_open.whole) {
            // Touches every current key so none the whole-book change might alter goes unkept.
            m_open.whole = true;
            for (int i = 0; i < book.listaParagrafi.count(); ++i)
                touch(book, book.listaParagrafi.keyAt(i));
        }
        return;
    }
    m_open = Step();
    m_touched.clear();
    m_open.kind = kind;
    m_open.numbers = numbers;
    m_open.whole = whole;
    m_open.headerBefore = headerOf(book);
    // Keeps every entry with its position, and marks all keys touched so later touch calls add
    // nothing.
    if (whole) {
        const ListaParagrafi &lista = book.listaParagrafi;
        m_open.before.reserve(size_t(lista.count()));
        for (int i = 0; i < lista.count(); ++i) {
            m_open.before.push_back(Entry{i, lista.keyAt(i), *lista.at(i)});
            m_touched.insert(lista.keyAt(i));
        }
    }
}

void BookHistory::touch(const Book &book, const QString &key)
{
    if (m_depth == 0 || key.isEmpty())
        return;
    Entry entry = entryOf(book, key);
    // Only the first touch of a key counts: the step keeps the entry as it stood before its first
    // change.
    if (m_touched.contains(entry.key))
        return;
    m_touched.insert(entry.key);
    m_open.before.push_back(std::move(entry));
}

void BookHistory::touchCreated(const QString &key)
{
    if (m_depth == 0 || key.isEmpty())
        return;
    Entry entry;
    // Does not read the book, since the key may already be there; the entry is kept with no
    // paragraph, meaning absent before.
    entry.key = ListaParagrafi::normalizeKey(key);
    if (m_touched.contains(entry.key))
        return;
    m_touched.insert(entry.key);
    m_open.before.push_back(std::move(entry));
}

void BookHistory::name(qint32 numero)
{
    if (m_depth > 0 && !m_open.numbers.contains(numero))
        m_open.numbers.append(numero);
}

bool BookHistory::end(const Book &book)
{
    // An end without a begin returns false, and an inner end only lowers the depth.
    if (m_depth == 0 || --m_depth > 0)
        return false;
    Step step = std::move(m_open);
    m_open = Step();
    step.headerAfter = headerOf(book);
    bool changed = !(step.headerBefore == step.headerAfter);
    const ListaParagrafi &lista = book.listaParagrafi;
    // Entries are compared position by position, so a reorder with unchanged texts still counts as
    // a change.
    if (step.whole) {
        step.after.reserve(size_t(lista.count()));
        for (int i = 0; i < lista.count(); ++i)
            step.after.push_back(Entry{i, lista.keyAt(i), *lista.at(i)});
        changed = changed || step.after.size() != step.before.size();
        for (size_t i = 0; !changed && i < step.after.size(); ++i)
            changed = step.after[i].key != step.before[i].key ||
                      !sameParagraph(*step.after[i].paragrafo, *step.before[i].paragrafo);
    } else {
        step.after.reserve(step.before.size());
        for (const Entry &was : step.before) {
            // after stays aligned index by index with before, which heldBytes relies on.
            Entry now = entryOf(book, was.key);
            if (!changed) {
                changed = was.paragrafo.has_value() != now.paragrafo.has_value() ||
                          (now.paragrafo && !sameParagraph(*was.paragrafo, *now.paragrafo));
            }
            step.after.push_back(std::move(now));
        }
    }
    m_touched.clear();
    // An empty step is discarded without using an id.
    if (!changed)
        return false;
    // Ids start at 1 and only grow, so lastDoneId can use 0 for none.
    step.id = m_nextId++;
    step.bytes = heldBytes(step);
    // A new step ends every undone one: they can no longer be done again.
    while (int(m_steps.size()) > m_index) {
        m_bytes -= m_steps.back().bytes;
        m_steps.pop_back();
    }
    // The saved state lay among the discarded undone steps: with m_index 2 and m_clean 4 it is
    // gone, so m_clean becomes -1.
    if (m_clean > m_index)
        m_clean = -1;
    m_bytes += step.bytes;
    m_steps.push_back(std::move(step));
    ++m_index;
    keepWithinLimits();
    return true;
}

void BookHistory::clear(bool clean)
{
    m_steps.clear();
    m_bytes = 0;
    m_index = 0;
    m_clean = clean ? 0 : -1;
    m_depth = 0;
    m_open = Step();
    m_touched.clear();
}

// Shows at most six numbers: numbers 1 to 8 give "1, 2, 3, 4, 5, 6, …".
QString BookHistory::nameOf(const Step &step)
{
    QString numbers;
    const int shown = std::min<int>(int(step.numbers.size()), 6);
    for (int i = 0; i < shown; ++i) {
        if (i > 0)
            numbers += QStringLiteral(", ");
        numbers += QString::number(step.numbers[i]);
    }
    if (step.numbers.size() > shown)
        numbers += QStringLiteral(", …");
    const bool one = step.numbers.size() == 1;
    QString name;
    switch (step.kind) {
    case StepKind::Apply:
        name = TrMsg(QStringLiteral("l'applicazione del paragrafo"));
        break;
    case StepKind::Delete:
        name = one ? TrMsg(QStringLiteral("l'eliminazione del paragrafo"))
                   : TrMsg(QStringLiteral("l'eliminazione dei paragrafi"));
        break;
    case StepKind::Flags:
        name = one ? TrMsg(QStringLiteral("il cambio di stato del paragrafo"))
                   : TrMsg(QStringLiteral("il cambio di stato dei paragrafi"));
        break;
    case StepKind::Shuffle:
        // These kinds return at once and never show numbers.
        return TrMsg(QStringLiteral("lo shuffle"));
    case StepKind::BlockOperation:
        return TrMsg(QStringLiteral("l'operazione a blocchi"));
    case StepKind::UndoShuffle:
        return TrMsg(QStringLiteral("l'annullamento dello shuffle"));
    case StepKind::Font:
        return TrMsg(QStringLiteral("il cambio di font"));
    case StepKind::Replace:
        return TrMsg(QStringLiteral("la sostituzione"));
    case StepKind::Header:
        return TrMsg(QStringLiteral("la modifica dell'intestazione"));
    }
    return numbers.isEmpty() ? name : name + QLatin1Char(' ') + numbers;
}

QString BookHistory::undoName() const
{
    return canUndo() ? nameOf(m_steps[size_t(m_index - 1)]) : QString();
}

QString BookHistory::redoName() const
{
    return canRedo() ? nameOf(m_steps[size_t(m_index)]) : QString();
}

BookHistory::Restored BookHistory::restore(Book &book, const Step &step, bool forward)
{
    // forward redoes (before to after); false undoes (after to before).
    const std::vector<Entry> &from = forward ? step.before : step.after;
    const std::vector<Entry> &to = forward ? step.after : step.before;
    Restored restored;
    restored.kind = step.kind;
    restored.whole = step.whole;
    ListaParagrafi &lista = book.listaParagrafi;
    QList<int> removeAt;
    std::vector<ListaParagrafi::Placed> insertAt;
    if (step.whole) {
        // Every entry moved: the list is built again.
        for (const Entry &entry : from)
            removeAt.append(entry.pos);
        for (const Entry &entry : to) {
            insertAt.push_back(ListaParagrafi::Placed{
                entry.pos, entry.key, std::make_unique<TParagrafo>(*entry.paragrafo)});
            restored.changed.append(entry.key);
        }
    } else {
        // A paragraph on both sides is changed in place, so that whoever points at it (the
        // grid's rows) still does; only those that come or go are taken out or put back.
        QHash<QString, const Entry *> wanted;
        // Keys that exist on the target side.
        for (const Entry &entry : to) {
            if (entry.paragrafo)
                wanted.insert(entry.key, &entry);
        }
        for (const Entry &entry : from) {
            if (!entry.paragrafo)
                continue;
            const Entry *target = wanted.value(entry.key);
            if (target) {
                *lista.at(entry.pos) = *target->paragrafo;
                restored.changed.append(entry.key);
                wanted.remove(entry.key);
            } else {
                removeAt.append(entry.pos);
                restored.removed.append(entry.key);
            }
        }
        for (const Entry &entry : to) {
            // Keys still in wanted were absent on the source side, so they are inserted at their
            // recorded position.
            if (!entry.paragrafo || !wanted.contains(entry.key))
                continue;
            insertAt.push_back(ListaParagrafi::Placed{
                entry.pos, entry.key, std::make_unique<TParagrafo>(*entry.paragrafo)});
            restored.changed.append(entry.key);
        }
    }
    if (!removeAt.isEmpty() || !insertAt.empty())
        book.listaParagrafi.splice(std::move(removeAt), std::move(insertAt));
    const Header &header = forward ? step.headerAfter : step.headerBefore;
    const Header &was = forward ? step.headerBefore : step.headerAfter;
    // Only the three text fields are reported; iMaxParagrafo is restored silently.
    restored.header = header.titolo != was.titolo || header.versione != was.versione ||
                      header.autore != was.autore;
    book.libro_titolo = header.titolo;
    book.libro_versione = header.versione;
    book.libro_autore = header.autore;
    book.iMaxParagrafo = header.iMaxParagrafo;
    // Where F12 goes back to is a move of the reader's, not the book's; a renumbering moved it.
    if (step.whole)
        book.paragrafoprec = header.paragrafoprec;
    return restored;
}

BookHistory::Restored BookHistory::undo(Book &book)
{
    if (!canUndo())
        return Restored();
    // The index drops first, so it then points at the step being undone: with three steps and
    // index 3, step 2 is undone and the index becomes 2.
    --m_index;
    return restore(book, m_steps[size_t(m_index)], false);
}

BookHistory::Restored BookHistory::redo(Book &book)
{
    if (!canRedo())
        return Restored();
    ++m_index;
    return restore(book, m_steps[size_t(m_index - 1)], true);
}

quint64 BookHistory::lastDoneId() const
{
    return m_index > 0 ? m_steps[size_t(m_index - 1)].id : 0;
}

int BookHistory::stateOf(quint64 id) const
{
    for (int i = 0; i < int(m_steps.size()); ++i) {
        if (m_steps[size_t(i)].id == id)
            return i < m_index ? 1 : 0;
    }
    return -1;
}

qint64 BookHistory::approximateBytes(const Book &book) const
{
    // Seeds seen with the buffers of the book's own texts, so texts the book shares are never
    // counted. Each other buffer counts once across all steps, and empty strings are skipped.
    QSet<const void *> seen;
    const auto fields = [](const TParagrafo &p) {
        return std::array<const QString *, 5>{&p.titolo, &p.testo, &p.stream, &p.link, &p.note};
    };
    const ListaParagrafi &lista = book.listaParagrafi;
    for (int i = 0; i < lista.count(); ++i) {
        for (const QString *s : fields(*lista.at(i)))
            seen.insert(s->constData());
    }
    qint64 bytes = 0;
    const auto add = [&](const QString &s) {
        if (!s.isEmpty() && !seen.contains(s.constData())) {
            seen.insert(s.constData());
            bytes += stringBytes(s);
        }
    };
    for (const Step &step : m_steps) {
        bytes += qint64(sizeof(Step));
        for (const auto *side : {&step.before, &step.after}) {
            for (const Entry &entry : *side) {
                bytes += qint64(sizeof(Entry));
                add(entry.key);
                if (entry.paragrafo) {
                    for (const QString *s : fields(*entry.paragrafo))
                        add(*s);
                }
            }
        }
    }
    return bytes;
}
