#pragma once

#include <QString>

#include <array>

/** Highest link slot index: a paragraph holds at most MAX_LINK + 1 links. */
constexpr int MAX_LINK = 20;
/** The slot readers (buttons, checks, grid, graph) look at every slot a paragraph holds. */
constexpr int LINK_SLOTS_READ = MAX_LINK + 1;

/** One paragraph of the book. */
class TParagrafo
{
public:
    qint32 numero = 0;
    QString titolo;
    /** Plain text, lines separated by CR LF; the link parser reads the links from it. */
    QString testo;
    /** The formatted text as a whole RTF document; empty for a never-edited link target. */
    QString stream;
    /** Link texts as written, each followed by '*', or "errore". */
    QString link;
    /** Link targets in order from slot 0; `link_n` says how many (a target may be 0). */
    std::array<qint32, MAX_LINK + 1> link_a{};
    /** How many slots hold links: a link to 0 is a link too, not the end of the list. */
    int link_n = 0;
    QString note;
    bool fisso = false;
    bool morte = false;
    bool finale = false;

    /** Copies every field of `paragrafo` but the number, which is copied only when asked. */
    void Copia(const TParagrafo &paragrafo, bool copianumero);
};
