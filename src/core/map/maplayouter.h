#pragma once

#include "core/export/dotrunner.h"
#include "core/map/maplayout.h"

#include <QList>
#include <QObject>
#include <QString>

#include <memory>

class QTemporaryFile;
class MapLayoutRun;

/**
 * Lays the map out with Graphviz in a separate process, within a time budget, and reads the
 * result on a worker thread, so the window never waits: `dot` first (ranked, top to bottom from
 * the start); when it runs past the budget, `sfdp` for that book from then on. On a large book
 * whose fate is not known yet, sfdp starts beside dot: whichever ends first is shown, and dot's
 * replaces sfdp's when it ends within the budget. A layout asked for while one runs follows it,
 * with the latest text only; while dot alone still runs behind sfdp's picture, it starts at once.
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
    /** From how many paragraphs sfdp runs beside dot while dot's fate is not known. */
    void setRaceFrom(int nodes) { m_raceFrom = nodes; }
    /**
     * Another book, or the same renumbered: what runs or waits is dropped, and dot comes first
     * again unless it already ran past its time on the book at `path` in this session.
     */
    void reset(const QString &path = QString());

    /** The book was saved under another name: what was learned of it goes with it. */
    void setBook(const QString &path);

    /** Lays out the DOT text of `nodes` paragraphs; false (and `failed`) at once when there is
     * no program. */
    bool layout(const QString &dot, int nodes = 0);
    bool isRunning() const;

    /** The budget of the fallback engine for a `dot` budget. */
    static int fallbackBudgetMs(int budgetMs);
    /** The number of paragraphs from which sfdp runs beside dot, unless told otherwise. */
    static constexpr int kRaceFrom = 200;

Q_SIGNALS:
    /**
     * A layout; `note` says why the engine was not the usual one (empty otherwise), in Italian
     * for TrMsg, so that it can follow the window's language.
     */
    void finished(const MapLayout &layout, const QString &note);
    /** No layout: the reason in one line, then Graphviz's own last lines. */
    void failed(const QString &reason);
    /** A note (as for `finished`) on the layout already shown: dot gave up after sfdp's came. */
    void noted(const QString &note);

private:
    void start(const QString &dot, int nodes);
    void launch(MapLayoutRun *&slot, bool sfdp);
    void runDone(MapLayoutRun *run);
    void dotDone(MapLayoutRun *run);
    void sfdpDone(MapLayoutRun *run);
    void dotTooSlow();
    void drop(MapLayoutRun *&run);
    void finish();
    void next();

    QString m_program;
    QString m_book;
    int m_budgetMs = 3000;
    int m_raceFrom = kRaceFrom;
    Engine m_engine = Engine::Auto;
    /** dot ran past its budget on this book: sfdp only. */
    bool m_fallback = false;
    /** dot ended within its budget on this book: no race. */
    bool m_dotFits = false;
    std::shared_ptr<QTemporaryFile> m_file;
    MapLayoutRun *m_dot = nullptr;
    MapLayoutRun *m_sfdp = nullptr;
    /** sfdp's layout of the current text is shown while dot still runs. */
    bool m_sfdpShown = false;
    QString m_sfdpFailure;
    QString m_note;
    /** Runs dropped while their result was being read: deleted when they end. */
    QList<MapLayoutRun *> m_dropped;
    QString m_pending;
    int m_pendingNodes = 0;
    bool m_hasPending = false;
};
