#pragma once

#include "core/check/bookcheck.h"

#include <vector>

/**
 * The book check's findings about the game of a book with marks: its names (tested and never
 * given, given and never tested, nearly alike) and what the state search proves. Fills the
 * game's figures too. Unreadable marks are reported with the links, not here.
 */
void addGameFindings(const ListaParagrafi &lista, const LinkSymbols &symbols,
                     const game::BookMarks &marks, const game::GameCheckOptions &options,
                     std::vector<CheckFinding> &findings, GameStatistics &statistics);

/** The kind's name for scripts, for the game's kinds; empty for the others. */
QString gameCheckKindName(CheckKind kind);
