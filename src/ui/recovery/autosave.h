#pragma once

#include "core/recovery/recoverystore.h"

#include <QObject>

#include <functional>
#include <memory>

class Book;
class BookDocument;
class SettingsStore;
class QThread;
class QTimer;

/**
 * Keeps a recovery copy of the open book while it is modified, so that a crash, a power cut or a
 * desktop that logs out loses at most the last few seconds of writing. Every few seconds (the
 * setting AUTOSAVE_SECONDS, 0 for never) it copies the book as the author sees it, editor
 * included, and writes the copy on a worker thread; the editor is not touched. The copy goes when
 * the book stops being modified (saved, or given up after the question) and when the program ends
 * normally, which is when this object is destroyed. At start-up it offers the copies that runs
 * which did not end normally left behind.
 */
class Autosave : public QObject
{
    Q_OBJECT

public:
    /** The book as the author sees it, editor included; the document's book is untouched. */
    using Snapshot = std::function<std::unique_ptr<Book>()>;

    /** Follows `document`'s modified mark; `settings` gives the interval, as they stand. */
    Autosave(BookDocument *document, SettingsStore *settings, Snapshot snapshot, const QString &dir,
             QObject *parent = nullptr);
    /** The program ends normally: the copy is no longer needed. */
    ~Autosave() override;

    /**
     * Offers each copy left behind, newest first, until one is recovered; the rest stay for a
     * later start. True when a book was recovered (it is then open, under its own path, modified).
     */
    bool offerRecovery();

    /** Follows the book's modified mark: arms the timer, or drops the copy. */
    void bookModifiedChanged(bool modified);
    /** Takes up a changed interval (after the preferences). */
    void settingsChanged();
    /** Takes and writes a copy now, unless the book is unmodified or a write is still running. */
    void writeNow();
    /** Waits for a write in progress, and reports it. */
    void waitForWrite();
    /**
     * The program is being ended from outside (log-out, a service stop, a kill): writes the copy
     * now, whatever the interval, when the book is modified, and leaves it for the next start,
     * which offers it as after a crash. From then on this object writes and deletes nothing.
     * True when there was nothing to keep or the copy was written.
     */
    bool keepForNextStart();

    RecoveryStore &store() { return m_store; }
    QTimer *timer() const { return m_timer; }

Q_SIGNALS:
    /** A copy was written (or failed to be). */
    void copyWritten(bool ok);

private:
    void arm();
    void discard();
    void writeFinished();

    BookDocument *m_document;
    SettingsStore *m_settings;
    Snapshot m_snapshot;
    RecoveryStore m_store;
    QTimer *m_timer;
    std::unique_ptr<QThread> m_writer;
    std::shared_ptr<RecoveryStore::WriteResult> m_result;
    /** The copy was left for the next start. */
    bool m_kept = false;
};
