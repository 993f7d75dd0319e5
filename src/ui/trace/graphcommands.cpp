#include "graphcommands.h"
#include "editor/appactions.h"

#include "common/userdialogs.h"
#include "editor/mainform.h"
#include "export/dotexporter.h"
#include "i18n/trmsg.h"
#include "model/win1252.h"
#include "settings/desktop.h"
#include "settings/log.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QListWidget>
#include <QSpinBox>

namespace {

const QString kNoTrace = QStringLiteral("Nessun percorso da esportare");

void error(const QString &zone, const QString &italian)
{
    const QString text = TrMsg(italian);
    Log(zone, text, 1);
    UserDialogs::instance().message(UserDialogs::Icon::Error, text);
}

} // namespace

GraphCommands::GraphCommands(TmainForm *form)
    : QObject(form), m_form(form),
      m_list(form->findChild<QListWidget *>(QStringLiteral("tracelist")))
{
    connect(&m_runner, &DotRunner::finished, this, &GraphCommands::renderDone);
    showTraceState();
}

QStringList GraphCommands::entries() const
{
    QStringList out;
    for (int i = 0; i < m_list->count(); ++i)
        out << m_list->item(i)->text();
    return out;
}

void GraphCommands::setTraceCaptions(const QString &caption)
{
    if (auto *b = m_form->findChild<QAbstractButton *>(QStringLiteral("tracebtn")))
        b->setText(caption);
    if (auto *a = m_form->findChild<QAction *>(QStringLiteral("Attiva1")))
        a->setText(caption);
}

void GraphCommands::showTraceState()
{
    if (m_form->traceon)
        setTraceCaptions(TrMsg(QStringLiteral("Disattiva trace")));
    else
        setTraceCaptions(TrMsg(QStringLiteral("Attiva trace")));
}

void GraphCommands::AttivaTrace(bool valore)
{
    if (valore) {
        m_form->AddBtnClick();
        m_form->traceon = true;
        showTraceState();
        if (auto *numero = m_form->findChild<QSpinBox *>(QStringLiteral("numeroedit")))
            m_list->addItem(QString::number(numero->value()));
        m_list->setEnabled(true);
    } else {
        m_form->traceon = false;
        showTraceState();
        m_list->setEnabled(false);
    }
}

void GraphCommands::tracebtnClick()
{
    AttivaTrace(!m_form->traceon);
}

void GraphCommands::deltraceClick()
{
    m_list->clear();
}

void GraphCommands::traceReset()
{
    m_form->traceon = false;
    m_list->clear();
    m_list->setEnabled(false);
    showTraceState();
}

void GraphCommands::savetraceClick()
{
    const QStringList trace = entries();
    if (trace.isEmpty()) {
        error(QStringLiteral("savetraceClick"), kNoTrace);
        return;
    }
    const QString path = UserDialogs::instance().saveFile(
        m_form->dialogDir(),
        qtFileFilter(QStringLiteral("Libro Game Trace (*.trs)|*.trs|Tutti i file (*.*)|*.*")),
        QStringLiteral("trs"));
    if (path.isEmpty())
        return;
    m_form->rememberDir(path);
    const QString text = trace.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
    ExportResult result;
    if (!exportutil::writeFile(
            path, exportutil::fitsWin1252(text) ? win1252::encode(text) : text.toUtf8(), result)) {
        Log(QStringLiteral("savetraceClick"), result.message(), 1);
        UserDialogs::instance().message(UserDialogs::Icon::Error, result.message());
    }
}

bool GraphCommands::checks(const QString &zone, bool needTrace)
{
    if (m_runner.isRunning())
        return false;
    if (m_form->book().m_filename.isEmpty()) {
        error(zone, QStringLiteral("Salvare prima il libro!"));
        return false;
    }
    if (m_form->settings().config.graphvizdir.isEmpty()) {
        error(zone, QStringLiteral("Configurare il collegamento a GraphViz"));
        return false;
    }
    if (needTrace && m_list->count() == 0) {
        error(zone, kNoTrace);
        return false;
    }
    return true;
}

void GraphCommands::graphexportbtnClick()
{
    if (m_runner.isRunning())
        return;
    m_form->AddBtnClick();
    if (checks(QStringLiteral("graphexportbtnClick"), false))
        render(DotExporter::Picture::Book);
}

void GraphCommands::grapftracebtnClick()
{
    if (m_runner.isRunning())
        return;
    // The paragraph being edited counts, as for the book graph.
    m_form->AddBtnClick();
    if (checks(QStringLiteral("grapftracebtnClick"), true))
        render(DotExporter::Picture::Trace);
}

void GraphCommands::grafototalebtnClick()
{
    if (m_runner.isRunning())
        return;
    m_form->AddBtnClick();
    if (checks(QStringLiteral("grafototalebtnClick"), true))
        render(DotExporter::Picture::BookWithTrace);
}

void GraphCommands::render(DotExporter::Picture picture)
{
    const Book &book = m_form->book();
    const TConfig &config = m_form->settings().config;
    const bool traceGraph = picture == DotExporter::Picture::Trace;
    DotGraphs graphs = DotExporter::EsportaFileGraphviz(
        book.listaParagrafi, traceGraph ? DotExporter::Kind::Trace : DotExporter::Kind::Book,
        entries(), config.graphxdim, config.graphydim);
    if (traceGraph && config.graph_type == 1)
        graphs.block = graphs.plain; // the trace has no sections: its plain graph is the picture
    const QString base = DotExporter::pictureBase(book.m_filename, picture);
    bool utf8 = false;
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
    startJob(job);
}

void GraphCommands::startJob(const DotJob &job)
{
    setGraphCommandsEnabled(false);
    QApplication::setOverrideCursor(Qt::BusyCursor);
    m_runner.start(job);
}

void GraphCommands::renderDone(const DotRunner::Result &result)
{
    QApplication::restoreOverrideCursor();
    setGraphCommandsEnabled(true);
    const QString picture = m_runner.job().outFile;
    if (result.ok) {
        UserDialogs::instance().message(UserDialogs::Icon::Information,
                                        TrMsg(QStringLiteral("Esportazione completata sul file")) +
                                            QLatin1Char(' ') + picture);
        if (m_form->settings().config.autostartjpg)
            ShellServices::instance().open(picture);
        Q_EMIT renderFinished(true);
        return;
    }
    const QString text =
        TrMsg(QStringLiteral("Impossibile completare il processo di esportazione!")) +
        QLatin1Char('\n') + result.detail;
    Log(QStringLiteral("Graphviz"), QString(text).replace(QLatin1Char('\n'), QLatin1Char(' ')), 1);
    if (result.offerFallback()) {
        // dot's ranked layout of a large tangled book can take minutes; sfdp lays out the same
        // file in seconds.
        if (UserDialogs::instance().confirm(
                UserDialogs::Icon::Question,
                text + QStringLiteral("\n\n") +
                    TrMsg(QStringLiteral(
                        "Disegnare il grafo con sfdp, più rapido per i libri grandi?")))) {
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
    const auto *book = m_form->findChild<QAction *>(QStringLiteral("Esporta1"));
    const bool bookOpen = !book || book->isEnabled();
    for (const char *name : {"grapftracebtn", "grafototalebtn"}) {
        if (auto *b = m_form->findChild<QAbstractButton *>(QLatin1String(name)))
            b->setEnabled(enabled);
    }
    for (const char *name : {"GrafodelTrace1", "Grafocomplessivo1"}) {
        if (auto *a = m_form->findChild<QAction *>(QLatin1String(name)))
            a->setEnabled(enabled);
    }
    if (auto *b = m_form->findChild<QAbstractButton *>(QStringLiteral("graphexportbtn")))
        b->setEnabled(enabled && bookOpen);
    if (auto *a = m_form->findChild<QAction *>(QStringLiteral("EsportafileGraphviz1")))
        a->setEnabled(enabled && bookOpen);
}

void GraphCommands::connectCommands(const AppActions &actions, const Buttons &buttons)
{
    const auto both = [&](QAbstractButton *button, ActionId id, void (GraphCommands::*command)()) {
        connect(button, &QAbstractButton::clicked, this, command);
        connect(actions.get(id), &QAction::triggered, this, command);
    };
    both(buttons.graph, ActionId::EsportafileGraphviz1, &GraphCommands::graphexportbtnClick);
    both(buttons.trace, ActionId::Attiva1, &GraphCommands::tracebtnClick);
    both(buttons.clear, ActionId::EliminaTrace1, &GraphCommands::deltraceClick);
    both(buttons.save, ActionId::SalvaTrace1, &GraphCommands::savetraceClick);
    both(buttons.traceGraph, ActionId::GrafodelTrace1, &GraphCommands::grapftracebtnClick);
    // "Grafo complessivo" draws what "Mappa complessiva" draws.
    both(buttons.wholeGraph, ActionId::Grafocomplessivo1, &GraphCommands::grafototalebtnClick);
}
