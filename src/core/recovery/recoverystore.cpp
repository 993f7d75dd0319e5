/*
 * Manages the folder of recovery copies: the id of the open book's copy, its lock, copies left by
 * earlier runs, and the writing of a copy. prepare() hashes the book's absolute path into a base
 * id. It then tries base, base-2 and so on up to base-100, and takes the first id whose lock it
 * gets and whose files do not yet exist. m_currentId and m_currentPath then name this instance's
 * copy until discard(), leaveForNextRun(), remove(), adopt() or a prepare() for another path.
 * claimLeftovers() locks each id it finds whose lock it can take, and each copy it returns must
 * then go to adopt(), release() or remove(). Locks live in m_locks by id, and erasing an entry
 * destroys its QLockFile, which unlocks it.
 */
#include "core/recovery/recoverystore.h"

#include "core/i18n/trmsg.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QLockFile>
#include <QSaveFile>
#include <QSet>

#include <algorithm>

namespace {

const QString kBookSuffix = QStringLiteral(".rfx");
const QString kDescriptionSuffix = QStringLiteral(".json");
const QString kLockSuffix = QStringLiteral(".lock");
const QString kBookKey = QStringLiteral("book");
const QString kTimeKey = QStringLiteral("time");
const QString kBookTimeKey = QStringLiteral("bookTime");

/** More clashes than this on one path would mean something else is wrong. */
constexpr int kMaxSlots = 100;

// The error text is the file's name followed by QSaveFile's reason.
RecoveryStore::WriteResult failed(const QSaveFile &file)
{
    return {false, file.fileName() + QStringLiteral(": ") + file.errorString()};
}

/**
 * When the book file was changed after its copy was made, else an invalid time. The book file's
 * own time recorded with the copy is compared when there is one; older copies only have the copy's
 * time.
 */
QDateTime changedSince(const QString &bookPath, const QJsonObject &info, const QDateTime &copyTime)
{
    // A book never saved, or a book file that is gone, reports no change.
    if (bookPath.isEmpty())
        return {};
    const QFileInfo book(bookPath);
    if (!book.exists())
        return {};
    const QDateTime now = book.lastModified().toUTC();
    const QJsonValue recorded = info.value(kBookTimeKey);
    bool changed = false;
    // When the description recorded the book file's time, any difference to the millisecond counts
    // as a change, earlier or later. Older descriptions count only a book file newer than the
    // copy.
    if (recorded.isString())
        changed =
            QDateTime::fromString(recorded.toString(), Qt::ISODateWithMs).toMSecsSinceEpoch() !=
            now.toMSecsSinceEpoch();
    else
        changed = copyTime.isValid() && now > copyTime;
    return changed ? now : QDateTime();
}

} // namespace

RecoveryStore::RecoveryStore(const QString &dir) : m_dir(dir) {}

RecoveryStore::~RecoveryStore() = default;

QString RecoveryStore::baseId(const QString &bookPath)
{
    if (bookPath.isEmpty())
        return QStringLiteral("nuovo");
    const QByteArray hash = QCryptographicHash::hash(
        QFileInfo(bookPath).absoluteFilePath().toUtf8(), QCryptographicHash::Sha1);
    // The first 16 hex digits of the SHA-1 of the absolute path, so a relative path gives the same
    // id as its absolute form.
    return QString::fromLatin1(hash.toHex().left(16));
}

RecoveryStore::Files RecoveryStore::filesOf(const QString &id) const
{
    const QString stem = m_dir + QLatin1Char('/') + id;
    return {id, stem + kBookSuffix, stem + kDescriptionSuffix};
}

QString RecoveryStore::lockPath(const QString &id) const
{
    return m_dir + QLatin1Char('/') + id + kLockSuffix;
}

bool RecoveryStore::lock(const QString &id)
{
    // A lock this instance already holds counts as taken, so a repeated lock() on an id succeeds.
    if (m_locks.count(id))
        return true;
    auto file = std::make_unique<QLockFile>(lockPath(id));
    // A lock stays valid however old while its process runs: the program may run for days.
    file->setStaleLockTime(0);
    // A zero timeout: a lock held by a running instance fails at once instead of waiting.
    if (!file->tryLock(0))
        return false;
    m_locks.emplace(id, std::move(file));
    return true;
}

void RecoveryStore::unlock(const QString &id)
{
    m_locks.erase(id); // unlocking removes the lock file
}

bool RecoveryStore::deleteFiles(const Files &files)
{
    bool ok = true;
    // Both files are tried even when the first cannot be deleted; a file that is not there is no
    // failure.
    for (const QString &path : {files.book, files.description}) {
        if (QFileInfo::exists(path) && !QFile::remove(path))
            ok = false;
    }
    return ok;
}

RecoveryStore::Files RecoveryStore::prepare(const QString &bookPath)
{
    // The same book with an id already held gets the same files back, so every write of one book
    // replaces one copy.
    if (!m_currentId.isEmpty() && m_currentPath == bookPath)
        return filesOf(m_currentId);
    // Switching to another book deletes the previous copy before any new id is chosen.
    discard();
    if (!QDir().mkpath(m_dir))
        return {};
    const QString base = baseId(bookPath);
    for (int n = 1; n <= kMaxSlots; ++n) {
        const QString id = n == 1 ? base : base + QLatin1Char('-') + QString::number(n);
        if (m_locks.count(id))
            continue; // a claimed copy not dealt with yet
        if (!lock(id))
            continue; // another instance's
        const Files files = filesOf(id);
        if (QFileInfo::exists(files.book) || QFileInfo::exists(files.description)) {
            // The lock is dropped at once so that claimLeftovers can still offer that copy.
            unlock(id); // left by an earlier run: it waits for the author's word
            continue;
        }
        m_currentId = id;
        m_currentPath = bookPath;
        return files;
    }
    // All 100 ids are taken: the returned Files has an empty id, which makes writeCopy refuse.
    return {};
}

RecoveryStore::Files RecoveryStore::current() const
{
    return m_currentId.isEmpty() ? Files() : filesOf(m_currentId);
}

void RecoveryStore::discard()
{
    if (m_currentId.isEmpty())
        return;
    // The files go before the lock, so no other instance can take the lock of a copy that is still
    // being deleted.
    deleteFiles(filesOf(m_currentId));
    unlock(m_currentId);
    m_currentId.clear();
    m_currentPath.clear();
}

void RecoveryStore::leaveForNextRun()
{
    if (m_currentId.isEmpty())
        return;
    // Letting go of the lock removes its file: it is written back as it was, so that it names
    // this process, which will have ended by the time anyone looks.
    const QString path = lockPath(m_currentId);
    // The owner is read before unlocking, because unlocking deletes the lock file.
    QByteArray owner;
    QFile lockFile(path);
    if (lockFile.open(QIODevice::ReadOnly))
        owner = lockFile.readAll();
    lockFile.close();
    unlock(m_currentId);
    // NewOnly fails if another instance took the lock in between, so that instance's lock file is
    // never overwritten.
    if (!owner.isEmpty() && lockFile.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        lockFile.write(owner);
    m_currentId.clear();
    m_currentPath.clear();
}

QList<RecoveryStore::Found> RecoveryStore::claimLeftovers()
{
    QList<Found> found;
    const QDir dir(m_dir);
    if (!dir.exists())
        return found;
    QSet<QString> ids;
    const QStringList names =
        dir.entryList({QStringLiteral("*") + kBookSuffix, QStringLiteral("*") + kDescriptionSuffix},
                      QDir::Files, QDir::Name);
    for (const QString &name : names)
        ids.insert(QFileInfo(name).completeBaseName());
    QList<QString> sorted(ids.begin(), ids.end());
    // A set has no fixed order; sorting makes the claiming order repeatable.
    std::sort(sorted.begin(), sorted.end());
    for (const QString &id : sorted) {
        if (id == m_currentId || m_locks.count(id))
            continue;
        // A lock file that can be taken was left by an instance that no longer runs: an instance
        // that ends normally, or keeps a copy on the author's word, removes its lock.
        const bool lockLeft = QFileInfo::exists(lockPath(id));
        if (!lock(id))
            continue;
        Found f;
        f.files = filesOf(id);
        f.ownerDied = lockLeft;
        QFile description(f.files.description);
        QJsonParseError error{};
        QJsonObject info;
        if (!description.open(QIODevice::ReadOnly)) {
            f.problem = description.errorString();
        } else {
            const QJsonDocument doc = QJsonDocument::fromJson(description.readAll(), &error);
            info = doc.object();
            if (error.error != QJsonParseError::NoError)
                f.problem = error.errorString();
            else if (!info.contains(kBookKey) || !info.contains(kTimeKey))
                f.problem = TrMsg(QStringLiteral("descrizione incompleta"));
        }
        // The book path and time are read even after a problem, so a partly good description still
        // names what it can.
        f.bookPath = info.value(kBookKey).toString();
        f.time = QDateTime::fromString(info.value(kTimeKey).toString(), Qt::ISODateWithMs);
        if (f.problem.isEmpty() && !f.time.isValid())
            f.problem = TrMsg(QStringLiteral("descrizione incompleta"));
        if (f.problem.isEmpty() && !QFileInfo::exists(f.files.book))
            f.problem = TrMsg(QStringLiteral("copia mancante"));
        // With no valid recorded time, the copy's own modification time is used, or the
        // description's when the copy is missing, so the list can still be sorted.
        if (!f.time.isValid()) {
            const QFileInfo any(QFileInfo::exists(f.files.book) ? f.files.book
                                                                : f.files.description);
            f.time = any.lastModified();
        }
        f.bookChanged = changedSince(f.bookPath, info, f.time);
        found.append(f);
    }
    // Newest first; the stable sort keeps copies with equal times in id order.
    std::stable_sort(found.begin(), found.end(),
                     [](const Found &a, const Found &b) { return a.time > b.time; });
    return found;
}

void RecoveryStore::adopt(const Found &found)
{
    if (m_currentId == found.files.id)
        return;
    // The current copy is deleted first. The found copy is normally still locked by
    // claimLeftovers, so lock() succeeds at once. If the lock cannot be had, the instance ends up
    // holding no copy.
    discard();
    if (!lock(found.files.id))
        return;
    m_currentId = found.files.id;
    m_currentPath = found.bookPath;
}

void RecoveryStore::release(const Found &found)
{
    // The current copy's lock is kept; only a copy that is claimed but not adopted is let go.
    if (found.files.id != m_currentId)
        unlock(found.files.id);
}

bool RecoveryStore::remove(const Found &found)
{
    const bool ok = deleteFiles(found.files);
    // Removing the adopted copy leaves this instance with none, so its next prepare() chooses an
    // id again.
    if (found.files.id == m_currentId) {
        m_currentId.clear();
        m_currentPath.clear();
    }
    unlock(found.files.id);
    return ok;
}

RecoveryStore::WriteResult RecoveryStore::writeCopy(const Book &book, const SaveOptions &options,
                                                    const Files &files, const QString &bookPath,
                                                    const QDateTime &time)
{
    // An empty id means prepare() found no free slot, so nothing is written.
    if (files.id.isEmpty())
        return {false, QStringLiteral("no recovery slot")};
    QSaveFile copy(files.book);
    if (!copy.open(QIODevice::WriteOnly))
        return failed(copy);
    // The error is read before cancelWriting, and cancelling leaves any earlier copy in place.
    if (!ScriviLibro(book, copy, options)) {
        const WriteResult result = failed(copy);
        copy.cancelWriting();
        return result;
    }
    if (!copy.commit())
        return failed(copy);

    // The description is written only after the copy is committed, so a failed copy never gets a
    // new description.
    QJsonObject info;
    info.insert(kBookKey, bookPath);
    info.insert(kTimeKey, time.toUTC().toString(Qt::ISODateWithMs));
    const QFileInfo bookFile(bookPath);
    // The book file's own time is recorded only when it exists; without it, claimLeftovers
    // compares the book file with the copy's time instead.
    if (!bookPath.isEmpty() && bookFile.exists())
        info.insert(kBookTimeKey, bookFile.lastModified().toUTC().toString(Qt::ISODateWithMs));
    QSaveFile description(files.description);
    if (!description.open(QIODevice::WriteOnly))
        return failed(description);
    description.write(QJsonDocument(info).toJson());
    if (!description.commit())
        return failed(description);
    return {true, QString()};
}
