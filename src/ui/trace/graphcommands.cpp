/*
 * Runs the main window's trace and Graphviz commands. A ReadingTrace receives each paragraph the
 * edit session visits, and its entries can be cleared, saved as a .trs file or drawn. Drawing
 * exports the book or the trace with DotExporter into files based on the book's path, then gives a
 * DotJob to a DotRunner whose finished signal lands in renderDone. While a job runs the graph
 * actions are disabled and a busy cursor shows. connectCommands must be called to tie the
 * application's actions to these methods. When dot exceeds its time limit the book is remembered
 * and the faster sfdp layout is offered.
 */
#include "ui/trace/graphcommands.h"

#include "ui/common/appactions.h"
#include "ui/session/editsession.h"
#include "ui/trace/readingtrace.h"

#include "core/document/bookdocument.h"
#include "core/export/dotexporter.h"
#include "core/i18n/trmsg.h"
#include "core/settings/config.h"
#include "core/settings/desktop.h"
#include "core/settings/log.h"
#include "core/settings/settingsstore.h"
#include "core/text/win1252.h"
#include "ui/common/dialogdirs.h"
#include "ui/common/userdialogs.h"
#include "ui/common/writeguard.h"

#include <QAction>
#include <QApplication>

namespace {

// Italian texts, passed through TrMsg when shown.
const QString kNoTrace = QStringLiteral("Nessun percorso da esportare");
const QString kOfferSfdp =
    QStringLiteral("Disegnare il grafo con sfdp, più rapido per i libri grandi?");
const QString kDotTooSlow =
    QStringLiteral("dot ha superato il tempo massimo: mappa disposta con sfdp");

// Translates the message, logs it at level 1 and shows it as an error dialog.
void error(const QString &zone, const QString &italian)
{
    const QString text = TrMsg(italian);
    Log(zone, text, 1);
    UserDialogs::instance().message(UserDialogs::Icon::Error, text);
}

} // namespace

GraphCommands::GraphCommands(EditSession *session, SettingsStore *settings, AppActions *actions,
                             QObject *parent)
    : QObject(parent), m_document(session->document()), m_settings(settings), m_actions(actions),
      m_session(session), m_trace(new ReadingTrace(this))
{
    // Every visit the session reports goes to the trace's record.
    connect(session, &EditSession::visited, m_trace, &ReadingTrace::record);
    connect(&m_runner, &DotRunner::finished, this, &GraphCommands::renderDone);
    connect(m_document, &BookDocument::bookReplaced, this, &GraphCommands::bookReplaced);
    // Gives the toggle action the caption of the trace's initial state.
    showTraceState();
}

void GraphCommands::bookReplaced()
{
    // Another book stops tracing and resets the caption; any other replacement keeps tracing on
    // but drops the entries.
    if (m_document->lastReplacement() == BookDocument::Replacement::OtherBook)
        traceReset();
    else
        m_trace->clear(); // the visits named the old numbers
}

bool GraphCommands::tracing() const
{
    return m_trace->isTracing();
}

void GraphCommands::setTracing(bool on)
{
    m_trace->setTracing(on);
}

QStringList GraphCommands::entries() const
{
    return m_trace->entries();
}

void GraphCommands::setTraceCaptions(const QString &caption)
{
    // In the menu, the command is reached by its first letter.
    m_actions->get(ActionId::Attiva1)->setText(QLatin1Char('&') + caption);
}

void GraphCommands::showTraceState()
{
    if (m_trace->isTracing())
        setTraceCaptions(TrMsg(QStringLiteral("Disattiva trace")));
    else
        setTraceCaptions(TrMsg(QStringLiteral("Attiva trace")));
}

void GraphCommands::AttivaTrace(bool valore)
{
    if (valore) {
        // The paragraph being edited is committed first; the current paragraph's number then
        // becomes the trace's first entry.
        m_document->applyPendingEdits();
        m_trace->setTracing(true);
        showTraceState();
        m_trace->append(QString::number(m_session->current()));
    } else {
        // Turning off keeps the entries already recorded; only clearTrace or a reset removes them.
        m_trace->setTracing(false);
        showTraceState();
    }
}

void GraphCommands::toggleTrace()
{
    AttivaTrace(!m_trace->isTracing());
}

void GraphCommands::clearTrace()
{
    m_trace->clear();
}

void GraphCommands::traceReset()
{
    m_trace->setTracing(false);
    m_trace->clear();
    showTraceState();
}

void GraphCommands::saveTrace()
{
    const QStringList trace = entries();
    // An empty trace is reported as an error rather than writing an empty file.
    if (trace.isEmpty()) {
        error(QStringLiteral("savetraceClick"), kNoTrace);
        return;
    }
    const QString path = UserDialogs::instance().saveFile(
        dialogdirs::dialogDir(*m_document, m_settings->get()),
        qtFileFilter(QStringLiteral("Libro Game Trace (*.trs)|*.trs|Tutti i file (*.*)|*.*")),
        QStringLiteral("trs"));
    if (path.isEmpty())
        return;
    dialogdirs::rememberDir(*m_settings, path);
    // Stops when the chosen file is the open book itself.
    if (refuseOverwritingInput(QStringLiteral("savetraceClick"), {path}, {m_document->path()},
                               m_document->path()))
        return;
    // CRLF after every entry, the last included: entries 1 and 15 give "1\r\n15\r\n".
    const QString text = trace.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
    ExportResult result;
    // Windows-1252 when every character fits it, otherwise UTF-8.
    if (!exportutil::writeFile(
            path, exportutil::fitsWin1252(text) ? win1252::encode(text) : text.toUtf8(), result)) {
        Log(QStringLiteral("savetraceClick"), result.message(), 1);
        UserDialogs::instance().message(UserDialogs::Icon::Error, result.message());
    }
}

// Checked in this order; a running job fails silently, every other failure shows its error.
bool GraphCommands::checks(const QString &zone, bool needTrace)
{
    if (m_runner.isRunning())
        return false;
    if (m_document->path().isEmpty()) {
        error(zone, QStringLiteral("Salvare prima il libro!"));
        return false;
    }
    if ((m_settings->get()).config.graphvizdir.isEmpty()) {
        error(zone, QStringLiteral("Configurare il collegamento a GraphViz"));
        return false;
    }
    if (needTrace && m_trace->rowCount() == 0) {
        error(zone, kNoTrace);
        return false;
    }
    return true;
}

void GraphCommands::exportGraph()
{
    // Checked before applyPendingEdits, so no edits are committed while a job is running.
    if (m_runner.isRunning())
        return;
    m_document->applyPendingEdits();
    if (checks(QStringLiteral("graphexportbtnClick"), false))
        render(DotExporter::Picture::Book);
}

void GraphCommands::showTraceGraph()
{
    if (m_runner.isRunning())
        return;
    // The paragraph being edited counts, as for the book graph.
    m_document->applyPendingEdits();
    if (checks(QStringLiteral("grapftracebtnClick"), true))
        render(DotExporter::Picture::Trace);
}

void GraphCommands::showBookGraphWithTrace()
{
    if (m_runner.isRunning())
        return;
    m_document->applyPendingEdits();
    if (checks(QStringLiteral("grafototalebtnClick"), true))
        render(DotExporter::Picture::BookWithTrace);
}

void GraphCommands::render(DotExporter::Picture picture)
{
    const Book &book = m_document->book();
    const TConfig &config = (m_settings->get()).config;
    const bool traceGraph = picture == DotExporter::Picture::Trace;
    DotGraphs graphs = DotExporter::EsportaFileGraphviz(
        book.listaParagrafi, traceGraph ? DotExporter::Kind::Trace : DotExporter::Kind::Book,
        entries(), config.graphxdim, config.graphydim);
    if (traceGraph && config.graph_type == 1)
        graphs.block = graphs.plain; // the trace has no sections: its plain graph is the picture
    const QString bookPath = m_document->path();
    const QString base = DotExporter::pictureBase(bookPath, picture);
    // Stops when any of the three output files would be the book file.
    if (refuseOverwritingInput(
            QStringLiteral("Graphviz"),
            {DotExporter::dotPath(base), DotExporter::blockPath(base), DotExporter::jpgPath(base)},
            {bookPath}, bookPath))
        return;
    bool utf8 = false;
    // `utf8` reports how the dot file was encoded, so the job tells the runner to read Latin-1
    // otherwise.
    const ExportResult written = DotExporter::write(base, graphs, config.graph_type, &utf8);
    if (!written.ok) {
        Log(QStringLiteral("Graphviz"), written.message(), 1);
        UserDialogs::instance().message(UserDialogs::Icon::Error, written.message());
        return;
    }
    DotJob job;
    job.program = config.graphvizdir;
    job.dotFile = DotExporter::dotPath(base);
    job.outFile = DotExporter::jpgPath(base);
    job.latin1 = !utf8;
    job.timeoutMs = m_timeLimitMs;
    // Kept for renderDone: only a whole-book picture marks the book as too slow for dot, never a
    // trace picture.
    m_wholeBook = !traceGraph;
    // dot already ran past its time on this book (its map learned it): sfdp is offered at once
    // rather than after the whole wait.
    if (m_wholeBook && DotRunner::knownTooSlow(m_document->path()) &&
        UserDialogs::instance().confirm(UserDialogs::Icon::Question, TrMsg(kDotTooSlow) +
                                                                         QStringLiteral("\n\n") +
                                                                         TrMsg(kOfferSfdp)))
        job.layout = DotRunner::fallbackLayout();
    startJob(job);
}

void GraphCommands::startJob(const DotJob &job)
{
    // Each startJob is paired with a renderDone, which restores the cursor and the actions.
    setGraphCommandsEnabled(false);
    QApplication::setOverrideCursor(Qt::BusyCursor);
    m_runner.start(job);
}

void GraphCommands::renderDone(const DotRunner::Result &result)
{
    QApplication::restoreOverrideCursor();
    setGraphCommandsEnabled(true);
    // The output path comes from the job the runner last ran, the sfdp retry included.
    const QString picture = m_runner.job().outFile;
    if (result.ok) {
        UserDialogs::instance().message(UserDialogs::Icon::Information,
                                        TrMsg(QStringLiteral("Esportazione completata sul file")) +
                                            QLatin1Char(' ') + picture);
        if ((m_settings->get()).config.autostartjpg)
            ShellServices::instance().open(picture);
        Q_EMIT renderFinished(true);
        return;
    }
    const QString text =
        TrMsg(QStringLiteral("Impossibile completare il processo di esportazione!")) +
        QLatin1Char('\n') + result.detail;
    // Logged on one line, with the detail's line breaks turned to spaces.
    Log(QStringLiteral("Graphviz"), QString(text).replace(QLatin1Char('\n'), QLatin1Char(' ')), 1);
    if (result.offerFallback()) {
        // dot's ranked layout of a large tangled book can take minutes; sfdp lays out the same
        // file in seconds.
        if (m_wholeBook)
            DotRunner::rememberTooSlow(m_document->path());
        // Accepting restarts the same job with the fallback layout and returns without
        // renderFinished; the retry's renderDone emits it. Declining falls through and emits
        // false.
        if (UserDialogs::instance().confirm(UserDialogs::Icon::Question,
                                            text + QStringLiteral("\n\n") + TrMsg(kOfferSfdp))) {
            DotJob job = m_runner.job();
            job.layout = DotRunner::fallbackLayout();
            startJob(job);
            return;
        }
    } else {
        UserDialogs::instance().message(UserDialogs::Icon::Error, text);
    }
    Q_EMIT renderFinished(false);
}

void GraphCommands::setGraphCommandsEnabled(bool enabled)
{
    // The book graph follows the other book commands once dot is done (the book may have been
    // closed meanwhile).
    const bool bookOpen = m_actions->get(ActionId::Esporta1)->isEnabled();
    m_actions->get(ActionId::GrafodelTrace1)->setEnabled(enabled);
    m_actions->get(ActionId::Grafocomplessivo1)->setEnabled(enabled);
    m_actions->get(ActionId::EsportafileGraphviz1)->setEnabled(enabled && bookOpen);
}

void GraphCommands::connectCommands()
{
    showTraceState();
    // Connects an action's triggered signal to a parameterless member of this object.
    const auto connectAction = [this](ActionId id, void (GraphCommands::*command)()) {
        connect(m_actions->get(id), &QAction::triggered, this, command);
    };
    connectAction(ActionId::EsportafileGraphviz1, &GraphCommands::exportGraph);
    connectAction(ActionId::Attiva1, &GraphCommands::toggleTrace);
    connectAction(ActionId::EliminaTrace1, &GraphCommands::clearTrace);
    connectAction(ActionId::SalvaTrace1, &GraphCommands::saveTrace);
    connectAction(ActionId::GrafodelTrace1, &GraphCommands::showTraceGraph);
    // "Grafo complessivo" draws what "Mappa complessiva" draws.
    connectAction(ActionId::Grafocomplessivo1, &GraphCommands::showBookGraphWithTrace);
}
