#pragma once

#include "core/export/exportcommon.h"
#include "core/export/pdfoptions.h"

#include <QStringList>

// One function per command. Each takes the arguments from the command name on and returns the
// exit status (see cli::Exit).
int runDump(const QStringList &args);
int runSave(const QStringList &args);
int runCheck(const QStringList &args);
int runShuffle(const QStringList &args);
int runImport(const QStringList &args);
int runExport(const QStringList &args);
int runImportTwee(const QStringList &args);
int runMap(const QStringList &args);

/** True when the arguments of `export` ask for the PDF, the one output that needs QtGui. */
bool exportNeedsGui(const QStringList &args);

/**
 * Writes the PDF. Only the PDF writer's own program (`ramifex-cli-pdf`, which links QtGui) sets
 * it; `ramifex-cli` hands "export pdf" over to that program, so every other command starts
 * without loading QtGui.
 */
using PdfWriter = ExportResult (*)(const ExportBook &book, const PdfOptions &options,
                                   const QString &path);
void setPdfWriter(PdfWriter writer);
