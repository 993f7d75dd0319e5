#pragma once

#include "core/export/gameprint.h"
#include "core/model/bookfile.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <functional>

class ListaParagrafi;

/** What every export reads: the paragraphs and the values printed around them. */
struct ExportBook
{
    const ListaParagrafi *lista = nullptr;
    /** The header as it is to be printed (the boxes for HTML and text, the saved values for RTF).
     */
    QString titolo;
    QString versione;
    QString autore;
    /** The book file's full path; exports are named after it. */
    QString filename;
    /** The program's version text, for the credits line of the per-paragraph pages. */
    QString programVersion;
    LinkSymbols symbols;
    /** Turn each CR LF of a paragraph text into <br> (HTML and text exports). */
    bool convertiBr = true;
    /**
     * The HTML exports write the book's texts as the author typed them, markup included; with
     * this set they escape it, so that a book from someone else shows its text and runs nothing.
     */
    bool escapeMarkup = false;
    /** The language the author set for the book ("en_US", "es"); empty when none. The HTML
     * pages' own words follow it. */
    QString language;
    /**
     * The game marks of the texts (`@+brass key@`): hidden, or printed as short notes. Every
     * output a reader reads follows it; the playable book plays them instead.
     */
    gameprint::Mode gameMarks = gameprint::Mode::Hide;
};

struct ExportResult
{
    bool ok = true;
    /** The file that could not be written, and the system's reason. */
    QString failedPath;
    QString error;
    /** Every file written, in order. */
    QStringList written;
    /** The DOT files are in UTF-8, not Latin-1: Graphviz must be told so when it draws them. */
    bool utf8 = false;

    /** "path: reason", for the message box and the command line. */
    QString message() const { return failedPath + QStringLiteral(": ") + error; }
};

namespace exportutil {

/**
 * Walks `text` for links written between `in` and `out`, calling `plain` for text and `link` for
 * the text between a pair of symbols. A closing symbol with no opening one, or an opening one with
 * no closing one after it, is passed on as text; of several opening symbols before one closing
 * symbol the last one opens the link. So no character is ever lost.
 */
void scanLinks(QStringView text, QChar in, QChar out, const std::function<void(QStringView)> &plain,
               const std::function<void(QStringView)> &link);

/** Each CR LF becomes "<br>"; a lone CR or LF stays. */
QString convertBr(const QString &text);

/** The number with at least three digits, zero-padded on the left ("00#"): 7 gives "007". */
QString threeDigits(qint32 n);

/** Writes a whole file, replacing the old one only once the new one is complete. */
bool writeFile(const QString &path, const QByteArray &bytes, ExportResult &result);

/**
 * Writes what a builder made of the whole book, or reports its `error` (or nothing built) without
 * touching `path`.
 */
ExportResult writeBuilt(const QString &path, const QByteArray &bytes, const QString &error);

/**
 * Writes many files, each as `writeFile` would: every file goes first to a temporary beside it,
 * one flush of the file system makes them all durable, and only then does each replace its file.
 * One flush instead of one per file keeps a book of thousands of pages quick. A failure before
 * the replacing leaves every old file as it was and no temporary behind.
 */
bool writeFiles(const QStringList &paths, const std::function<QByteArray(int)> &bytesOf,
                ExportResult &result);

/**
 * A paragraph text of `book` as its outputs print it: its game marks hidden or as notes in the
 * book's language. A text without marks comes back as it is.
 */
QString printedText(const ExportBook &book, const QString &text);

/** True when every character of the text has a Windows-1252 byte. */
bool fitsWin1252(QStringView text);

} // namespace exportutil
