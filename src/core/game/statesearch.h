#pragma once

#include "core/game/gamemodel.h"

#include <QtGlobal>

#include <cstdint>
#include <vector>

namespace game {

/**
 * A search over (paragraph, state) from the start paragraph: the state holds the tracked names
 * only. Favoured flags are kept by dominance: a state is dropped when a state already kept at
 * the same paragraph, with the same exact values, has every favoured flag this one has (a
 * favoured flag is one whose tests all ask for the same value: more of them opens no fewer
 * choices). Effects never depend on the state, so whatever the dropped state can do, the one
 * that beats it can do as well: what is reachable and which conditions can be met stay exact,
 * while a book whose items are only gathered keeps a few states per paragraph instead of every
 * combination of them.
 *
 * Two orders. To explore, the newest state is taken first and a state beaten before its turn is
 * never expanded: the search runs deep, meets the states that hold most early and drops the
 * rest, which is what keeps it small. For the shortest path to a paragraph, an A* search led by
 * the fewest links left to it (conditions aside), where a state beats another only if its road
 * is no longer: it stops at the goal, having looked at little beside the roads towards it.
 */
class StateSearch
{
public:
    struct Options
    {
        /** States kept at most; the search stops there, approximate. */
        qint64 budget = 1000000;
        /**
         * A Favoured flag kept exactly instead, to learn where it can have the value that opens
         * nothing (unfavouredSeen()); -1 for none.
         */
        int promote = -1;
        /** With `promote`: drop the states where it is favoured (no mark undoes that). */
        bool unfavouredOnly = false;
        /**
         * With `promote`: the paragraphs asked about; the search stops once the flag has been
         * seen unfavoured at every one of them (empty: search everything).
         */
        std::vector<int> watch;
        /**
         * Only the shortest path to `stopAt` (or to a final paragraph, with -1): goalState().
         * Otherwise the search explores everything, deep first.
         */
        bool shortest = false;
        int stopAt = -1;
    };

    StateSearch(const GameModel &model, const Options &options);
    void run();

    qint64 states() const { return qint64(m_para.size()); }
    bool budgetReached() const { return m_budgetReached; }
    bool reached(int pos) const { return m_reached[size_t(pos)] != 0; }
    /** Some state at the link's paragraph passes every test of its condition. */
    bool linkSatisfied(int link) const { return m_satisfied[size_t(link)] != 0; }
    /** Some state there fails a test on an exactly kept name. */
    bool linkFailsExact(int link) const { return m_failsExact[size_t(link)] != 0; }
    /** With `promote`: some state at `pos` has the flag at the value that opens nothing. */
    bool unfavouredSeen(int pos) const { return m_unfavoured[size_t(pos)] != 0; }
    /** Exploring: the first state found at a final paragraph, or -1. */
    int firstFinalState() const { return m_firstFinal; }
    /** Looking for the shortest path: the state at the goal at its end, or -1. */
    int goalState() const { return m_goal; }
    /** The positions from the start to the state's paragraph. */
    std::vector<int> pathTo(int state) const;

    /** For a Favoured flag: some state at `pos` has it favoured. */
    bool favouredSeen(int pos, int name) const;
    /** For an exactly kept name: the lowest and highest value at `pos` (a flag held is 1). */
    qint32 lowestAt(int pos, int name) const;
    qint32 highestAt(int pos, int name) const;
    /** The same over every state. */
    qint32 lowest(int name) const;
    qint32 highest(int name) const;
    /** Some value of the score was cut at a bound that may change what the check finds. */
    bool boundApplied(int name) const { return m_boundApplied[size_t(name)] != 0; }
    bool isExact(int name) const { return m_slotOf[size_t(name)] >= 0; }
    bool isFavoured(int name) const { return m_bitOf[size_t(name)] >= 0; }

private:
    struct SlotOp
    {
        int slot = 0;
        bool set = false;
        qint32 value = 0;
        qint32 delta = 0;
    };
    struct SlotTest
    {
        int slot = 0;
        bool negate = false;
        qint32 low = 0;
        qint32 high = 0;
    };

    void compile();
    /** Keeps the state in m_next* unless one kept at `pos` is as good; returns its index or -1. */
    int insert(int pos, int parent);
    void record(int state, int pos);
    /** Applies the effects of entering `pos` to the state at `from` (or the start), into m_next*.
     */
    void enter(int pos, int from);
    bool isGoal(int pos) const;
    /** The fewest links from each paragraph to a goal, conditions aside; -1 for none. */
    void findDistancesToGoal();
    /** Stores `value` in the state being built, within the slot's bounds. */
    void clampSlot(size_t slot, qint64 value);

    const GameModel &m_model;
    Options m_options;
    int m_words = 0;
    int m_slots = 0;
    std::vector<int> m_bitOf;  // per name: its favoured bit, or -1
    std::vector<int> m_slotOf; // per name: its exact slot, or -1
    std::vector<int> m_slotName;
    std::vector<qint32> m_slotLow, m_slotHigh;
    std::vector<char> m_slotLowExact, m_slotHighExact;

    // Compiled effects: per position an index into the masks and ops, or -1.
    std::vector<int> m_effect;
    std::vector<std::uint64_t> m_setMask, m_clearMask;
    std::vector<int> m_opBegin;
    std::vector<SlotOp> m_ops;
    // Compiled conditions: per link an index, or -1.
    std::vector<int> m_condition;
    std::vector<std::uint64_t> m_require;
    std::vector<int> m_testBegin;
    std::vector<SlotTest> m_tests;

    // The states, in the order found.
    std::vector<std::uint64_t> m_bits;
    std::vector<qint32> m_values;
    std::vector<int> m_para;
    std::vector<int> m_parent;
    std::vector<int> m_nextInGroup;
    /** Beaten by a state found later: never expanded. */
    std::vector<char> m_beaten;
    /** Links from the start. */
    std::vector<int> m_dist;
    std::vector<int> m_toGoal;
    int m_goal = -1;
    /** Watched paragraphs not yet seen with the promoted flag unfavoured. */
    std::vector<char> m_watched;
    int m_unanswered = -1;
    // The state being built.
    std::vector<std::uint64_t> m_nextBits;
    std::vector<qint32> m_nextValues;

    // States by (paragraph, exact values): open addressing over group numbers.
    std::vector<int> m_table;
    std::vector<int> m_groupHead; // first kept state, -1 when all were beaten
    std::vector<int> m_groupRep;  // any state of the group, for its paragraph and values

    std::vector<char> m_reached, m_satisfied, m_failsExact, m_unfavoured, m_boundApplied;
    int m_firstFinal = -1;
    std::vector<std::uint64_t> m_favouredAt;
    std::vector<qint32> m_lowAt, m_highAt, m_low, m_high;
    bool m_budgetReached = false;
};

} // namespace game
