#pragma once

#include "core/document/bookdocument.h"
#include "ui/session/navigationhistory.h"

#include <QObject>
#include <QString>

#include <memory>

class QTextDocument;

/** The book's header as the author types it, before the book takes it. */
struct TypedHeader
{
    QString titolo;
    QString versione;
    QString autore;
};

/**
 * The paragraph being edited: its number, the working copy of its title and text, and the book's
 * header as typed. Every view that shows or picks a paragraph (editor, grid, search, map, trace,
 * check window) asks the session and follows its signals; commands that read the book only call
 * BookDocument::applyPendingEdits(), which the session answers.
 */
class EditSession : public QObject
{
    Q_OBJECT

public:
    /** How a move is remembered: in the history of moves, in the trace, or not at all. */
    enum class Move {
        /** A link, a search step or any "go to": the history and the trace both note it. */
        Follow,
        /** The author picked a row: the history notes it, the trace does not. */
        Pick,
        /** A rebuild or a walk along the history itself: neither notes it. */
        Quiet,
    };

    explicit EditSession(BookDocument *document, QObject *parent = nullptr);
    ~EditSession() override;

    BookDocument *document() const { return m_doc; }

    // The working copy
    /** The text being edited; the editor shows this document. */
    QTextDocument *textDocument() const { return m_text; }
    QString title() const { return m_title; }
    /** The author typed a title. */
    void setTitle(const QString &title);
    TypedHeader header() const { return m_header; }
    /** The author typed into the book's header. */
    void setHeader(const TypedHeader &header);
    /** The paragraph held: shown, or about to be created under this number. */
    qint32 current() const { return m_numero; }
    /** The number field's text, which may name another paragraph than the one held. */
    QString typedKey() const { return m_typedKey; }
    void setTypedKey(const QString &key) { m_typedKey = key; }
    /** True while the working copy changes by no edit of the author's (a load, a font). */
    bool isLoading() const { return m_loading; }
    void setLoading(bool loading) { m_loading = loading; }
    /** The author changed the working copy: the book counts as modified (not while loading). */
    void noteEdit();
    /** A copy of the book with the working copy applied to it; the book is untouched. */
    std::unique_ptr<Book> bookAsTyped() const;

    // Operations
    /**
     * Stores the working copy under the typed key, creating the paragraph and its missing
     * targets; asks before storing over another paragraph. True when something was stored.
     */
    bool apply();
    /**
     * Applies, then shows the paragraph of `key`; a number no paragraph has starts a new
     * paragraph under it.
     */
    void goTo(const QString &key, Move how = Move::Follow);
    /** Goes to a link's target, remembering where the reader came from (F12 goes back). */
    void followLink(const QString &target);
    /** Applies and goes back to the paragraph a link was followed from. */
    void goBack();
    /** Applies, then starts a new paragraph under the first free number. */
    void startNew();
    /** Applies, then deletes the paragraph held, after the author's word. */
    void deleteCurrent();
    /** The author pressed Enter in the number field. */
    void enterNumber();
    /** Alt+Left and Alt+Right: one step along the paragraphs moved through. */
    void historyBack();
    void historyForward();
    bool canGoBack() const { return m_history.canGoBack(); }
    bool canGoForward() const { return m_history.canGoForward(); }
    /** Shows the first paragraph of the book without noting a move (after a rebuild). */
    void showFirst();
    /** Shows the paragraph held again as the book has it (after a command rewrote the book). */
    void reload();

    // Undo and redo: one sequence for the author
    /** Typing not yet applied that the text editor can take back. */
    bool typingUndoable() const;
    /** Undoes the typing not yet applied, else the book's newest step. */
    bool undo();
    /** Redoes typing taken back, else the book's next undone step. */
    bool redo();
    bool canUndo() const;
    bool canRedo() const;

Q_SIGNALS:
    /** The session holds this paragraph number (shown, or about to be created). */
    void currentChanged(qint32 numero);
    /** The working copy was filled anew (a paragraph shown, or a new one started). */
    void loaded();
    /** The header as typed was filled anew from the book. */
    void headerLoaded();
    /** The working copy was stored under `key`; `textChanged` when the stored text differs. */
    void applied(const QString &key, bool textChanged, bool created);
    /** A move the trace records. */
    void visited(const QString &key);
    /** The history of moves can go back or forward, or no longer can. */
    void historyChanged();
    /** What undo and redo would take back or do again changed. */
    void undoStateChanged();

private:
    class Operation;
    friend class Operation;

    ApplyResult store(const QString &key, bool replaceConfirmed = false);
    void load(int index, Move how);
    void startEmpty();
    void setCurrent(qint32 numero, Move how);
    void showKey(const QString &key, Move how);
    void walkHistory(bool forward);
    void clearHistory();
    bool holdsSomething() const;
    void bookReplaced();
    void paragraphsRemoved(const QStringList &keys);
    void stepRestored(const QStringList &keys, bool header);

    BookDocument *m_doc;
    QTextDocument *m_text;
    QString m_title;
    TypedHeader m_header;
    qint32 m_numero = 1;
    QString m_typedKey = QStringLiteral("1");
    bool m_loading = false;
    /** The author changed the working copy since it was shown or last applied. */
    bool m_unapplied = false;
    /** The author typed a title since the paragraph was shown. */
    bool m_titleEdited = false;
    /** Operations under way, and whether the current paragraph changed within them. */
    int m_depth = 0;
    bool m_currentPending = false;
    NavigationHistory m_history;
};
