/*
 * Shared helpers for the exporters: a link scanner that splits a paragraph text into plain runs
 * and links, small text conversions, and the file writing that every export ends in. writeFile and
 * writeBuilt put one file through WriteWhole and record the outcome in an ExportResult. writeFiles
 * stages many files as ".part" temporaries beside their targets, syncs each folder once, then
 * renames each temporary over its target. printedText and fitsWin1252 decide how a text is printed
 * and whether it has a Windows-1252 encoding.
 */
#include "core/export/exportcommon.h"

#include "core/model/filewrite.h"
#include "core/text/win1252.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace exportutil {

// Example with in '<' and out '>' on "a <b <12> c": open is the first '<' and close the '>',
// lastIndexOf moves open to the second '<', so plain gets "a <b ", link gets "12" and plain gets "
// c". When in equals out the first out after open is already the close, so there is no inner
// opening symbol to look for.
void scanLinks(QStringView text, QChar in, QChar out, const std::function<void(QStringView)> &plain,
               const std::function<void(QStringView)> &link)
{
    const qsizetype n = text.size();
    qsizetype pos = 0;
    while (pos < n) {
        qsizetype open = text.indexOf(in, pos);
        if (open < 0)
            break;
        // An opening symbol with no close after it ends the loop, so it and the rest go to plain
        // below.
        const qsizetype close = text.indexOf(out, open + 1);
        if (close < 0)
            break;
        if (in != out) {
            // "<a <12>": the link is the innermost pair; the stray symbol stays as text.
            const qsizetype later = text.lastIndexOf(in, close - 1);
            if (later > open)
                open = later;
        }
        // Two links side by side call plain with nothing between them; a pair with nothing inside,
        // as "<>", calls link with an empty view.
        if (open > pos)
            plain(text.sliced(pos, open - pos));
        link(text.sliced(open + 1, close - open - 1));
        pos = close + 1;
    }
    if (pos < n)
        plain(text.sliced(pos));
}

QString convertBr(const QString &text)
{
    // Without any CR LF the text comes back as it is and no replace is done.
    if (!text.contains(QLatin1String("\r\n")))
        return text;
    QString out = text;
    out.replace(QLatin1String("\r\n"), QLatin1String("<br>"));
    return out;
}

QString threeDigits(qint32 n)
{
    // Widened to 64 bits so that negating the smallest qint32 cannot overflow; -5 gives "-005",
    // 1234 gives "1234".
    const qint64 value = n;
    const QString digits = QString::number(value < 0 ? -value : value);
    return (value < 0 ? QStringLiteral("-") : QString()) +
           digits.rightJustified(3, QLatin1Char('0'));
}

bool writeFile(const QString &path, const QByteArray &bytes, ExportResult &result)
{
    // On success the path is added to result.written; on failure ok, failedPath and error are set
    // and written is left as it was.
    const QString error = WriteWhole(path, bytes);
    if (error.isEmpty()) {
        result.written << path;
        return true;
    }
    result.ok = false;
    result.failedPath = path;
    result.error = error;
    return false;
}

ExportResult writeBuilt(const QString &path, const QByteArray &bytes, const QString &error)
{
    ExportResult result;
    // Empty bytes count as a failure even with no error text; message() then shows the path with
    // an empty reason.
    if (bytes.isEmpty() || !error.isEmpty()) {
        result.ok = false;
        result.failedPath = path;
        result.error = error;
        return result;
    }
    writeFile(path, bytes, result);
    return result;
}

bool writeFiles(const QStringList &paths, const std::function<QByteArray(int)> &bytesOf,
                ExportResult &result)
{
    const QString suffix = QStringLiteral(".part");
    QStringList temporaries;
    auto fail = [&](const QString &path, const QString &error) {
        for (const QString &t : std::as_const(temporaries))
            QFile::remove(t);
        result.ok = false;
        result.failedPath = path;
        result.error = error;
        return false;
    };
    QSet<QString> folders;
    for (int i = 0; i < paths.size(); ++i) {
        const QString &path = paths.at(i);
        // A folder at a target path fails before its temporary is made, and the temporaries
        // already written are removed.
        if (QFileInfo(path).isDir())
            return fail(path, qt_error_string(EISDIR));
        QFile part(path + suffix);
        if (!part.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return fail(path, part.errorString());
        temporaries << part.fileName();
        const QByteArray bytes = bytesOf(i);
        if (part.write(bytes) != bytes.size() || !part.flush())
            return fail(path, part.errorString());
        part.close();
        folders.insert(QFileInfo(path).absolutePath());
    }
    // Durable before any old file is replaced, as a file saved on its own would be.
    for (const QString &folder : std::as_const(folders)) {
        // A folder that cannot be opened is passed over and its files are renamed all the same.
        const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
        if (fd >= 0) {
            ::syncfs(fd);
            ::close(fd);
        }
    }
    for (int i = 0; i < paths.size(); ++i) {
        const QByteArray from = QFile::encodeName(temporaries.at(i));
        if (::rename(from.constData(), QFile::encodeName(paths.at(i)).constData()) != 0) {
            const QString error = qt_error_string(errno);
            // The files before i are already renamed onto their targets and listed in written, so
            // only the temporaries from i on are removed.
            temporaries = temporaries.mid(i);
            return fail(paths.at(i), error);
        }
        result.written << paths.at(i);
    }
    return true;
}

QString printedText(const ExportBook &book, const QString &text)
{
    // Only the Notes mode looks up the words for the book's language; Hide prints without them.
    if (!game::mayHaveMarks(text))
        return text;
    gameprint::Printing printing;
    printing.mode = book.gameMarks;
    if (printing.mode == gameprint::Mode::Notes)
        printing.words = gameprint::Words::forLanguage(book.language);
    return gameprint::printedText(text, book.symbols, printing);
}

bool fitsWin1252(QStringView text)
{
    // An empty text gives true.
    for (const QChar c : text) {
        if (!win1252::canEncode(c.unicode()))
            return false;
    }
    return true;
}

} // namespace exportutil
