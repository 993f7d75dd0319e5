#pragma once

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
int runReplace(const QStringList &args);

/** True when the arguments of `export` ask for the PDF, the one output that needs QtGui. */
bool exportNeedsGui(const QStringList &args);
