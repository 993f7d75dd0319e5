#include "core/document/bookdocument.h"

#include "core/model/fontrewrite.h"

#include "core/i18n/trmsg.h"
#include "core/model/buildinfo.h"
#include "core/model/filewrite.h"
#include "core/model/links.h"
#include "core/recovery/snapshot.h"
#include "core/settings/apppaths.h"
#include "core/settings/log.h"
#include "core/shuffle/undocopy.h"

#include <QFile>
#include <QFileInfo>

#include <memory>
#include <optional>
#include <utility>

namespace {
const QString kShuffleZone = QStringLiteral("ShuffleBtnClick");
} // namespace

/** One step of the history around an operation: what it touches is kept as it was, and the
 * step is closed (or dropped, when nothing changed) however the operation returns. */
class BookDocument::Step
{
public:
    Step(BookDocument &doc, StepKind kind, const QList<qint32> &numbers = {}, bool whole = false)
        : m_doc(doc)
    {
        m_doc.m_history.begin(m_doc.m_book, kind, numbers, whole);
    }
    ~Step()
    {
        const quint64 renumbering = m_doc.m_undoStep;
        const int was = renumbering ? m_doc.m_history.stateOf(renumbering) : -1;
        if (m_doc.m_history.end(m_doc.m_book)) {
            // A new step ended an undone renumbering: its copy is no longer the book before the
            // last renumbering still in force.
            if (was == 0 && m_doc.m_history.stateOf(renumbering) == -1)
                m_doc.forgetUndo();
            m_doc.refreshUndoAvailable();
            Q_EMIT m_doc.historyChanged();
        }
    }
    void touch(const QString &key) { m_doc.m_history.touch(m_doc.m_book, key); }
    void name(qint32 numero) { m_doc.m_history.name(numero); }
    Step(const Step &) = delete;
    Step &operator=(const Step &) = delete;

private:
    BookDocument &m_doc;
};

BookDocument::BookDocument(QObject *parent) : QObject(parent) {}

BookDocument::~BookDocument()
{
    if (!m_undoCopy.isEmpty())
        QFile::remove(m_undoCopy);
}

SaveOptions BookDocument::saveOptions() const
{
    SaveOptions options;
    options.symbols = m_symbols;
    options.version = m_version.isEmpty() ? GetBuild(TBuildInfo::biFull) : m_version;
    if (!m_textFont.isEmpty())
        options.textFormat.font = m_textFont;
    return options;
}

LoadOptions BookDocument::loadOptions(std::function<bool(const QString &)> askContinue) const
{
    LoadOptions options;
    options.symbols = m_symbols;
    if (!m_textFont.isEmpty())
        options.textFormat.font = m_textFont;
    options.askContinue = std::move(askContinue);
    return options;
}

void BookDocument::replaceBook(Book &read, const QString &path, bool utf8, bool modified,
                               Replacement why)
{
    m_replacement = why;
    const bool wasModified = m_modified;
    const QString oldPath = m_path;
    m_book.swap(read);
    m_path = path;
    m_modified = modified;
    m_utf8 = utf8;
    if (why == Replacement::OtherBook) {
        m_history.clear(!modified);
        Q_EMIT historyChanged();
    }
    loadProfile();
    Q_EMIT bookReplaced();
    if (m_path != oldPath)
        Q_EMIT pathChanged(m_path);
    if (modified != wasModified)
        Q_EMIT modifiedChanged(modified);
}

LoadResult BookDocument::open(const QString &path, std::function<bool(const QString &)> askContinue)
{
    // Read into a book of its own: the open book is replaced only by a book that was read.
    Book read;
    const LoadResult result = CaricaLibro(read, path, loadOptions(std::move(askContinue)));
    if (!result.ok())
        return result;
    forgetUndo(); // it belongs to the book open before
    replaceBook(read, path, result.layout == 4, false);
    return result;
}

LoadResult BookDocument::openRecovered(const QString &copyFile, const QString &bookPath,
                                       std::function<bool(const QString &)> askContinue)
{
    Book read;
    const LoadResult result = CaricaLibro(read, copyFile, loadOptions(std::move(askContinue)));
    if (!result.ok())
        return result;
    forgetUndo();
    // The next save writes the book in its own place, with the usual backups.
    replaceBook(read, bookPath, result.layout == 4, true);
    return result;
}

void BookDocument::openImported(Book &book, const QUuid &identity)
{
    forgetUndo();
    replaceBook(book, QString(), false, true);
    if (!identity.isNull())
        m_profile.id = identity; // kept once the book is saved under a name
}

void BookDocument::close()
{
    forgetUndo();
    Book empty;
    replaceBook(empty, QString(), false, false);
}

void BookDocument::setModified(bool modified)
{
    if (modified == m_modified)
        return;
    m_modified = modified;
    Q_EMIT modifiedChanged(modified);
}

void BookDocument::setHeader(const QString &titolo, const QString &versione, const QString &autore)
{
    if (m_book.libro_titolo == titolo && m_book.libro_versione == versione &&
        m_book.libro_autore == autore)
        return;
    Step step(*this, StepKind::Header);
    m_book.libro_titolo = titolo;
    m_book.libro_versione = versione;
    m_book.libro_autore = autore;
    setModified(true);
}

QString BookDocument::writeRefusal(const QString &path)
{
    // Standard output, a pipe or a device is written straight: its folder is not the question.
    if (IsStreamTarget(path))
        return QString();
    const QFileInfo info(path);
    const QFileInfo folder(info.absolutePath());
    // A folder that is missing is the writer's to report.
    if (folder.isDir() && !folder.isWritable())
        return TrMsg(QStringLiteral("La cartella del libro non è scrivibile:")) + QLatin1Char(' ') +
               folder.absoluteFilePath();
    if (info.exists() && !info.isWritable())
        return TrMsg(QStringLiteral("Il file del libro è di sola lettura:")) + QLatin1Char(' ') +
               info.absoluteFilePath();
    return QString();
}

bool BookDocument::utf8NoticeDue() const
{
    return !m_utf8 && BookNeedsUtf8(m_book, saveOptions());
}

SaveOutcome BookDocument::save(Backups backups)
{
    SaveOutcome outcome;
    if (m_book.listaParagrafi.isEmpty()) {
        outcome.status = SaveOutcome::Status::NothingToSave;
        outcome.message = TrMsg(QStringLiteral("Niente da salvare!"));
        return outcome;
    }
    if (m_path.isEmpty()) {
        outcome.status = SaveOutcome::Status::NeedsPath;
        return outcome;
    }
    return write(m_path, backups == Backups::Rotate);
}

SaveOutcome BookDocument::saveAs(const QString &path, EmptyBook empty, Backups backups)
{
    if (empty == EmptyBook::Refuse && m_book.listaParagrafi.isEmpty()) {
        SaveOutcome outcome;
        outcome.status = SaveOutcome::Status::NothingToSave;
        outcome.message = TrMsg(QStringLiteral("Niente da salvare!"));
        return outcome;
    }
    return write(path, backups == Backups::Rotate);
}

SaveOutcome BookDocument::write(const QString &path, bool backup)
{
    SaveOutcome outcome;
    // Said before anything is touched.
    const QString refusal = writeRefusal(path);
    if (!refusal.isEmpty()) {
        Log(QStringLiteral("scriviLibro"), refusal, 1);
        outcome.status = SaveOutcome::Status::Refused;
        outcome.message = refusal;
        return outcome;
    }
    SaveOptions options = saveOptions();
    options.backup = backup;
    // Standard output, a pipe or a device takes the book's bytes, not its name or its mark.
    const bool stream = IsStreamTarget(path);
    const SaveResult result = SalvaLibro(m_book, path, options);
    if (!result.ok) {
        if (result.backupFailed) {
            outcome.status = SaveOutcome::Status::BackupFailed;
            outcome.message =
                TrMsg(QStringLiteral("Impossibile creare la copia di sicurezza del libro:")) +
                QLatin1Char(' ') + result.error;
            return outcome;
        }
        outcome.status = SaveOutcome::Status::Failed;
        outcome.message = path + QStringLiteral(": ") + result.error;
        return outcome;
    }
    outcome.status = SaveOutcome::Status::Saved;
    outcome.switchedToUtf8 = result.utf8 && !m_utf8;
    m_utf8 = result.utf8;
    const bool wasModified = m_modified;
    const QString oldPath = m_path;
    if (!stream) {
        m_path = path;
        m_modified = false;
        m_history.markClean();
    }
    // Save as carries the language and identity: the book goes on under its new name.
    if (m_path != oldPath && !(m_profile == BookProfile()))
        storeProfile();
    forgetUndo(); // the undo copy is the book as it stood before the saved one
    if (m_path != oldPath)
        Q_EMIT pathChanged(m_path);
    // Written to a stream, the book is as unsaved as before: autosave keeps its copy.
    if (wasModified && !m_modified)
        Q_EMIT modifiedChanged(false);
    return outcome;
}

QString BookDocument::numberRangeMessage(qint32 typed)
{
    return typed > kMaxNumero ? TrMsg(QStringLiteral("Il massimo numero di paragrafi è 999!"))
                              : TrMsg(QStringLiteral("I numeri dei paragrafi vanno da 1 a 999!"));
}

ApplyResult BookDocument::applyParagraph(const ParagraphInput &input)
{
    ApplyResult result;
    const QString &key = input.key;
    if (key.isEmpty())
        return result;
    ListaParagrafi &lista = m_book.listaParagrafi;
    qint32 typed = 0;
    const bool numeric = ConvertiNumero(key, &typed);
    const qint32 held = input.heldNumero.value_or(typed);
    if (numeric && typed != held) {
        // A number typed over the one shown must not silently replace another paragraph, nor
        // create one the number field cannot go back to.
        if (lista.find(typed) >= 0) {
            if (!input.replaceConfirmed) {
                result.status = ApplyResult::Status::NeedsReplaceConfirmation;
                result.message = TrMsg(QStringLiteral("Il paragrafo ")) + QString::number(typed) +
                                 TrMsg(QStringLiteral(" esiste già: sostituirne il contenuto?"));
                return result;
            }
        } else if (typed < 1 || typed > kMaxNumero) {
            result.status = ApplyResult::Status::NumberOutOfRange;
            result.message = numberRangeMessage(typed);
            Log(QStringLiteral("numeroeditChange"), result.message, 1);
            return result;
        }
    }
    result.status = ApplyResult::Status::Applied;

    const int pos = lista.find(key);
    // The editor's own rewriting of a paragraph it only showed is kept, but is no step.
    bool silent = false;
    if (!input.authored && pos >= 0) {
        const TParagrafo *old = lista.at(pos);
        silent = old->titolo == input.titolo && old->testo == input.testo && old->numero == held &&
                 (!input.flags ||
                  (old->fisso == input.flags->fisso && old->morte == input.flags->morte &&
                   old->finale == input.flags->finale));
    }
    std::optional<Step> step;
    if (!silent) {
        step.emplace(*this, StepKind::Apply, QList<qint32>{numeric ? typed : 0});
        step->touch(key);
    }
    TParagrafo *p = nullptr;
    std::unique_ptr<TParagrafo> fresh;
    bool changed = false;
    bool wasEmpty = true;
    // A change of formatting alone leaves the mark to the typing that made it.
    bool formatted = false;
    if (pos < 0) {
        fresh = std::make_unique<TParagrafo>();
        p = fresh.get();
        p->numero = numeric ? typed : 0;
        m_book.raiseMax(p->numero);
        changed = true;
    } else {
        p = lista.at(pos);
        wasEmpty = p->testo.isEmpty();
        // Storing what was just loaded is no change; storing over another paragraph is.
        changed = p->titolo != input.titolo || p->testo != input.testo ||
                  (p->numero != held && p->stream != input.stream);
        formatted = p->stream != input.stream;
    }
    p->titolo = input.titolo;
    p->testo = input.testo;
    p->stream = input.stream;
    if (input.flags) {
        const ParagraphFlags &f = *input.flags;
        changed = changed || p->fisso != f.fisso || p->morte != f.morte || p->finale != f.finale;
        p->fisso = f.fisso;
        p->morte = f.morte;
        p->finale = f.finale;
    }

    // Every link that can be read counts, whatever unreadable piece stands beside it.
    QString links;
    Parser(p->testo, m_symbols.in, m_symbols.out, links, p->link_a, &p->link_n);
    p->link = links;
    // Targets the number field could never show are not created.
    const QString creatable = CreatableLinks(lista, links);
    result.refusedTargets = refusedTargets(links);
    if (step) {
        for (const QStringView piece :
             QStringView(creatable).split(QLatin1Char('*'), Qt::SkipEmptyParts))
            step->touch(piece.toString());
    }
    const QList<int> created = CreaNuoviLink(m_book, creatable, key);
    for (int at : created)
        result.createdTargets.append(lista.keyAt(at));
    changed = changed || !created.isEmpty();
    // The caller tells the author, and logs it, when it sees fit (once per change of the text).
    const LinkError error = TrovaErroreLink(p->testo, m_symbols.in, m_symbols.out);
    if (error.kind != LinkError::Kind::None)
        result.linkError = MessaggioErroreLink(p->numero, error);
    result.links = p->link;

    const int at = fresh ? lista.append(key, std::move(fresh)) : pos;
    result.created = at != pos;
    result.key = lista.keyAt(at);
    result.changed = changed;
    for (const QString &target : std::as_const(result.createdTargets))
        Q_EMIT paragraphChanged(target);
    if (changed || formatted)
        Q_EMIT paragraphChanged(result.key);
    // Paragraphs linking here show whether they link to an empty paragraph.
    if (wasEmpty != p->testo.isEmpty())
        emitLinkersOf({p->numero});
    if (changed)
        setModified(true);
    return result;
}

void BookDocument::emitLinkersOf(const QSet<qint32> &numbers)
{
    if (numbers.isEmpty())
        return;
    const ListaParagrafi &lista = m_book.listaParagrafi;
    // The usual case, one paragraph, without a lookup per link.
    const bool one = numbers.size() == 1;
    const qint32 only = *numbers.cbegin();
    for (int i = 0; i < lista.count(); ++i) {
        const TParagrafo *q = lista.at(i);
        bool linksHere = false;
        if (one) {
            forEachLink(*q, [&](qint32 target) { linksHere = linksHere || target == only; });
            linksHere = linksHere && q->numero != only;
        } else {
            forEachLink(*q, [&](qint32 target) {
                linksHere = linksHere || (target != q->numero && numbers.contains(target));
            });
        }
        if (linksHere)
            Q_EMIT paragraphChanged(lista.keyAt(i));
    }
}

int BookDocument::rewriteFont(const FontRewriteRequest &request)
{
    ListaParagrafi &lista = m_book.listaParagrafi;
    const int n = lista.count();
    std::vector<std::optional<QString>> streams(static_cast<size_t>(n));
    const auto work = [&] {
        for (int i = 0; i < n; ++i) {
            if (request.progress)
                request.progress(i, n);
            streams[size_t(i)] =
                StreamInFont(*lista.at(i), request.name, request.size, request.textFormat);
        }
        if (request.progress)
            request.progress(n, n);
    };
    if (request.run)
        request.run(work);
    else
        work();
    int changed = 0;
    Step step(*this, StepKind::Font);
    for (int i = 0; i < n; ++i) {
        if (!streams[size_t(i)])
            continue;
        step.touch(lista.keyAt(i));
        lista.at(i)->stream = std::move(*streams[size_t(i)]);
        ++changed;
        Q_EMIT paragraphChanged(lista.keyAt(i));
    }
    if (changed > 0)
        setModified(true);
    return changed;
}

bool BookDocument::changeParagraph(const QString &key,
                                   const std::function<bool(TParagrafo &)> &change)
{
    const int pos = m_book.listaParagrafi.find(key);
    if (pos < 0)
        return false;
    Step step(*this, StepKind::Apply, {m_book.listaParagrafi.at(pos)->numero});
    step.touch(key);
    if (change(*m_book.listaParagrafi.at(pos))) {
        Q_EMIT paragraphChanged(m_book.listaParagrafi.keyAt(pos));
        setModified(true);
    }
    return true;
}

void BookDocument::setFlags(const QStringList &keys, int fisso, int morte, int finale)
{
    if (keys.isEmpty())
        return;
    const ListaParagrafi &lista = m_book.listaParagrafi;
    Step step(*this, StepKind::Flags);
    for (const QString &key : keys) {
        const int pos = lista.find(key);
        if (pos < 0)
            continue;
        TParagrafo *p = lista.at(pos);
        step.touch(key);
        step.name(p->numero);
        if (fisso >= 0)
            p->fisso = fisso == 1;
        if (morte >= 0)
            p->morte = morte == 1;
        if (finale >= 0)
            p->finale = finale == 1;
        Q_EMIT paragraphChanged(lista.keyAt(pos));
    }
    setModified(true);
}

QString BookDocument::deletionRefusal(const QString &key) const
{
    const int pos = m_book.listaParagrafi.find(key);
    if (pos < 0)
        return QString();
    const qint32 numero = m_book.listaParagrafi.at(pos)->numero;
    if (!ThereIsLinkAtPar(m_book.listaParagrafi, numero))
        return QString();
    return TrMsg(QStringLiteral("Il paragrafo ")) + QString::number(numero) +
           TrMsg(QStringLiteral(" ha dei link, toglierli prima di eliminarlo."));
}

void BookDocument::emitRemoved(QStringList &keys)
{
    if (keys.isEmpty())
        return;
    Q_EMIT paragraphsRemoved(keys);
    keys.clear();
}

namespace {

/**
 * The keys of `keys` that can go together: none is linked to from a paragraph that stays.
 * Links between the paragraphs that go do not keep them (two paragraphs linking to each other
 * go together, or not at all).
 */
QStringList deletableTogether(const ListaParagrafi &lista, QStringList keys)
{
    for (bool changed = true; changed;) {
        changed = false;
        QHash<qint32, QString> going;
        for (const QString &key : std::as_const(keys))
            going.insert(lista.at(lista.find(key))->numero, key);
        QSet<QString> kept;
        for (int i = 0; i < lista.count(); ++i) {
            const TParagrafo *q = lista.at(i);
            if (going.contains(q->numero) && going.value(q->numero) == lista.keyAt(i))
                continue;
            forEachLink(*q, [&](qint32 target) {
                const auto it = going.constFind(target);
                if (it != going.constEnd())
                    kept.insert(*it);
            });
        }
        if (!kept.isEmpty()) {
            keys.removeIf([&kept](const QString &key) { return kept.contains(key); });
            changed = true;
        }
    }
    return keys;
}

} // namespace

DeleteOutcome BookDocument::deleteParagraphs(
    const QStringList &keys,
    const std::function<bool(const QString &question)> &continueAfterRefusal)
{
    DeleteOutcome outcome;
    ListaParagrafi &lista = m_book.listaParagrafi;
    QStringList named;
    for (const QString &key : keys) {
        const int pos = lista.find(key);
        if (pos >= 0 && !named.contains(lista.keyAt(pos)))
            named.append(lista.keyAt(pos));
    }
    // Every question is asked before anything goes, so that what goes never leaves a link to a
    // paragraph that went.
    const QStringList deletable = deletableTogether(lista, named);
    QStringList chosen;
    bool stopped = false;
    for (const QString &key : std::as_const(named)) {
        if (deletable.contains(key)) {
            chosen.append(key);
            continue;
        }
        const QString refusal = deletionRefusal(key);
        const QString question =
            refusal + TrMsg(QStringLiteral(" Continuare con i paragrafi successivi?"));
        if (continueAfterRefusal && continueAfterRefusal(question))
            continue;
        outcome.refusal = refusal;
        stopped = true;
        break;
    }
    // Those after the refusal stay, and whatever they link to with them.
    if (stopped)
        chosen = deletableTogether(lista, chosen);
    if (chosen.isEmpty())
        return outcome;

    // Every paragraph that goes is kept as it stands before the first goes: an undo puts each
    // back where it was.
    Step step(*this, StepKind::Delete);
    for (const QString &key : std::as_const(chosen))
        step.touch(key);
    for (const QString &key : std::as_const(chosen)) {
        const int pos = lista.find(key);
        step.name(lista.at(pos)->numero);
        lista.deleteAt(pos);
        outcome.removed.append(key);
    }
    setModified(true);
    QStringList removed = outcome.removed;
    emitRemoved(removed);
    return outcome;
}

qint32 BookDocument::primoLibero(const QSet<qint32> &alsoTaken) const
{
    // Past the highest number seen no paragraph can stand.
    for (qint32 n = 1;; ++n) {
        if (!alsoTaken.contains(n) &&
            (n > m_book.iMaxParagrafo || m_book.listaParagrafi.find(n) < 0))
            return n;
    }
}

bool BookDocument::creatableTarget(qint32 target) const
{
    return (target >= 1 && target <= kMaxNumero) || m_book.listaParagrafi.find(target) >= 0;
}

QStringList BookDocument::refusedTargets(QStringView links) const
{
    QStringList warnings;
    QList<qint32> named;
    const auto pieces = links.split(QLatin1Char('*'), Qt::SkipEmptyParts);
    for (const QStringView piece : pieces) {
        qint32 value = 0;
        if (!ConvertiNumero(piece, &value) || creatableTarget(value) || named.contains(value))
            continue;
        named.append(value);
        warnings << TrMsg(QStringLiteral("Il link ")) + m_symbols.in + piece.toString() +
                        m_symbols.out +
                        TrMsg(QStringLiteral(
                            " porta a un numero fuori da 1 a 999: il paragrafo non viene creato."));
    }
    return warnings;
}

RenumberOutcome BookDocument::renumber(const RenumberRequest &request)
{
    RenumberOutcome result;
    if (m_book.listaParagrafi.isEmpty()) {
        result.message = TrMsg(QStringLiteral("Il libro non ha paragrafi!"));
        return result;
    }
    const bool wasModified = m_modified;
    const QString prefix =
        request.keepUndo || request.workFiles ? shuffle::workFilePrefix(m_path) : QString();

    // The undo copy is the book as it stands now, written aside until the renumbering succeeds.
    const QString undoCopy = prefix + QStringLiteral(".undo");
    const QString pending = undoCopy + QStringLiteral(".new");
    std::optional<Step> step;
    step.emplace(*this, request.block ? StepKind::BlockOperation : StepKind::Shuffle,
                 QList<qint32>{}, true);
    // Run elsewhere, the work has a book of its own: the open one is read meanwhile.
    std::unique_ptr<Book> copy = request.run ? copyBook(m_book) : nullptr;
    Book &target = copy ? *copy : m_book;
    const SaveOptions options = saveOptions();
    SaveResult copied;
    copied.ok = true;
    shuffle::Outcome outcome;
    // The log lines come in the order they always did (the log is safe from any thread).
    const auto work = [&] {
        if (request.keepUndo) {
            copied = shuffle::writeBookCopy(target, pending, options);
            if (!copied.ok) {
                Log(kShuffleZone, QStringLiteral("copia per l'undo non scritta: ") + copied.error,
                    1);
                return;
            }
        }
        shuffle::Renumbering renumbering(m_symbols, request.seed);
        if (request.progress)
            renumbering.setProgress(request.progress);
        if (!request.block) {
            Log(kShuffleZone, QStringLiteral("Esecuzione di uno shuffle completo"), 3);
            if (request.workFiles)
                renumbering.setWorkFilePrefix(prefix);
            outcome = renumbering.shuffleBook(target, request.alsoFixed);
            if (outcome.ok)
                Log(kShuffleZone, QStringLiteral("Fine shuffle completo"), 3);
        } else {
            Log(kShuffleZone, QStringLiteral("shuffle a blocchi"), 3);
            outcome = renumbering.blockOperation(target, *request.block, request.firstBlock,
                                                 request.secondBlock);
            for (const QString &line : std::as_const(outcome.log))
                Log(kShuffleZone, line, 3);
            if (outcome.ok)
                Log(kShuffleZone, QStringLiteral("Fine shuffle a blocchi"), 3);
        }
    };
    if (request.run)
        request.run(work);
    else
        work();
    if (!copied.ok) {
        result.message =
            TrMsg(QStringLiteral("Impossibile scrivere la copia per annullare lo shuffle:")) +
            QLatin1Char(' ') + pending + QStringLiteral(" [ ") + copied.error +
            QStringLiteral(" ]");
        return result;
    }
    if (copy && outcome.ok)
        m_book.swap(*copy);
    if (request.workFiles) {
        for (const char *suffix : {"shuffle.txt", "lista.txt", "scambio.txt"})
            QFile::remove(prefix + QLatin1String(suffix));
    }

    if (!outcome.ok) {
        if (request.keepUndo)
            QFile::remove(pending);
        Log(kShuffleZone, outcome.message, 1);
        result.message = outcome.message;
        return result;
    }
    const quint64 newest = m_history.lastDoneId();
    step.reset();
    // A renumbering that moved nothing is no step: its copy is then the undo.
    const quint64 renumbering = m_history.lastDoneId() != newest ? m_history.lastDoneId() : 0;
    if (request.keepUndo) {
        if (!m_undoCopy.isEmpty() && m_undoCopy != undoCopy)
            QFile::remove(m_undoCopy);
        QFile::remove(undoCopy);
        if (QFile::rename(pending, undoCopy)) {
            m_undoCopy = undoCopy;
            m_undoFilename = m_path;
            m_undoModified = wasModified;
            m_undoStep = renumbering;
        } else {
            Log(kShuffleZone, QStringLiteral("copia per l'undo non spostata: ") + undoCopy, 1);
            QFile::remove(pending);
            m_undoCopy.clear();
        }
        refreshUndoAvailable();
    } else {
        forgetUndo(); // an older copy is no longer the book before the last renumbering
    }
    result.ok = true;
    result.mapping = outcome.mapping;
    m_replacement = Replacement::Renumbered;
    Q_EMIT bookReplaced();
    setModified(true);
    return result;
}

bool BookDocument::canUndoRenumbering() const
{
    return !m_undoCopy.isEmpty() && (m_undoStep == 0 || m_history.stateOf(m_undoStep) != 0);
}

void BookDocument::refreshUndoAvailable()
{
    const bool available = canUndoRenumbering();
    if (available == m_undoAvailable)
        return;
    m_undoAvailable = available;
    Q_EMIT undoAvailableChanged(available);
}

LoadResult BookDocument::undoRenumbering(std::function<bool(const QString &)> askContinue)
{
    LoadResult result;
    if (!canUndoRenumbering())
        return result;
    if (m_undoStep != 0 && m_history.stateOf(m_undoStep) == 1) {
        // Back through the history, so that every step taken back can be done again.
        applyPendingEdits();
        while (m_history.stateOf(m_undoStep) == 1)
            restored(m_history.undo(m_book), false);
        // A mark the history never saw (typing the editor had not applied) still stands.
        setModified(m_undoModified || !m_history.isClean());
        forgetUndo();
        result.status = LoadResult::Status::Loaded;
        result.layout = m_utf8 ? 4 : 3;
        return result;
    }
    // Read aside: the open book is replaced only when the copy reads whole.
    Book restored;
    result = CaricaLibro(restored, m_undoCopy, loadOptions(std::move(askContinue)));
    if (!result.ok()) {
        Log(QStringLiteral("Undoshuffle"), result.message, 1);
        result.message = TrMsg(QStringLiteral("Impossibile annullare lo shuffle:")) +
                         QLatin1Char(' ') + result.message;
        return result;
    }
    // The copy's layout says how it was written aside, not how the book was last saved.
    {
        Step step(*this, StepKind::UndoShuffle, {}, true);
        replaceBook(restored, m_undoFilename, m_utf8, m_undoModified, Replacement::Renumbered);
    }
    forgetUndo();
    return result;
}

void BookDocument::forgetUndo()
{
    if (m_undoCopy.isEmpty())
        return;
    QFile::remove(m_undoCopy);
    m_undoCopy.clear();
    m_undoStep = 0;
    refreshUndoAvailable();
}

bool BookDocument::undo()
{
    applyPendingEdits(true);
    if (!m_history.canUndo())
        return false;
    restored(m_history.undo(m_book));
    return true;
}

bool BookDocument::redo()
{
    // What the editor holds goes in first; when that was a change, it ended every undone step
    // and there is nothing left to redo, but nothing typed is lost either.
    applyPendingEdits(true);
    if (!m_history.canRedo())
        return false;
    restored(m_history.redo(m_book));
    return true;
}

void BookDocument::restored(const BookHistory::Restored &what, bool mark)
{
    m_restoring = true;
    if (what.whole) {
        m_replacement = Replacement::Renumbered;
        Q_EMIT bookReplaced();
    } else {
        if (!what.removed.isEmpty())
            Q_EMIT paragraphsRemoved(what.removed);
        QSet<qint32> numbers;
        for (const QString &key : what.changed) {
            Q_EMIT paragraphChanged(key);
            qint32 n = 0;
            if (ConvertiNumero(key, &n))
                numbers.insert(n);
        }
        for (const QString &key : what.removed) {
            qint32 n = 0;
            if (ConvertiNumero(key, &n))
                numbers.insert(n);
        }
        emitLinkersOf(numbers);
    }
    m_restoring = false;
    Q_EMIT stepRestored(what.changed + what.removed, what.header);
    if (mark) {
        setModified(!m_history.isClean());
        refreshUndoAvailable();
    }
    Q_EMIT historyChanged();
}

void BookDocument::loadProfile()
{
    m_profile = bookprofile::load(AppPaths::configFile(), m_path);
}

void BookDocument::storeProfile()
{
    if (m_path.isEmpty())
        return;
    if (m_profileWriter)
        m_profileWriter(m_path, m_profile);
    else
        bookprofile::store(AppPaths::configFile(), m_path, m_profile);
}

QUuid BookDocument::identity()
{
    if (m_profile.id.isNull()) {
        m_profile.id = QUuid::createUuid();
        storeProfile();
    }
    return m_profile.id;
}

void BookDocument::setLanguage(const QString &language)
{
    if (m_profile.language == language)
        return;
    m_profile.language = language;
    storeProfile();
}

replace::Outcome BookDocument::replaceAll(const QList<replace::ParagraphEdit> &edits)
{
    replace::Outcome outcome;
    if (edits.isEmpty())
        return outcome;
    // One step however many paragraphs change.
    Step step(*this, StepKind::Replace);
    for (const replace::ParagraphEdit &edit : edits)
        step.touch(edit.key);
    QStringList dependents;
    outcome.created = replace::applyEdits(m_book, edits, m_symbols, &dependents);
    for (const QString &key : std::as_const(outcome.created))
        m_history.touchCreated(key);
    for (const replace::ParagraphEdit &edit : edits) {
        if (m_book.listaParagrafi.byKey(edit.key))
            outcome.changed.append(edit.key);
    }
    for (const QStringList *keys : {&outcome.created, &outcome.changed, &dependents}) {
        for (const QString &key : *keys)
            Q_EMIT paragraphChanged(key);
    }
    setModified(true);
    return outcome;
}
