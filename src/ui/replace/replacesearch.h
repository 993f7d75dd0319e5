#pragma once

#include "core/replace/replace.h"

#include <QList>
#include <QObject>

#include <atomic>
#include <memory>

class BookDocument;
class QThread;

/**
 * The replace window's search, on a worker over a copy of the book: one worker at a time; a new
 * search asked while one runs stops it at its next paragraph and starts once it has ended.
 */
class ReplaceSearch : public QObject
{
    Q_OBJECT

public:
    explicit ReplaceSearch(QObject *parent = nullptr);
    ~ReplaceSearch() override;

    /** Searches a copy of the document's book as it stands when the worker starts. */
    void start(const BookDocument &document, const replace::Options &options);
    /** The result of the search running is not wanted: it ends as dropped. */
    void drop();
    /** Stops the worker and waits for it; nothing is said. */
    void stop();
    /** A worker runs, or a search waits for it to end. */
    bool running() const { return m_worker != nullptr || m_pending; }

Q_SIGNALS:
    /** A worker took its copy of the book. */
    void started();
    void found(const replace::Options &options, const QList<replace::Match> &matches);
    /** The search ended unfinished: the list shown is older than its copy. */
    void dropped();

private:
    void startWorker();
    void workerDone();

    const BookDocument *m_document = nullptr;
    std::unique_ptr<QThread> m_worker;
    std::shared_ptr<std::atomic<bool>> m_cancel;
    std::shared_ptr<QList<replace::Match>> m_result;
    replace::Options m_running;
    /** Asked while the worker ran: runs once it ends. */
    bool m_pending = false;
    replace::Options m_wanted;
};
