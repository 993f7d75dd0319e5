#pragma once

#include "core/document/bookhistory.h"
#include "core/document/bookprofile.h"
#include "core/model/book.h"
#include "core/model/bookfile.h"
#include "core/model/links.h"
#include "core/replace/replace.h"
#include "core/rtf/rtfdocument.h"
#include "core/shuffle/renumbering.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <optional>

/** The three flags of a paragraph. */
struct ParagraphFlags
{
    bool fisso = false;
    bool morte = false;
    bool finale = false;
};

/** What an apply stores: the paragraph as the editor holds it. */
struct ParagraphInput
{
    /** The number field's text: the key the paragraph is stored under. */
    QString key;
    /** The paragraph the editor holds; unset takes the key's number. */
    std::optional<qint32> heldNumero;
    QString titolo;
    /** Plain text, lines separated by CR LF. */
    QString testo;
    /** The formatted text as a whole RTF document. */
    QString stream;
    /** Unset leaves the flags as they are. */
    std::optional<ParagraphFlags> flags;
    /** The author agreed to store over another existing paragraph. */
    bool replaceConfirmed = false;
    /**
     * The author edited the paragraph since it was shown. Without an edit, a change of the
     * stored formatting alone (the editor's own way of writing it) is no step to undo.
     */
    bool authored = true;
};

struct ApplyResult
{
    enum class Status {
        /** Stored (possibly with the link error or refused target below). */
        Applied,
        /** Nothing stored: `message` asks whether to replace another paragraph; call again with
         * replaceConfirmed, or under the held number. */
        NeedsReplaceConfirmation,
        /** Nothing stored: the number is outside 1 to 999; `message` says so. */
        NumberOutOfRange,
        /** Nothing stored: the key is empty. */
        NothingToApply,
    };
    Status status = Status::NothingToApply;
    QString message;
    /** Key of the stored paragraph. */
    QString key;
    /** The paragraph was new. */
    bool created = false;
    /** The stored link list (what the link field shows). */
    QString links;
    /** Why the links could not be read, ready to show as an error; empty when they read well. */
    QString linkError;
    /** Each link target outside 1 to 999 that was not created, ready to show as warnings. */
    QStringList refusedTargets;
    /** Keys of the link targets created empty. */
    QStringList createdTargets;
    /** The book changed. */
    bool changed = false;
};

struct SaveOutcome
{
    enum class Status {
        Saved,
        /** The book has no paragraphs; `message` says so. */
        NothingToSave,
        /** No path yet: the caller asks for one and calls saveAs. */
        NeedsPath,
        /** The folder or file cannot be written; nothing touched. `message` says why: the
         * caller may offer "Save as". */
        Refused,
        /** The write failed; the old file and backups are whole. `message` is "path: reason". */
        Failed,
        /** The backup copy could not be made, so nothing was written and every older copy is
         * whole; `message` says why. The caller may save again without the copy. */
        BackupFailed,
    };
    Status status = Status::Failed;
    QString message;
    /** This save was the first in the layout older versions cannot read. */
    bool switchedToUtf8 = false;

    bool ok() const { return status == Status::Saved; }
};

struct DeleteOutcome
{
    /** Keys of the paragraphs deleted, in order. */
    QStringList removed;
    /** The warning for the paragraph that stopped the deletion (others link to it); empty when
     * none did. */
    QString refusal;
};

/** One renumbering: the whole book, or a block operation. */
struct RenumberRequest
{
    std::optional<shuffle::BlockMode> block;
    QList<qint32> firstBlock;
    QList<qint32> secondBlock;
    quint32 seed = 0;
    /** Numbers a whole-book shuffle keeps in place for this run, without setting their flag. */
    QSet<qint32> alsoFixed;
    std::function<void(int done, int total)> progress;
    /** Keep an undo copy of the book as it stands (the editor); the command line keeps none. */
    bool keepUndo = true;
    /** Write the whole-book shuffle's trace files beside the book while it runs. */
    bool workFiles = true;
    /**
     * Runs the long part (the undo copy written, the paragraphs renumbered) and returns when it
     * is done; it then works on a copy of the book that replaces the book once it succeeded, so
     * it may run on another thread (`progress` is then called from there). Unset: run here.
     */
    std::function<void(const std::function<void()> &work)> run;
};

/** Every paragraph of the book in one font and size (the font rewrite of the preferences). */
struct FontRewriteRequest
{
    QString name;
    int size = 10;
    /** The format a paragraph stored without RTF starts from. */
    rtf::CharFormat textFormat;
    std::function<void(int done, int total)> progress;
    /** Runs the reading part, which may go on another thread; unset: here. */
    std::function<void(const std::function<void()> &work)> run;
};

struct RenumberOutcome
{
    bool ok = false;
    /** Why nothing changed, ready to show. */
    QString message;
    /** Old number to new of every paragraph that moved. */
    shuffle::NumberMap mapping;
};

/**
 * The open book: its paragraphs, path, the layout it was read in, its unsaved-changes mark and the
 * undo copy of its last renumbering. Every change to the book goes through here, and each is
 * signalled, so the editor, the command line and every feature share one path. Nothing is asked
 * or shown: each operation returns what the caller shows, and a question comes back as a result
 * the caller answers before calling again, or as a callback.
 */
class BookDocument : public QObject
{
    Q_OBJECT

public:
    /** Numbers the editor creates paragraphs under. */
    static constexpr qint32 kMaxNumero = kMaxCreatedNumero;
    /** The refusal of a paragraph number outside 1 to kMaxNumero, as the author reads it. */
    static QString numberRangeMessage(qint32 typed);

    explicit BookDocument(QObject *parent = nullptr);
    /** Deletes the undo copy: it lives no longer than the document. */
    ~BookDocument() override;

    const Book &book() const { return m_book; }

    /** What the last bookReplaced brought. */
    enum class Replacement {
        /** Another book: opened, recovered, closed or started anew. */
        OtherBook,
        /** The same book under other numbers: a renumbering or its undo. */
        Renumbered,
    };
    /** Views keep what still applies to a renumbered book (tracing on, search, export folder). */
    Replacement lastReplacement() const { return m_replacement; }
    /** Full path of the book file; empty when the book was never read or written. */
    QString path() const { return m_path; }
    bool isModified() const { return m_modified; }
    /** The book was read or last written in the UTF-8 layout. */
    bool isUtf8() const { return m_utf8; }

    /** The link symbols books are read and written with. */
    void setLinkSymbols(const LinkSymbols &symbols) { m_symbols = symbols; }
    LinkSymbols linkSymbols() const { return m_symbols; }
    /** The standard font, for paragraphs stored without RTF and in the header. */
    void setTextFont(const QString &font) { m_textFont = font; }
    /** The font new text is written in. */
    QString textFont() const { return m_textFont; }
    /** The version text written in the header; the program's own by default. */
    void setVersion(const QString &version) { m_version = version; }
    SaveOptions saveOptions() const;
    LoadOptions loadOptions(std::function<bool(const QString &)> askContinue) const;

    /**
     * Reads a book into a book of its own; only a book that was read replaces the open one.
     * `askContinue` answers the link-error question (unset: No).
     */
    LoadResult open(const QString &path, std::function<bool(const QString &)> askContinue = {});
    /** Opens a recovery copy as the book at `bookPath`, marked modified. */
    LoadResult openRecovered(const QString &copyFile, const QString &bookPath,
                             std::function<bool(const QString &)> askContinue = {});
    /**
     * Takes a book built from another format (an import) as a new book: no path, so nothing is
     * written over until the author saves it somewhere, and marked modified. A non-null
     * `identity` is the one it carries from its source.
     */
    void openImported(Book &book, const QUuid &identity = {});
    /** An empty book without a path (close, new). */
    void close();

    /** Whether the file replaced is kept as the newest backup copy (the author may say no). */
    enum class Backups { Rotate, Skip };
    /** Writes the book in place with the backup rotation; NeedsPath when it has none. */
    SaveOutcome save(Backups backups = Backups::Rotate);
    /** Whether a book without paragraphs is written (the command line's rewrite) or refused. */
    enum class EmptyBook { Refuse, Write };
    /** Writes the book to `path` (no backups unless asked) and takes that path. */
    SaveOutcome saveAs(const QString &path, EmptyBook empty = EmptyBook::Refuse,
                       Backups backups = Backups::Skip);
    /** The next save writes the UTF-8 layout for the first time: the author is told once. */
    bool utf8NoticeDue() const;
    /** Why the book cannot be written at `path` (its folder, then the file), or empty. */
    static QString writeRefusal(const QString &path);

    /** The unsaved-changes mark, for what the editor holds and the book does not yet. */
    void setModified(bool modified);
    /** Takes the header as typed; marks the book only when a value differs. */
    void setHeader(const QString &titolo, const QString &versione, const QString &autore);

    /**
     * Stores a paragraph under its key, reads its links and creates each missing target inside
     * 1 to 999. A link error still stores the paragraph, with the links that can be read.
     */
    ApplyResult applyParagraph(const ParagraphInput &input);
    /**
     * Changes the paragraph under `key` in place; `change` says whether it changed anything, and
     * only then is the paragraph signalled and the book marked. False when there is no such key.
     */
    /**
     * Gives every paragraph the request's font and size as one change: the new texts are worked
     * out first (`run` may do it on another thread, the book untouched meanwhile), then stored.
     * Returns how many paragraphs changed; the book counts as modified when any did.
     */
    int rewriteFont(const FontRewriteRequest &request);
    bool changeParagraph(const QString &key, const std::function<bool(TParagrafo &)> &change);
    /** The paragraph a link was last followed from: where the back command goes. */
    void setPreviousParagraph(qint32 numero) { m_book.paragrafoprec = numero; }

    /**
     * The editor's working copy of a paragraph reaches the book only when applied: a command that
     * reads the book applies it first through this hook, whoever holds the editor. `header`: the
     * book-header fields as typed go in too (saving, renumbering).
     */
    void setPendingEditsHook(std::function<void(bool header)> apply)
    {
        m_pendingEdits = std::move(apply);
    }
    /** Applies what an editor holds and the book does not yet; nothing without an editor. */
    void applyPendingEdits(bool header = false)
    {
        if (m_pendingEdits)
            m_pendingEdits(header);
    }

    /** Sets (1), clears (0) or leaves (-1) each flag of the paragraphs named. */
    void setFlags(const QStringList &keys, int fisso, int morte, int finale);
    /** The warning that refuses deleting paragraph `key` (others link to it), or empty. */
    QString deletionRefusal(const QString &key) const;
    /**
     * Deletes the paragraphs named, in order. One that others link to is kept, and
     * `continueAfterRefusal` (unset: No) decides whether the rest go on.
     */
    DeleteOutcome
    deleteParagraphs(const QStringList &keys,
                     const std::function<bool(const QString &question)> &continueAfterRefusal = {});
    /**
     * The lowest number from 1 up that no paragraph has and `alsoTaken` does not hold (the
     * numbers the paragraph being edited already uses), searching 1 to the highest seen.
     */
    qint32 primoLibero(const QSet<qint32> &alsoTaken = {}) const;
    /**
     * One warning for each target of the link list `links` that the number field cannot hold
     * and the book lacks, so that no paragraph is created for it; each target named once.
     */
    QStringList refusedTargets(QStringView links) const;

    /** Renumbers the book; a refusal leaves it exactly as it was. */
    RenumberOutcome renumber(const RenumberRequest &request);
    /** The undo copy exists and its renumbering was not taken back by an undo since. */
    bool canUndoRenumbering() const;
    /** Back to the book as it stood before the last renumbering, its mark included. */
    LoadResult undoRenumbering(std::function<bool(const QString &)> askContinue = {});
    /** The undo copy no longer applies: it is deleted. */
    void forgetUndo();

    // The history of changes
    /** Steps kept for undo; 0 records none (the command line, which undoes nothing). */
    void setHistoryLimit(int limit) { m_history.setLimit(limit); }
    /** Memory the steps may hold for the texts they replaced (256 MB by default). */
    void setHistoryMemoryLimit(qint64 bytes) { m_history.setMemoryLimit(bytes); }
    const BookHistory &history() const { return m_history; }
    bool canUndo() const { return m_history.canUndo(); }
    bool canRedo() const { return m_history.canRedo(); }
    /**
     * Takes back the newest step, after applying what the editor holds (which then is the step
     * taken back, so that a redo brings it again). False when there was nothing to undo.
     */
    bool undo();
    bool redo();
    /** True while an undo or a redo signals what it changed. */
    bool isRestoringStep() const { return m_restoring; }

    /** The book's language and identity, kept per book in the settings. */
    BookProfile profile() const { return m_profile; }
    /** The book's identity, made the first time it is asked for. */
    QUuid identity();
    /** The book's language (empty: the interface's); kept at once for a book with a path. */
    void setLanguage(const QString &language);
    /**
     * Keeps a book's profile. Without one the profile goes straight into the settings file (the
     * command line); the window gives its settings store's writer, the file's one writer.
     */
    using ProfileWriter = std::function<bool(const QString &bookPath, const BookProfile &)>;
    void setProfileWriter(ProfileWriter writer) { m_profileWriter = std::move(writer); }

Q_SIGNALS:
    /** Another book, or the whole book anew (open, close, renumbering, undo). */
    void bookReplaced();
    /** The paragraph under `key` was added or changed, or the way it is shown depends on one
     * that did. */
    void paragraphChanged(const QString &key);
    /** These paragraphs were deleted; pointers to them are no longer valid. */
    void paragraphsRemoved(const QStringList &keys);
    void modifiedChanged(bool modified);
    void pathChanged(const QString &path);
    void undoAvailableChanged(bool available);
    /** Steps were done, undone or dropped: what Undo and Redo name may have changed. */
    void historyChanged();
    /** An undo or redo changed these paragraphs (present or gone) and, with `header`, the
     * header fields: whoever holds a copy of them shows them anew. */
    void stepRestored(const QStringList &keys, bool header);

private:
    /** A link target the editor may create, or one the book already has. */
    bool creatableTarget(qint32 target) const;
    SaveOutcome write(const QString &path, bool backup);
    /** `read` takes the old book, which lives on until the caller drops it. */
    void replaceBook(Book &read, const QString &path, bool utf8, bool modified,
                     Replacement why = Replacement::OtherBook);
    void emitRemoved(QStringList &keys);
    class Step;
    friend class Step;
    /** Signals what an undo or redo changed; `mark`: the modified mark follows the history. */
    void restored(const BookHistory::Restored &what, bool mark = true);
    void emitLinkersOf(const QSet<qint32> &numbers);
    void refreshUndoAvailable();
    void loadProfile();
    void storeProfile();

    Book m_book;
    QString m_path;
    bool m_modified = false;
    bool m_utf8 = false;
    LinkSymbols m_symbols;
    QString m_textFont;
    QString m_version;
    BookProfile m_profile;
    ProfileWriter m_profileWriter;
    QString m_undoCopy;
    QString m_undoFilename;
    bool m_undoModified = false;
    /** The history step of the renumbering the undo copy was written for. */
    quint64 m_undoStep = 0;
    bool m_undoAvailable = false;
    BookHistory m_history;
    bool m_restoring = false;
    std::function<void(bool header)> m_pendingEdits;
    Replacement m_replacement = Replacement::OtherBook;

public:
    /**
     * Stores a find-and-replace's edits (replace::rewrite) as one change: each paragraph's links
     * read again, missing targets inside 1 to 999 created empty, every paragraph touched
     * signalled. Nothing happens for no edits.
     */
    replace::Outcome replaceAll(const QList<replace::ParagraphEdit> &edits);
};
