#include "core/map/maplayouter.h"

#include "core/i18n/trmsg.h"

#include <QDir>
#include <QTemporaryFile>
#include <QThread>

#include <functional>

/**
 * One engine's run on the map's DOT file: Graphviz in its process, then its JSON read on a worker
 * thread. Deleted by the layouter; a run whose JSON is being read is kept until that ends.
 */
class MapLayoutRun : public QObject
{
public:
    explicit MapLayoutRun(std::function<void(MapLayoutRun *)> done) : m_done(std::move(done))
    {
        QObject::connect(&m_runner, &DotRunner::finished, this,
                         [this](const DotRunner::Result &r) { ran(r); });
    }

    ~MapLayoutRun() override
    {
        m_runner.stop();
        if (m_parser) {
            m_parser->disconnect(this);
            m_parser->wait();
            delete m_parser;
        }
    }

    void start(const DotJob &job) { m_runner.start(job); }
    /** Reading Graphviz's answer: cannot be stopped, only waited for. */
    bool reading() const { return m_parser != nullptr; }
    /** Stops Graphviz; a run already reading goes on, and is then ignored. */
    void abandon()
    {
        abandoned = true;
        m_runner.stop();
    }

    bool abandoned = false;
    DotRunner::Result result;
    MapLayout layout;
    /** A layout was read; else `detail` says why not. */
    bool ok = false;
    QString detail;

private:
    void ran(const DotRunner::Result &r)
    {
        result = r;
        if (!r.ok) {
            detail = r.detail;
            m_done(this);
            return;
        }
        // A large book's JSON takes a while to read: not on the window's thread.
        auto json = std::make_shared<QByteArray>(r.output);
        result.output.clear();
        m_parser = QThread::create([this, json] {
            QString error;
            m_parsedOk = MapLayout::fromJson(*json, m_parsed, &error);
            m_parseError = error;
        });
        QObject::connect(m_parser, &QThread::finished, this, [this] {
            m_parser->wait();
            delete m_parser;
            m_parser = nullptr;
            ok = m_parsedOk;
            layout = std::move(m_parsed);
            if (!ok)
                detail =
                    TrMsg(QStringLiteral("Graphviz ha restituito una disposizione illeggibile:")) +
                    QLatin1Char(' ') + m_parseError;
            m_done(this);
        });
        m_parser->start();
    }

    DotRunner m_runner;
    std::function<void(MapLayoutRun *)> m_done;
    QThread *m_parser = nullptr;
    MapLayout m_parsed;
    bool m_parsedOk = false;
    QString m_parseError;
};

MapLayouter::MapLayouter(QObject *parent) : QObject(parent) {}

MapLayouter::~MapLayouter()
{
    delete m_dot;
    delete m_sfdp;
    qDeleteAll(m_dropped);
}

int MapLayouter::fallbackBudgetMs(int budgetMs)
{
    return qMax(budgetMs * 10, 30000);
}

void MapLayouter::reset(const QString &path)
{
    m_book = path;
    m_fallback = DotRunner::knownTooSlow(path);
    m_dotFits = false;
    m_hasPending = false;
    m_pending.clear();
    drop(m_dot);
    drop(m_sfdp);
    m_file.reset();
}

void MapLayouter::setBook(const QString &path)
{
    m_book = path;
    if (m_fallback)
        DotRunner::rememberTooSlow(path);
}

bool MapLayouter::isRunning() const
{
    return m_dot || m_sfdp;
}

bool MapLayouter::layout(const QString &dot, int nodes)
{
    if (m_program.isEmpty()) {
        Q_EMIT failed(TrMsg(QStringLiteral("Configurare il collegamento a GraphViz")));
        return false;
    }
    if (m_sfdpShown && m_dot && !m_sfdp) {
        // sfdp's picture is shown and dot would only replace it with one of the older text: the
        // newer text races again rather than waiting out dot's budget.
        drop(m_dot);
        m_file.reset();
    }
    if (isRunning()) {
        m_pending = dot;
        m_pendingNodes = nodes;
        m_hasPending = true;
        return true;
    }
    start(dot, nodes);
    return true;
}

void MapLayouter::start(const QString &dot, int nodes)
{
    m_note.clear();
    m_sfdpShown = false;
    m_sfdpFailure.clear();
    m_file = std::make_shared<QTemporaryFile>(QDir::tempPath() + QStringLiteral("/map-XXXXXX.dot"));
    if (!m_file->open() || m_file->write(dot.toUtf8()) < 0 || !m_file->flush()) {
        const QString why = m_file->errorString();
        m_file.reset();
        Q_EMIT failed(TrMsg(QStringLiteral("Impossibile completare il processo di esportazione!")) +
                      QLatin1Char(' ') + why);
        return;
    }
    m_file->close();
    const bool sfdpOnly = m_engine == Engine::Sfdp || (m_engine == Engine::Auto && m_fallback);
    if (sfdpOnly) {
        launch(m_sfdp, true);
        return;
    }
    // Two processes on two cores: the quick one shows first, dot's ranked picture follows.
    const bool race = m_engine == Engine::Auto && !m_dotFits && nodes >= m_raceFrom;
    launch(m_dot, false);
    if (race && m_dot) // dot may have failed to start already
        launch(m_sfdp, true);
}

void MapLayouter::launch(MapLayoutRun *&slot, bool sfdp)
{
    // In its slot before it starts: a program that cannot start reports at once.
    auto *run = new MapLayoutRun([this](MapLayoutRun *r) { runDone(r); });
    slot = run;
    DotJob job;
    job.program = m_program;
    job.dotFile = m_file->fileName();
    job.format = QStringLiteral("json0");
    job.layout = sfdp ? DotRunner::fallbackLayout() : QString();
    job.timeoutMs = sfdp ? fallbackBudgetMs(m_budgetMs) : m_budgetMs;
    run->start(job);
}

void MapLayouter::drop(MapLayoutRun *&run)
{
    if (!run)
        return;
    run->abandon();
    if (run->reading())
        m_dropped << run;
    else
        run->deleteLater();
    run = nullptr;
}

void MapLayouter::runDone(MapLayoutRun *run)
{
    if (run->abandoned) {
        m_dropped.removeOne(run);
        run->deleteLater();
        return;
    }
    if (run == m_dot) {
        m_dot = nullptr;
        dotDone(run);
    } else if (run == m_sfdp) {
        m_sfdp = nullptr;
        sfdpDone(run);
    }
    run->deleteLater();
    if (!isRunning())
        finish();
}

void MapLayouter::dotDone(MapLayoutRun *run)
{
    if (run->ok) {
        m_dotFits = true;
        drop(m_sfdp);
        run->layout.engine = QStringLiteral("dot");
        Q_EMIT finished(run->layout, QString());
        return;
    }
    if (m_engine != Engine::Auto || !run->result.offerFallback()) {
        drop(m_sfdp);
        Q_EMIT failed(run->detail);
        return;
    }
    // dot's ranked layout of a large tangled book can take minutes: sfdp from now on.
    dotTooSlow();
    const QString note =
        QStringLiteral("dot ha superato il tempo massimo: mappa disposta con sfdp");
    if (m_sfdpShown) {
        Q_EMIT noted(note);
    } else if (m_sfdp) {
        m_note = note; // sfdp's layout, when it comes, says why
    } else if (!m_sfdpFailure.isEmpty()) {
        Q_EMIT failed(m_sfdpFailure);
    } else if (!m_hasPending) {
        m_note = note;
        launch(m_sfdp, true);
    } else {
        Q_EMIT failed(run->detail); // the newer text goes to sfdp straight away
    }
}

void MapLayouter::sfdpDone(MapLayoutRun *run)
{
    if (!run->ok) {
        if (m_dot)
            m_sfdpFailure = run->detail; // dot may still make it
        else
            Q_EMIT failed(run->detail);
        return;
    }
    m_sfdpShown = m_dot != nullptr;
    run->layout.engine = DotRunner::fallbackLayout();
    Q_EMIT finished(run->layout, m_note);
}

void MapLayouter::dotTooSlow()
{
    m_fallback = true;
    DotRunner::rememberTooSlow(m_book);
}

void MapLayouter::finish()
{
    m_file.reset();
    next();
}

void MapLayouter::next()
{
    if (!m_hasPending || isRunning())
        return;
    m_hasPending = false;
    const QString dot = std::move(m_pending);
    m_pending.clear();
    start(dot, m_pendingNodes);
}
