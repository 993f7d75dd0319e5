#pragma once

#include "core/export/exportcommon.h"

#include <QString>

/**
 * The plain text export: the book header, then each paragraph's number, title and text with its
 * links reduced to the bare number. Windows-1252 with CR LF; a book whose text Windows-1252 cannot
 * hold is written in UTF-8 instead, so that nothing turns into question marks.
 */
class TxtExporter
{
public:
    /** The link texts without their symbols; malformed notation stays as written. */
    static QString ParseTXT(QStringView testoin, QChar codice_in, QChar codice_out);

    static QString path(const QString &filename) { return filename + QStringLiteral(".txt"); }

    /** The file's text, lines ended by CR LF. */
    static QString text(const ExportBook &book);
    /** The file's bytes: Windows-1252 when the text fits it, else UTF-8. */
    static QByteArray bytes(const ExportBook &book);

    static ExportResult EsportaTXT(const ExportBook &book, const QString &nomefile);
};
