#include "maplayouter.h"

#include "i18n/trmsg.h"

#include <QDir>
#include <QTemporaryFile>
#include <QThread>

MapLayouter::MapLayouter(QObject *parent) : QObject(parent)
{
    connect(&m_runner, &DotRunner::finished, this, &MapLayouter::runnerDone);
}

MapLayouter::~MapLayouter()
{
    if (m_parser) {
        m_parser->disconnect(this);
        m_parser->wait();
        delete m_parser;
    }
}

int MapLayouter::fallbackBudgetMs(int budgetMs)
{
    return qMax(budgetMs * 10, 30000);
}

void MapLayouter::reset()
{
    m_fallback = false;
    m_hasPending = false;
    m_pending.clear();
    m_discard = isRunning();
}

bool MapLayouter::isRunning() const
{
    return m_runner.isRunning() || m_parser;
}

bool MapLayouter::layout(const QString &dot)
{
    if (m_program.isEmpty()) {
        Q_EMIT failed(TrMsg(QStringLiteral("Configurare il collegamento a GraphViz")));
        return false;
    }
    if (isRunning()) {
        m_pending = dot;
        m_hasPending = true;
        return true;
    }
    start(dot);
    return true;
}

void MapLayouter::start(const QString &dot)
{
    m_note.clear();
    m_file = std::make_unique<QTemporaryFile>(QDir::tempPath() + QStringLiteral("/map-XXXXXX.dot"));
    if (!m_file->open() || m_file->write(dot.toUtf8()) < 0 || !m_file->flush()) {
        const QString why = m_file->errorString();
        m_file.reset();
        Q_EMIT failed(TrMsg(QStringLiteral("Impossibile completare il processo di esportazione!")) +
                      QLatin1Char(' ') + why);
        return;
    }
    m_file->close();
    runJob();
}

void MapLayouter::runJob()
{
    const bool sfdp = m_engine == Engine::Sfdp || (m_engine == Engine::Auto && m_fallback);
    DotJob job;
    job.program = m_program;
    job.dotFile = m_file->fileName();
    job.format = QStringLiteral("json0");
    job.layout = sfdp ? DotRunner::fallbackLayout() : QString();
    job.timeoutMs = sfdp ? fallbackBudgetMs(m_budgetMs) : m_budgetMs;
    m_engineUsed = sfdp ? DotRunner::fallbackLayout() : QStringLiteral("dot");
    m_clock.start();
    m_runner.start(job);
}

void MapLayouter::runnerDone(const DotRunner::Result &result)
{
    if (m_discard) {
        m_discard = false;
        m_file.reset();
        next();
        return;
    }
    if (!result.ok) {
        if (m_engine == Engine::Auto && result.offerFallback() && !m_hasPending) {
            // dot's ranked layout of a large tangled book can take minutes: sfdp from now on.
            m_fallback = true;
            m_note = TrMsg(QStringLiteral("dot ha superato il tempo massimo: mappa disposta con "
                                          "sfdp"));
            runJob();
            return;
        }
        if (m_engine == Engine::Auto && result.offerFallback())
            m_fallback = true;
        m_file.reset();
        Q_EMIT failed(result.detail);
        next();
        return;
    }
    m_file.reset();
    m_json = result.output;
    m_parser = QThread::create([this] {
        m_parsedOk = MapLayout::fromJson(m_json, m_parsed, &m_parseError);
        m_json.clear();
    });
    connect(m_parser, &QThread::finished, this, &MapLayouter::parsed);
    m_parser->start();
}

void MapLayouter::parsed()
{
    m_parser->wait();
    delete m_parser;
    m_parser = nullptr;
    MapLayout layout = std::move(m_parsed);
    m_parsed = MapLayout();
    if (m_discard) {
        m_discard = false;
    } else if (m_parsedOk) {
        layout.engine = m_engineUsed;
        Q_EMIT finished(layout, m_note);
    } else {
        Q_EMIT failed(
            TrMsg(QStringLiteral("Graphviz ha restituito una disposizione illeggibile:")) +
            QLatin1Char(' ') + m_parseError);
    }
    next();
}

void MapLayouter::next()
{
    if (!m_hasPending || isRunning())
        return;
    m_hasPending = false;
    const QString dot = std::move(m_pending);
    m_pending.clear();
    start(dot);
}
