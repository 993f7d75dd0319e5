/*
 * Runs replace::findAll on a low-priority QThread over a copy of the book, with at most one worker
 * alive. A start while a worker runs only raises its cancel flag and marks the request pending.
 * workerDone, reached through the worker's finished signal, then starts the pending search instead
 * of reporting. The flag and result live in shared pointers that the thread's lambda also holds.
 */
#include "ui/replace/replacesearch.h"

#include "core/document/bookdocument.h"
#include "core/recovery/snapshot.h"

#include <QThread>

ReplaceSearch::ReplaceSearch(QObject *parent) : QObject(parent) {}

ReplaceSearch::~ReplaceSearch()
{
    stop();
}

void ReplaceSearch::start(const BookDocument &document, const replace::Options &options)
{
    // Only a pointer is kept, so the document must outlive any pending start.
    m_document = &document;
    m_wanted = options;
    if (m_worker) {
        // One worker at a time: this one stops at its next paragraph, then the new one starts.
        m_pending = true;
        m_cancel->store(true);
        return;
    }
    startWorker();
}

void ReplaceSearch::startWorker()
{
    m_pending = false;
    // found reports m_running, the options of the search that actually ran, not a later request.
    m_running = m_wanted;
    // The worker reads its own copy: the author keeps editing the book meanwhile.
    std::shared_ptr<const Book> copy(copyBook(m_document->book()));
    const LinkSymbols symbols = m_document->linkSymbols();
    const replace::Options options = m_running;
    auto cancel = std::make_shared<std::atomic<bool>>(false);
    auto result = std::make_shared<QList<replace::Match>>();
    m_cancel = cancel;
    m_result = result;
    m_worker.reset(QThread::create([copy, symbols, options, cancel, result] {
        *result = replace::findAll(*copy, options, symbols, [cancel] { return cancel->load(); });
    }));
    connect(m_worker.get(), &QThread::finished, this, &ReplaceSearch::workerDone);
    Q_EMIT started();
    m_worker->start(QThread::LowPriority);
}

void ReplaceSearch::workerDone()
{
    if (!m_worker)
        return; // dropped by a stop
    m_worker->wait();
    m_worker.reset();
    // Read before startWorker replaces m_cancel with the next worker's flag.
    const bool cancelled = m_cancel->load();
    const std::shared_ptr<QList<replace::Match>> result = std::move(m_result);
    // A superseded result is discarded: two starts in a row emit one found, for the second
    // options.
    if (m_pending) {
        startWorker();
        return;
    }
    // drop also raises the flag without marking a search pending, so a dropped search ends here.
    if (cancelled)
        Q_EMIT dropped();
    else
        Q_EMIT found(m_running, *result);
}

void ReplaceSearch::drop()
{
    m_pending = false;
    if (m_cancel)
        m_cancel->store(true);
}

void ReplaceSearch::stop()
{
    m_pending = false;
    if (!m_worker)
        return;
    m_cancel->store(true);
    m_worker->wait();
    // With no worker left, a finished signal still queued makes workerDone return early.
    m_worker.reset();
    m_result.reset();
}
