#pragma once

#include "core/model/bookfile.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

class Book;

/** What reading a Twee story gave. */
struct TweeImportResult
{
    /** False when the text cannot be read as Twee; `error` says why and where (translated). */
    bool ok = false;
    QString error;
    /** Things the author should look at; the book is complete all the same. */
    QStringList warnings;
    /** The story's IFID, the identity the book should carry. */
    QString ifid;
    int passages = 0;
};

/**
 * Reads a Twee 3 story into `book`, which the caller has emptied: every passage but StoryTitle
 * and StoryData becomes a paragraph. A passage named by a number keeps it; any other name takes a
 * free number in story order (the start passage 1 when it is free) and stays as the title. Links
 * ([[N]], [[text->N]], [[N<-text]], [[text|N]]) become links between `symbols` to their passage,
 * and the words shown for a link stay before it. The tags fixed, deadly and final set the flags;
 * the metadata's title and note fill theirs. Nothing of the text is dropped.
 */
TweeImportResult ImportTwee(Book &book, const QByteArray &data, const LinkSymbols &symbols);
