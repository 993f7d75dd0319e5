#pragma once

#include <QString>

/**
 * Rotates the five backup copies beside a book file: .bak3 to .bak4, .bak2 to .bak3, .bak1 to
 * .bak2, .bak to .bak1, the book itself to .bak. A missing source is skipped; nothing is reported.
 */
void Backup(const QString &filename);
