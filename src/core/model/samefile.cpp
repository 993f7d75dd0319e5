/*
 * Decides whether two paths lead to one file, and finds the first output path that would overwrite
 * an input. Each path becomes an Identity. On Unix an existing file is identified by its device
 * and inode from stat. On other systems an existing file is identified by its canonical path. A
 * path with nothing there becomes its folder's canonical path plus its own name. FindOverwrite
 * resolves every input once and then checks each output against them in order.
 */
#include "core/model/samefile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <vector>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace {

/** What a path leads to: the file there, or, with nothing there yet, where one would be made. */
struct Identity
{
    bool exists = false;
    quint64 device = 0;
    quint64 inode = 0;
    /** The canonical path of an existing file where inodes are unknown, else of a new one. */
    QString path;

    bool operator==(const Identity &o) const
    {
        if (exists != o.exists)
            return false;
        // Whenever either side carries a path, the two must carry the same non-empty path, so the
        // inode numbers are then ignored.
        if (!path.isEmpty() || !o.path.isEmpty())
            return path == o.path && !path.isEmpty();
        return device == o.device && inode == o.inode;
    }
};

Identity identityOf(const QString &path)
{
    Identity id;
    if (path.isEmpty())
        return id;
#ifdef Q_OS_UNIX
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) == 0) {
        id.exists = true;
        id.device = quint64(st.st_dev);
        id.inode = quint64(st.st_ino);
        return id;
    }
#else
    const QString canonical = QFileInfo(path).canonicalFilePath();
    if (!canonical.isEmpty()) {
        id.exists = true;
        id.path = canonical;
        return id;
    }
#endif
    const QFileInfo info(path);
    // The folder may be missing too; its cleaned absolute path is used instead, so `a/../b/x` and
    // `b/x` still agree.
    QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    if (folder.isEmpty())
        folder = QDir::cleanPath(info.absolutePath());
    id.path = folder + QLatin1Char('/') + info.fileName();
    return id;
}

} // namespace

bool SameFile(const QString &a, const QString &b)
{
    if (a.isEmpty() || b.isEmpty())
        return false;
    return identityOf(a) == identityOf(b);
}

OverwriteClash FindOverwrite(const QStringList &outputs, const QStringList &inputs)
{
    // The identities are kept in the same order as `inputs`, empty ones included, so index `i`
    // names the input reported on a clash.
    std::vector<Identity> read;
    read.reserve(size_t(inputs.size()));
    for (const QString &input : inputs)
        read.push_back(identityOf(input));
    for (const QString &output : outputs) {
        if (output.isEmpty())
            continue;
        const Identity written = identityOf(output);
        for (size_t i = 0; i < read.size(); ++i) {
            // An empty input is no file, so it is skipped even though it keeps its place in the
            // list.
            if (!inputs.at(qsizetype(i)).isEmpty() && written == read[i])
                return OverwriteClash{output, inputs.at(qsizetype(i))};
        }
    }
    return OverwriteClash();
}
