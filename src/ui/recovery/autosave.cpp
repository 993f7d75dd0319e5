#include "ui/recovery/autosave.h"

#include "core/document/bookdocument.h"
#include "core/i18n/trmsg.h"
#include "core/model/book.h"
#include "core/settings/config.h"
#include "core/settings/log.h"
#include "core/settings/settingsstore.h"
#include "ui/common/userdialogs.h"

#include <QThread>
#include <QTimer>

namespace {

const QString kZone = QStringLiteral("Autosave");

/** The time of a copy as the question shows it: the hour, with the day when it is not today. */
QString timeText(const QDateTime &time)
{
    const QDateTime local = time.toLocalTime();
    if (local.date() == QDate::currentDate())
        return local.toString(QStringLiteral("HH:mm"));
    return local.toString(QStringLiteral("dd/MM/yyyy HH:mm"));
}

} // namespace

Autosave::Autosave(BookDocument *document, SettingsStore *settings, Snapshot snapshot,
                   const QString &dir, QObject *parent)
    : QObject(parent), m_document(document), m_settings(settings), m_snapshot(std::move(snapshot)),
      m_store(dir), m_timer(new QTimer(this))
{
    setObjectName(QStringLiteral("autosave"));
    connect(m_timer, &QTimer::timeout, this, &Autosave::writeNow);
    connect(document, &BookDocument::modifiedChanged, this, &Autosave::bookModifiedChanged);
    // Another interval, or none, counts from the change.
    connect(settings, &SettingsStore::changed, this, &Autosave::settingsChanged);
}

Autosave::~Autosave()
{
    discard();
}

void Autosave::arm()
{
    if (m_kept)
        return;
    const int seconds = m_settings->get().config.autosave_seconds;
    if (seconds <= 0) {
        m_timer->stop();
        return;
    }
    if (!m_timer->isActive() || m_timer->interval() != seconds * 1000)
        m_timer->start(seconds * 1000);
}

void Autosave::bookModifiedChanged(bool modified)
{
    if (modified) {
        arm();
    } else {
        m_timer->stop();
        discard();
    }
}

void Autosave::settingsChanged()
{
    if (m_document->isModified())
        arm();
    else
        m_timer->stop();
}

void Autosave::discard()
{
    waitForWrite();
    if (!m_kept)
        m_store.discard();
}

bool Autosave::keepForNextStart()
{
    if (m_kept)
        return true;
    m_timer->stop();
    waitForWrite();
    m_kept = true;
    if (!m_document->isModified())
        return true;
    const QString bookPath = m_document->path();
    const RecoveryStore::Files files = m_store.prepare(bookPath);
    const std::unique_ptr<Book> copy = m_snapshot();
    const RecoveryStore::WriteResult result =
        files.id.isEmpty() ? RecoveryStore::WriteResult{false, m_store.dir()}
                           : RecoveryStore::writeCopy(*copy, m_document->saveOptions(), files,
                                                      bookPath, QDateTime::currentDateTimeUtc());
    if (!result.ok) {
        Log(kZone,
            TrMsg(QStringLiteral("Impossibile scrivere la copia di recupero")) +
                QStringLiteral(" [ ") + result.error + QStringLiteral(" ]"),
            1);
        return false;
    }
    m_store.leaveForNextRun();
    return true;
}

void Autosave::writeNow()
{
    arm(); // the interval may have changed since the last copy
    if (m_kept || !m_document->isModified() || m_settings->get().config.autosave_seconds <= 0)
        return;
    if (m_writer) {
        if (!m_writer->isFinished())
            return; // the last copy is still being written: the next tick catches up
        writeFinished();
    }
    const QString bookPath = m_document->path();
    const RecoveryStore::Files files = m_store.prepare(bookPath);
    if (files.id.isEmpty()) {
        Log(kZone,
            TrMsg(QStringLiteral("Impossibile scrivere la copia di recupero")) + QLatin1Char(' ') +
                m_store.dir(),
            1);
        return;
    }
    // Only the copy is taken here; the file is written off the user-interface thread.
    std::shared_ptr<const Book> copy(m_snapshot());
    const SaveOptions options = m_document->saveOptions();
    const QDateTime now = QDateTime::currentDateTimeUtc();
    auto result = std::make_shared<RecoveryStore::WriteResult>();
    m_result = result;
    m_writer.reset(QThread::create([copy, options, files, bookPath, now, result] {
        *result = RecoveryStore::writeCopy(*copy, options, files, bookPath, now);
    }));
    connect(m_writer.get(), &QThread::finished, this, &Autosave::writeFinished);
    m_writer->start(QThread::LowPriority);
}

void Autosave::waitForWrite()
{
    if (m_writer)
        writeFinished();
}

void Autosave::writeFinished()
{
    if (!m_writer)
        return; // already reported by a wait
    m_writer->wait();
    m_writer.reset();
    const RecoveryStore::WriteResult result = *m_result;
    m_result.reset();
    if (!result.ok)
        Log(kZone,
            TrMsg(QStringLiteral("Impossibile scrivere la copia di recupero")) +
                QStringLiteral(" [ ") + result.error + QStringLiteral(" ]"),
            1);
    Q_EMIT copyWritten(result.ok);
}

bool Autosave::offerRecovery()
{
    bool recovered = false;
    const QList<RecoveryStore::Found> copies = m_store.claimLeftovers();
    for (const RecoveryStore::Found &found : copies) {
        if (recovered) {
            m_store.release(found); // one book at a time: the next start offers the rest
            continue;
        }
        if (!found.problem.isEmpty()) {
            const QString text = TrMsg(QStringLiteral("Impossibile leggere la copia di recupero")) +
                                 QLatin1Char(' ') + found.files.book + QStringLiteral(" [ ") +
                                 found.problem + QStringLiteral(" ]");
            Log(kZone, text, 1);
            UserDialogs::instance().message(UserDialogs::Icon::Error, text);
            m_store.release(found);
            continue;
        }
        const QString book = found.bookPath.isEmpty() ? TrMsg(QStringLiteral("(libro mai salvato)"))
                                                      : found.bookPath;
        // Only a copy whose writer died speaks of a crash; one kept on the author's word says so.
        const QString opening =
            found.ownerDied
                ? TrMsg(QStringLiteral("Ramifex non è stato chiuso correttamente. Recuperare le "
                                       "modifiche al libro"))
                : TrMsg(QStringLiteral("Ramifex è stato chiuso correttamente, ma è rimasta una "
                                       "copia di recupero. Recuperare le modifiche al libro"));
        // The path on a line of its own, which the box keeps whole: inside the sentence the
        // line breaking cut it right after its leading "/".
        QString question = opening + QLatin1Char('\n') + book + QLatin1Char('\n') +
                           TrMsg(QStringLiteral("fatte alle")) + QLatin1Char(' ') +
                           timeText(found.time) + QLatin1Char('?');
        const bool newerBook = found.bookChanged.isValid();
        if (newerBook)
            question += QLatin1Char(' ') +
                        TrMsg(QStringLiteral(
                            "Il file del libro è stato modificato dopo questa copia, alle")) +
                        QLatin1Char(' ') + timeText(found.bookChanged) + QStringLiteral(". ") +
                        TrMsg(QStringLiteral("Sì apre la copia come nuovo libro non salvato e "
                                             "lascia il file com'è."));
        // Over a newer book file, Enter keeps the saved work.
        const bool yes =
            newerBook
                ? UserDialogs::instance().confirmDefaultNo(UserDialogs::Icon::Question, question)
                : UserDialogs::instance().confirm(UserDialogs::Icon::Question, question);
        if (yes) {
            // The newer book file is never the copy's target: the copy opens without a path.
            RecoveryStore::Found taken = found;
            if (newerBook)
                taken.bookPath.clear();
            // A copy that does not load is reported by the reader and stays for another try.
            const LoadResult read =
                m_document->openRecovered(taken.files.book, taken.bookPath, [](const QString &q) {
                    return UserDialogs::instance().confirm(UserDialogs::Icon::Error, q);
                });
            if (!read.ok())
                UserDialogs::instance().message(UserDialogs::Icon::Error, read.message);
            if (read.ok()) {
                m_store.adopt(taken);
                recovered = true;
            } else {
                m_store.release(found);
            }
        } else if (UserDialogs::instance().confirmDefaultNo(
                       UserDialogs::Icon::Question,
                       TrMsg(QStringLiteral("Eliminare la copia di recupero?")))) {
            if (!m_store.remove(found)) {
                const QString text =
                    TrMsg(QStringLiteral("Impossibile eliminare la copia di recupero")) +
                    QLatin1Char(' ') + found.files.book;
                Log(kZone, text, 1);
                UserDialogs::instance().message(UserDialogs::Icon::Error, text);
            }
        } else {
            m_store.release(found);
        }
    }
    return recovered;
}
