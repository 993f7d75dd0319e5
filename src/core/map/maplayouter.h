#pragma once

#include "export/dotrunner.h"
#include "map/maplayout.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>

#include <memory>

class QTemporaryFile;
class QThread;

/**
 * Lays the map out with Graphviz in a separate process, within a time budget, and reads the
 * result on a worker thread, so the window never waits: `dot` first (ranked, top to bottom from
 * the start); when it runs past the budget, `sfdp` for that book from then on. A layout asked
 * for while one runs follows it, with the latest text only.
 */
class MapLayouter : public QObject
{
    Q_OBJECT

public:
    enum class Engine { Auto, Dot, Sfdp };

    explicit MapLayouter(QObject *parent = nullptr);
    ~MapLayouter() override;

    /** The Graphviz `dot` program; empty when none was found. */
    void setProgram(const QString &program) { m_program = program; }
    QString program() const { return m_program; }
    /** What `dot` may take before it is stopped; sfdp gets more. */
    void setBudgetMs(int ms) { m_budgetMs = ms; }
    int budgetMs() const { return m_budgetMs; }
    void setEngine(Engine engine) { m_engine = engine; }
    /** Another book: `dot` first again, and what runs or waits for the old one is dropped. */
    void reset();

    /** Lays out the DOT text; false (and `failed`) at once when there is no program. */
    bool layout(const QString &dot);
    bool isRunning() const;

    /** The budget of the fallback engine for a `dot` budget. */
    static int fallbackBudgetMs(int budgetMs);

Q_SIGNALS:
    /** A layout; `note` says why the engine was not the usual one (empty otherwise). */
    void finished(const MapLayout &layout, const QString &note);
    /** No layout: the reason in one line, then Graphviz's own last lines. */
    void failed(const QString &reason);

private:
    void start(const QString &dot);
    void runJob();
    void runnerDone(const DotRunner::Result &result);
    void parsed();
    void next();

    DotRunner m_runner;
    QString m_program;
    int m_budgetMs = 3000;
    Engine m_engine = Engine::Auto;
    bool m_fallback = false;
    std::unique_ptr<QTemporaryFile> m_file;
    QString m_pending;
    bool m_hasPending = false;
    bool m_discard = false;
    QString m_note;
    QThread *m_parser = nullptr;
    QByteArray m_json;
    MapLayout m_parsed;
    bool m_parsedOk = false;
    QString m_parseError;
    QString m_engineUsed;
    QElapsedTimer m_clock;
};
