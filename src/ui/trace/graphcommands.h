#pragma once

#include "core/export/dotexporter.h"
#include "core/export/dotrunner.h"

#include <QObject>
#include <QString>
#include <QStringList>

class AppActions;
class BookDocument;
class EditSession;
class QAction;
class ReadingTrace;
class SettingsStore;

/**
 * The Graphviz commands and the reading trace: switching the trace, clearing and saving it, and
 * the three graphs rendered by `dot`, which runs without freezing the window. The editor records
 * its moves here; another book turns the trace off, a renumbered one empties it.
 */
class GraphCommands : public QObject
{
    Q_OBJECT

public:
    /** Records the session's moves into its reading trace. */
    GraphCommands(EditSession *session, SettingsStore *settings, AppActions *actions,
                  QObject *parent = nullptr);

    /** The reading trace, for the trace panel and the map to show. */
    ReadingTrace *trace() const { return m_trace; }

    /** Whether the moves of the editor are recorded. */
    bool tracing() const;
    /** Turns recording on or off, and nothing else (no apply, no entry, no caption). */
    void setTracing(bool on);

    /** The book graph ("Esporta file Graphviz"). */
    void exportGraph();
    void AttivaTrace(bool valore);
    /**
     * Gives the trace command the caption of the trace's state, whatever the language file's
     * design text says, so that it reads the same with or without a book.
     */
    void showTraceState();
    void toggleTrace();
    void clearTrace();
    void saveTrace();
    /** The graph of the trace. */
    void showTraceGraph();
    /** The graph of the book with the trace drawn black. */
    void showBookGraphWithTrace();

    /**
     * Connects the graph and trace actions to these commands; the buttons that stand for them
     * show their actions.
     */
    void connectCommands();

    /** The book was reset: tracing is off and its captions say so. */
    void traceReset();
    /** The trace entries, in order. */
    QStringList entries() const;
    bool rendering() const { return m_runner.isRunning(); }

    /** How long `dot` may run before it is stopped. */
    void setTimeLimit(int ms) { m_timeLimitMs = ms; }

Q_SIGNALS:
    /** A rendering ended, well or not (for tests and the window). */
    void renderFinished(bool ok);

private:
    /** The checks of the graph commands; false (reported) at the first that fails. */
    bool checks(const QString &zone, bool needTrace);
    void render(DotExporter::Picture picture);
    void startJob(const DotJob &job);
    void renderDone(const DotRunner::Result &result);
    void setGraphCommandsEnabled(bool enabled);
    void setTraceCaptions(const QString &caption);

    void bookReplaced();

    BookDocument *m_document;
    SettingsStore *m_settings;
    AppActions *m_actions;
    EditSession *m_session;
    ReadingTrace *m_trace;
    DotRunner m_runner;
    int m_timeLimitMs = 120000;
    /** The picture being drawn is the whole book (with or without the trace). */
    bool m_wholeBook = false;
};
