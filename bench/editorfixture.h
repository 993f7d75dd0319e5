#pragma once

#include "ui/editor/editorpanel.h"
#include "ui/file/filecommands.h"
#include "ui/grid/gridpanel.h"
#include "ui/mainwindow/mainform.h"
#include "ui/session/editsession.h"
#include "ui/settings/fontcommand.h"
#include "ui/shuffle/shufflecommand.h"

#include <QElapsedTimer>
#include <QString>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>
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

/** About 2 MB of prose, a few words misspelt and three links: 4,000 lines, or one line. */
QString longParagraph(bool oneLine);

/** Types `text` into `target` one key press at a time, as the author would. */
void typeText(QWidget *target, const QString &text);

/**
 * The longest time the event loop went without serving a 1 ms timer while it ran: how long the
 * window stood still, whatever it was doing meanwhile.
 */
class StallProbe
{
public:
    StallProbe();
    void start();
    /** Stops, and gives the longest gap in milliseconds. */
    double stop();

private:
    void tick();

    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_longest = 0;
};

/**
 * Runs `command` from the event loop (as a click would) and keeps the loop running until `done`
 * holds, or `limitMs` passed; gives the longest stall meanwhile, or -1 past the limit.
 */
double longestStall(const std::function<void()> &command, const std::function<bool()> &done,
                    int limitMs = 120000);

/** Points HOME, the XDG folders and RAMIFEX_HOME below `root`. */
void isolateHome(const QString &root);

/** The main of an editor benchmark program: an offscreen application, then the benchmarks. */
int runEditorBenchmarks(int argc, char **argv);
