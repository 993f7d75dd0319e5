#pragma once

#include "core/export/exportcommon.h"

#include <QString>

/** The words the playable book shows around the author's text. */
struct PlayLabels
{
    QString back = QStringLiteral("Indietro");
    QString restart = QStringLiteral("Ricomincia");
    QString death = QStringLiteral("Sei morto.");
    QString ending = QStringLiteral("Fine.");
    /** The adventure sheet beside the text, for a book that plays a game. */
    QString sheet = QStringLiteral("Foglio d'avventura");
    QString items = QStringLiteral("Oggetti");
    QString codewords = QStringLiteral("Parole chiave");
    QString scores = QStringLiteral("Punteggi");

    /** The labels in the language of the page ("en", "es-MX"); the interface's for another. */
    static PlayLabels forLanguage(const QString &languageTag);
};

struct PlayOptions
{
    /** The book's stable identity; empty derives one from the path. It names the saved place. */
    QString identifier;
    /** The language tag of the page; empty means Italian. */
    QString language;
    PlayLabels labels;
    /** A choice whose condition fails is hidden rather than shown disabled. */
    bool hideLocked = false;
};

/**
 * The playable web book: one HTML file with its styles and script inside and nothing fetched.
 * It shows one paragraph at a time with its choices, back and restart, and keeps the reader's
 * place and path in the browser's local storage under a key holding the book's identity. With
 * scripts off it is the whole book as one page of anchors.
 *
 * A book with game marks is played: an adventure sheet beside the text shows the items,
 * codewords and scores the reader's path has given (each paragraph's marks applied on entering
 * it, in reading order), and a choice whose condition fails is disabled or hidden. The sheet is
 * worked out from the path kept in the storage, so a reload, Back and Restart keep it right.
 * The marks themselves are never shown.
 */
class PlayExporter
{
public:
    static QString path(const QString &filename) { return filename + QStringLiteral(".play.html"); }

    /** The key of the browser's local storage under which the reader's path is kept. */
    static QString storageKey(const QString &identifierUrn);

    /** The page's bytes (UTF-8); empty with `error` set when the options cannot be used. */
    static QByteArray bytes(const ExportBook &book, const PlayOptions &options, QString *error);

    static ExportResult write(const ExportBook &book, const PlayOptions &options,
                              const QString &path);
};
