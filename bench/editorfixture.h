#pragma once

#include "editor/editorpanel.h"
#include "grid/gridpanel.h"
#include "mainwindow/mainform.h"
#include "shuffle/shufflecommand.h"

#include <QString>
#include <QTemporaryDir>

#include <memory>

/**
 * The real main window, shown offscreen in a home of its own, with a generated book of the given
 * size open: what the editor's benchmarks measure against.
 */
struct EditorFixture
{
    explicit EditorFixture(int paragraphs);

    QTemporaryDir home;
    QString book;
    std::unique_ptr<TmainForm> form;
};

/** Points HOME, the XDG folders and RAMIFEX_HOME below `root`. */
void isolateHome(const QString &root);

/** The main of an editor benchmark program: an offscreen application, then the benchmarks. */
int runEditorBenchmarks(int argc, char **argv);
