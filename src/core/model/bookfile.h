#pragma once

#include "core/rtf/rtfdocument.h"

#include <QByteArray>
#include <QChar>
#include <QIODevice>
#include <QString>
#include <QStringList>

#include <functional>

class Book;

/** The link symbols in use. */
struct LinkSymbols
{
    QChar in = QLatin1Char('<');
    QChar out = QLatin1Char('>');
};

struct LoadOptions
{
    LinkSymbols symbols;
    /** The standard text style, for paragraphs stored without RTF. */
    rtf::CharFormat textFormat;
    /** Asked, with the full question, whether to go on after a link error; unset means No. */
    std::function<bool(const QString &question)> askContinue;
    /**
     * False leaves every paragraph's RTF empty: for readers that never look at it (the check,
     * the plain-text exports), about half of the file need not be decoded and kept.
     */
    bool rtf = true;
};

struct LoadResult
{
    enum class Status { Loaded, OpenFailed, LoadFailed };
    Status status = Status::LoadFailed;
    /** What to show the user when the book did not load (already translated). */
    QString message;
    /** 0 to 4 (4 is layout 3 in UTF-8); -1 when the file could not be opened. */
    int layout = -1;
    /** The two link symbols of the header as read (empty for layout 0). */
    QString headerSymbols;
    /** The paragraph titles, each once, in alphabetical order, for the title box. */
    QStringList titles;

    bool ok() const { return status == Status::Loaded; }
};

/**
 * Reads a book file, in any of its four layouts, into `book`, which the caller has emptied.
 * A file that cannot be opened changes nothing; any later failure resets the book. On success
 * the list is sorted by number.
 */
LoadResult CaricaLibro(Book &book, const QString &nomefile, const LoadOptions &options);

/** Reads a book from bytes already in memory; `nomefile` only names it in messages. */
LoadResult CaricaLibroDaDati(Book &book, const QByteArray &data, const QString &nomefile,
                             const LoadOptions &options);

struct SaveOptions
{
    LinkSymbols symbols;
    /** The program version text for the header, e.g. "0.1.0 (build 1)". */
    QString version;
    rtf::CharFormat textFormat;
    /**
     * Rotate the backup copies of the file being replaced, once the new book is written whole
     * and just before it takes the old file's place, so that a save that cannot happen leaves
     * every backup as it was. A backup that cannot be made stops the save (`backupFailed`): the
     * old book is not replaced without its copy unless the caller asks again without `backup`.
     */
    bool backup = false;
};

struct SaveResult
{
    bool ok = false;
    /** The system's report when the file could not be written. */
    QString error;
    /** Written in the UTF-8 layout 4. */
    bool utf8 = false;
    /** Nothing written because the backup copy could not be made; `error` says why. */
    bool backupFailed = false;
};

/**
 * Writes the whole book in the current layout. The file is replaced only once it is complete, so
 * a failed save leaves the previous file whole.
 */
SaveResult SalvaLibro(const Book &book, const QString &filen, const SaveOptions &options);

/**
 * True when some text of the book has a character that Windows-1252 cannot hold, so that the
 * book must be written in the UTF-8 layout 4 to lose nothing.
 */
bool BookNeedsUtf8(const Book &book, const SaveOptions &options);

/**
 * Writes the book file's bytes to `device`; false when a write fails. A book whose texts all fit
 * Windows-1252 is written in layout 3; any other in layout 4: "HEADER4", then the lines of
 * layout 3, all in UTF-8; `utf8`, when given, tells which.
 */
bool ScriviLibro(const Book &book, QIODevice &device, const SaveOptions &options,
                 bool *utf8 = nullptr);

/**
 * Reads the flag digits that follow "FLAGS:": "1" is true, anything else false; a digit that is
 * missing leaves its flag as it was.
 */
void AnalizzaFlags(const QString &flagstring, bool &flag_fisso, bool &flag_morte,
                   bool &flag_finale);
