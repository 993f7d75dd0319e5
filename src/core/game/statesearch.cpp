/*
 * Explores every (paragraph, state) pair reachable from the start of a game model, where a state
 * is a bit set of favoured flags plus a vector of exact values. run() first calls compile() to
 * turn the model's effects and link tests into masks, slot ops and slot tests. It then repeatedly
 * takes a kept state, checks each outgoing link's condition against it, builds each successor in
 * m_nextBits/m_nextValues with enter(), and hands it to insert(). insert() groups states by
 * paragraph and exact values through a hash table and drops any state that another covers.
 * record() folds each kept state into per-paragraph summaries that the query methods read once the
 * search ends.
 */
#include "core/game/statesearch.h"

#include <algorithm>
#include <limits>
#include <queue>

namespace game {
namespace {

// Scrambles all 64 bits so that the low bits used as a table index depend on every input bit; the
// lookup and the rehash in insert() must chain it the same way, or a group would not be found
// again.
inline std::uint64_t mix(std::uint64_t h)
{
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdULL;
    h ^= h >> 33;
    h *= 0xc4ceb9fe1a85ec53ULL;
    h ^= h >> 33;
    return h;
}

} // namespace

// The model is held by reference, so it must outlive the search; nothing is computed until run().
StateSearch::StateSearch(const GameModel &model, const Options &options)
    : m_model(model), m_options(options)
{}

// Gives each tracked name either a favoured bit or an exact slot, then turns every paragraph's
// effects and every link's tests into flat tables indexed by those numbers; run() calls it before
// any state is built.
void StateSearch::compile()
{
    const size_t names = m_model.names.size();
    m_bitOf.assign(names, -1);
    m_slotOf.assign(names, -1);
    int bits = 0;
    for (size_t i = 0; i < names; ++i) {
        const ModelName &m = m_model.names[i];
        Tracking tracking = m.tracking;
        // Forcing the promoted flag into a slot keeps its actual value, so record() can see where
        // it stands at the value that opens nothing.
        if (int(i) == m_options.promote)
            tracking = Tracking::Exact;
        if (tracking == Tracking::Favoured) {
            m_bitOf[i] = bits++;
        } else if (tracking == Tracking::Exact) {
            m_slotOf[i] = m_slots++;
            m_slotName.push_back(int(i));
            // A name that is not a score gets bounds 0..1 marked exact, so clamping it never sets
            // m_boundApplied; a score keeps the model's bounds and whether they are exact.
            m_slotLow.push_back(m.score ? m.low : 0);
            m_slotHigh.push_back(m.score ? m.high : 1);
            m_slotLowExact.push_back(!m.score || m.lowExact);
            m_slotHighExact.push_back(!m.score || m.highExact);
        }
    }
    // Rounds up: 65 favoured bits need 2 words, and 0 bits give 0 words, so every bit loop then
    // does nothing.
    m_words = (bits + 63) / 64;
    // Returns a reference to the word holding a name's bit inside the block that starts at `base`;
    // only meaningful for names that have a bit.
    const auto word = [this](int name, std::vector<std::uint64_t> &mask,
                             size_t base) -> std::uint64_t & {
        return mask[base + size_t(m_bitOf[size_t(name)] / 64)];
    };
    const auto bitMask = [this](int name) {
        return std::uint64_t(1) << (m_bitOf[size_t(name)] % 64);
    };

    // Each paragraph's effects in one step: favoured bits set and cleared, exact values
    // changed, the last mark on a name deciding.
    const int n = m_model.count;
    m_effect.assign(size_t(n), -1);
    // The leading 0 makes the ops of effect e the range m_opBegin[e] to m_opBegin[e + 1].
    m_opBegin.push_back(0);
    // Maps a slot to its op within the current paragraph, so several marks on one name merge into
    // a single op.
    std::vector<int> opOfSlot(size_t(m_slots), -1);
    for (int p = 0; p < n; ++p) {
        const int from = m_model.effectBegin[size_t(p)];
        const int to = m_model.effectBegin[size_t(p) + 1];
        if (from == to)
            continue;
        // Each paragraph with effects reserves one block of m_words words in both masks; the block
        // is given back below if nothing tracked changes.
        const size_t base = m_setMask.size();
        m_setMask.resize(base + size_t(m_words), 0);
        m_clearMask.resize(base + size_t(m_words), 0);
        const size_t firstOp = m_ops.size();
        bool any = false;
        for (int e = from; e < to; ++e) {
            const Effect &effect = m_model.effects[size_t(e)];
            const ModelName &m = m_model.names[size_t(effect.name)];
            if (m_bitOf[size_t(effect.name)] >= 0) {
                const bool held = effect.kind != MarkKind::Lose;
                const std::uint64_t b = bitMask(effect.name);
                // The bit stands for the favoured value: a mark giving that value sets it and
                // cancels an earlier clear, otherwise the reverse. For example, Gain then Lose on
                // a flag favoured when held leaves only the clear bit, so the later mark wins.
                if (held == m.heldFavoured) {
                    word(effect.name, m_setMask, base) |= b;
                    word(effect.name, m_clearMask, base) &= ~b;
                } else {
                    word(effect.name, m_clearMask, base) |= b;
                    word(effect.name, m_setMask, base) &= ~b;
                }
                any = true;
                continue;
            }
            const int slot = m_slotOf[size_t(effect.name)];
            if (slot < 0)
                continue; // a name no condition reads
            any = true;
            int &op = opOfSlot[size_t(slot)];
            if (op < 0) {
                op = int(m_ops.size());
                // A fresh op neither sets nor adds, so it changes nothing until a mark fills it
                // in.
                m_ops.push_back(SlotOp{slot, false, 0, 0});
            }
            SlotOp &o = m_ops[size_t(op)];
            switch (effect.kind) {
            case MarkKind::Gain:
            case MarkKind::Note:
            case MarkKind::Lose:
                // A setting mark overrides earlier adds in the paragraph: Add 3 then Set 5 gives
                // value 5 with delta 0, while Set 5 then Add 3 gives value 5 with delta 3, which
                // enter() applies as 8.
                o.set = true;
                o.value = effect.kind == MarkKind::Lose ? 0 : 1;
                o.delta = 0;
                break;
            case MarkKind::Set:
                o.set = true;
                o.value = effect.value;
                o.delta = 0;
                break;
            case MarkKind::Add:
                // Six-digit values: the sum of one paragraph's changes stays far from overflow.
                o.delta += effect.value;
                break;
            // Tests read the state and leave the op unchanged.
            case MarkKind::Test:
            case MarkKind::TestNot:
                break;
            }
        }
        // Resets only the entries this paragraph touched, so the cost follows the paragraph's ops
        // rather than the number of slots.
        for (size_t k = firstOp; k < m_ops.size(); ++k)
            opOfSlot[size_t(m_ops[k].slot)] = -1;
        // Nothing tracked changes: the block is removed and m_effect stays -1, so enter() skips
        // this paragraph.
        if (!any) {
            m_setMask.resize(base);
            m_clearMask.resize(base);
            continue;
        }
        // The number of blocks kept so far is both this paragraph's mask block and its range in
        // m_opBegin, as each grows by one per kept paragraph.
        m_effect[size_t(p)] = int(m_opBegin.size()) - 1;
        m_opBegin.push_back(int(m_ops.size()));
    }

    // Each guarded link: the favoured bits it needs, and its tests on exact values.
    const size_t links = m_model.linkTo.size();
    m_condition.assign(links, -1);
    m_testBegin.push_back(0);
    // A link without tests keeps m_condition -1 and always passes in run().
    for (size_t l = 0; l < links; ++l) {
        const int from = m_model.testBegin[l];
        const int to = m_model.testBegin[l + 1];
        if (from == to)
            continue;
        const size_t base = m_require.size();
        m_require.resize(base + size_t(m_words), 0);
        for (int t = from; t < to; ++t) {
            const Test &test = m_model.tests[size_t(t)];
            // A Favoured flag is tested one way only, the way that its bit stands for.
            if (m_bitOf[size_t(test.name)] >= 0) {
                word(test.name, m_require, base) |= bitMask(test.name);
                continue;
            }
            m_tests.push_back(
                SlotTest{m_slotOf[size_t(test.name)], test.negate, test.low, test.high});
        }
        // The condition index picks both the require block in m_require and the test range in
        // m_testBegin.
        m_condition[l] = int(m_testBegin.size()) - 1;
        m_testBegin.push_back(int(m_tests.size()));
    }
}

// Builds the successor in m_nextBits/m_nextValues: a copy of state `from`, or the fresh start
// state when `from` is negative, with the compiled effect of `pos` applied on top.
void StateSearch::enter(int pos, int from)
{
    const size_t words = size_t(m_words);
    const size_t slots = size_t(m_slots);
    if (from >= 0) {
        std::copy_n(m_bits.begin() + std::ptrdiff_t(size_t(from) * words), words,
                    m_nextBits.begin());
        std::copy_n(m_values.begin() + std::ptrdiff_t(size_t(from) * slots), slots,
                    m_nextValues.begin());
    } else {
        // Nothing held, every score 0 (within its bounds).
        std::fill(m_nextBits.begin(), m_nextBits.end(), 0);
        // Since nothing is held at the start, a flag whose favoured value is "not held" begins
        // with its bit set.
        for (size_t i = 0; i < m_bitOf.size(); ++i)
            if (m_bitOf[i] >= 0 && !m_model.names[i].heldFavoured)
                m_nextBits[size_t(m_bitOf[i] / 64)] |= std::uint64_t(1) << (m_bitOf[i] % 64);
        std::fill(m_nextValues.begin(), m_nextValues.end(), 0);
        // Brings the 0 into each slot's bounds: a score with low bound 3 starts at 3, and an
        // inexact bound marks m_boundApplied.
        for (size_t s = 0; s < slots; ++s)
            clampSlot(s, 0);
    }
    const int effect = m_effect[size_t(pos)];
    if (effect < 0)
        return;
    const size_t base = size_t(effect) * words;
    // Clearing comes before setting; compile() leaves a bit in at most one of the two masks.
    for (size_t w = 0; w < words; ++w)
        m_nextBits[w] = (m_nextBits[w] & ~m_clearMask[base + w]) | m_setMask[base + w];
    for (int k = m_opBegin[size_t(effect)]; k < m_opBegin[size_t(effect) + 1]; ++k) {
        const SlotOp &op = m_ops[size_t(k)];
        const size_t s = size_t(op.slot);
        // Summed in 64 bits, so value plus delta cannot overflow before clamping: a set value 5
        // with delta 3 gives 8, and a current 2 with delta -4 gives -2, which the low bound then
        // lifts.
        clampSlot(s, qint64(op.set ? op.value : m_nextValues[s]) + op.delta);
    }
}

// When a value is cut at a bound that is not marked exact, the slot's name is flagged in
// m_boundApplied; with bounds 0..10, 12 is stored as 10.
void StateSearch::clampSlot(size_t slot, qint64 value)
{
    if (value < m_slotLow[slot]) {
        value = m_slotLow[slot];
        if (!m_slotLowExact[slot])
            m_boundApplied[size_t(m_slotName[slot])] = 1;
    } else if (value > m_slotHigh[slot]) {
        value = m_slotHigh[slot];
        if (!m_slotHighExact[slot])
            m_boundApplied[size_t(m_slotName[slot])] = 1;
    }
    // After clamping, the value lies between bounds held as qint32, so narrowing loses nothing.
    m_nextValues[slot] = qint32(value);
}

// States with the same paragraph and exact values form a group, found through m_table; the group's
// kept states form a list through m_nextInGroup, starting at m_groupHead.
int StateSearch::insert(int pos, int parent)
{
    // The start state has distance 0 and each successor its parent's plus one link.
    const int dist = parent >= 0 ? m_dist[size_t(parent)] + 1 : 0;
    const size_t words = size_t(m_words);
    const size_t slots = size_t(m_slots);
    // The hash covers the paragraph and each exact value but not the favoured bits, so states that
    // differ only in flags land in the same group and can be compared for cover.
    std::uint64_t h = mix(std::uint64_t(pos) + 0x9e3779b97f4a7c15ULL);
    for (size_t s = 0; s < slots; ++s)
        h = mix(h ^ std::uint32_t(m_nextValues[s]));
    const auto sameGroup = [&](int group) {
        const int rep = m_groupRep[size_t(group)];
        return m_para[size_t(rep)] == pos &&
               std::equal(m_nextValues.begin(), m_nextValues.end(),
                          m_values.begin() + std::ptrdiff_t(size_t(rep) * slots));
    };
    // The table size is a power of two (1024, then doubled), so masking gives the index; probing
    // is linear, and the load stays at most half, so an empty entry always ends the loop.
    size_t mask = m_table.size() - 1;
    size_t at = size_t(h) & mask;
    while (m_table[at] >= 0 && !sameGroup(m_table[at]))
        at = (at + 1) & mask;
    const int state = int(m_para.size());
    int group = m_table[at];
    if (group >= 0) {
        const auto bitsOf = [&](int s) { return m_bits.data() + size_t(s) * words; };
        int previous = -1;
        for (int s = m_groupHead[size_t(group)]; s >= 0;) {
            const std::uint64_t *kept = bitsOf(s);
            bool keptCovers = true; // every favoured flag of the new state is in the kept one
            bool newCovers = true;
            for (size_t w = 0; w < words; ++w) {
                // For example, new bits 0101 and kept bits 0111 make keptCovers true and newCovers
                // false.
                keptCovers = keptCovers && (m_nextBits[w] & ~kept[w]) == 0;
                newCovers = newCovers && (kept[w] & ~m_nextBits[w]) == 0;
            }
            // Looking for the shortest path, a state beats another only by a road no longer.
            if (m_options.shortest) {
                keptCovers = keptCovers && m_dist[size_t(s)] <= dist;
                newCovers = newCovers && dist <= m_dist[size_t(s)];
            }
            // A kept state already covers the new one: nothing is stored.
            if (keptCovers)
                return -1;
            const int next = m_nextInGroup[size_t(s)];
            if (newCovers) {
                // Out of the group, and never expanded: the new state does all it could.
                m_beaten[size_t(s)] = 1;
                // Unlinks `s`: `previous` stays the last state still kept, so the list skips over
                // it.
                if (previous < 0)
                    m_groupHead[size_t(group)] = next;
                else
                    m_nextInGroup[size_t(previous)] = next;
            } else {
                previous = s;
            }
            s = next;
        }
    } else {
        // A new group; its representative is the state about to be stored at index `state`.
        group = int(m_groupHead.size());
        m_groupHead.push_back(-1);
        m_groupRep.push_back(state);
        m_table[at] = group;
    }
    // Every per-state vector grows by one together, so index `state` names the same state in each.
    m_bits.insert(m_bits.end(), m_nextBits.begin(), m_nextBits.end());
    m_values.insert(m_values.end(), m_nextValues.begin(), m_nextValues.end());
    m_para.push_back(pos);
    m_parent.push_back(parent);
    // The new state goes to the front of its group's list.
    m_nextInGroup.push_back(m_groupHead[size_t(group)]);
    m_beaten.push_back(0);
    m_dist.push_back(dist);
    m_groupHead[size_t(group)] = state;

    // Rehashes once groups exceed half the table, so the 513th group in a 1024-entry table doubles
    // it to 2048; each group is placed again by hashing its representative as above.
    if (m_groupHead.size() * 2 > m_table.size()) {
        std::vector<int> table(m_table.size() * 2, -1);
        mask = table.size() - 1;
        for (size_t g = 0; g < m_groupRep.size(); ++g) {
            const int rep = m_groupRep[g];
            std::uint64_t k = mix(std::uint64_t(m_para[size_t(rep)]) + 0x9e3779b97f4a7c15ULL);
            for (size_t s = 0; s < slots; ++s)
                k = mix(k ^ std::uint32_t(m_values[size_t(rep) * slots + s]));
            size_t i = size_t(k) & mask;
            while (table[i] >= 0)
                i = (i + 1) & mask;
            table[i] = int(g);
        }
        m_table.swap(table);
    }
    // Only kept states reach record(), which still reads m_nextBits and m_nextValues.
    record(state, pos);
    return state;
}

// Must run while m_nextBits and m_nextValues still hold the state just kept; it widens
// per-paragraph and overall summaries.
void StateSearch::record(int state, int pos)
{
    const size_t p = size_t(pos);
    m_reached[p] = 1;
    // The first final state is the first kept in search order, not necessarily the one with the
    // shortest road.
    if (m_firstFinal < 0 && m_model.finale[p])
        m_firstFinal = state;
    const size_t words = size_t(m_words);
    for (size_t w = 0; w < words; ++w)
        m_favouredAt[p * words + w] |= m_nextBits[w];
    const size_t slots = size_t(m_slots);
    for (size_t s = 0; s < slots; ++s) {
        const qint32 v = m_nextValues[s];
        // The bounds start at the qint32 extremes in run(), so the first value replaces them; a
        // paragraph never reached keeps its low above its high.
        m_lowAt[p * slots + s] = std::min(m_lowAt[p * slots + s], v);
        m_highAt[p * slots + s] = std::max(m_highAt[p * slots + s], v);
        m_low[s] = std::min(m_low[s], v);
        m_high[s] = std::max(m_high[s], v);
    }
    // A nonzero value means the promoted flag is held; each paragraph counts as unfavoured once,
    // and only watched ones lower m_unanswered.
    if (m_options.promote >= 0) {
        const bool held = m_nextValues[size_t(m_slotOf[size_t(m_options.promote)])] != 0;
        if (held != m_model.names[size_t(m_options.promote)].heldFavoured && !m_unfavoured[p]) {
            m_unfavoured[p] = 1;
            if (m_watched[p])
                --m_unanswered;
        }
    }
}

// The order of steps matters: compile() fixes m_words and m_slots, which size every summary before
// the first state is built.
void StateSearch::run()
{
    compile();
    const size_t n = size_t(m_model.count);
    m_reached.assign(n, 0);
    m_unfavoured.assign(n, 0);
    m_satisfied.assign(m_model.linkTo.size(), 0);
    m_failsExact.assign(m_model.linkTo.size(), 0);
    m_boundApplied.assign(m_model.names.size(), 0);
    m_favouredAt.assign(n * size_t(m_words), 0);
    m_lowAt.assign(n * size_t(m_slots), std::numeric_limits<qint32>::max());
    m_highAt.assign(n * size_t(m_slots), std::numeric_limits<qint32>::min());
    m_low.assign(size_t(m_slots), std::numeric_limits<qint32>::max());
    m_high.assign(size_t(m_slots), std::numeric_limits<qint32>::min());
    m_nextBits.assign(size_t(m_words), 0);
    m_nextValues.assign(size_t(m_slots), 0);
    m_table.assign(1024, -1);
    // With no start paragraph, the summaries stay sized but empty and no state exists.
    if (m_model.start < 0)
        return;
    if (m_options.budget <= 0) {
        m_budgetReached = true;
        return;
    }

    const int promoteSlot = m_options.promote >= 0 ? m_slotOf[size_t(m_options.promote)] : -1;
    const bool dropHeld =
        m_options.promote >= 0 && m_model.names[size_t(m_options.promote)].heldFavoured;
    // With unfavouredOnly, a successor whose promoted flag has its favoured value is discarded
    // before insert(); compile() has already given that flag a slot.
    const auto dropped = [&] {
        return m_options.unfavouredOnly && (m_nextValues[size_t(promoteSlot)] != 0) == dropHeld;
    };
    if (m_options.shortest)
        findDistancesToGoal();
    // With an empty watch list, m_unanswered stays -1 and never reaches 0; a watch list of 3, 3, 7
    // counts duplicates once and gives 2.
    m_watched.assign(n, 0);
    for (const int p : m_options.watch)
        if (!m_watched[size_t(p)]) {
            m_watched[size_t(p)] = 1;
            m_unanswered = std::max(m_unanswered, 0) + 1;
        }
    enter(m_model.start, -1);
    // The start state is kept only if not dropped and, when searching for the shortest path, only
    // if some goal can be reached from it.
    if (!dropped() && (!m_options.shortest || m_toGoal[size_t(m_model.start)] >= 0))
        insert(m_model.start, -1);

    const size_t words = size_t(m_words);
    const size_t slots = size_t(m_slots);
    // Exploring takes the newest state first. The shortest path is an A* search: the next
    // state is the one whose road so far plus the fewest links left to the goal (conditions
    // aside, so never too many) is shortest; the first goal taken is reached by a shortest road.
    struct Queued
    {
        int estimate;
        int dist;
        int state;
        // std::priority_queue puts the greatest on top, so the reversed comparisons bring the
        // smallest estimate up first, then the larger dist, then the lower state number: of {5, 2}
        // and {5, 3}, the one with dist 3 comes first.
        bool operator<(const Queued &o) const
        {
            if (estimate != o.estimate)
                return estimate > o.estimate;
            if (dist != o.dist)
                return dist < o.dist; // deeper first among equals
            return state > o.state;
        }
    };
    std::vector<int> pending;
    std::priority_queue<Queued> queue;
    const auto push = [&](int state) {
        if (m_options.shortest)
            queue.push(Queued{m_dist[size_t(state)] + m_toGoal[size_t(m_para[size_t(state)])],
                              m_dist[size_t(state)], state});
        else
            pending.push_back(state);
    };
    // The start state, when kept, is always state 0.
    if (!m_para.empty())
        push(0);
    for (;;) {
        size_t head = 0;
        if (m_options.shortest) {
            if (queue.empty())
                return;
            head = size_t(queue.top().state);
            queue.pop();
        } else {
            if (pending.empty())
                return;
            head = size_t(pending.back());
            pending.pop_back();
        }
        // Checked after a pop, so the search stops once every watched paragraph has been seen
        // unfavoured.
        if (m_unanswered == 0)
            return; // every question has its answer
        if (m_beaten[head])
            continue;
        // Testing the goal when a state is taken, not when it is inserted, is what makes the first
        // goal a shortest one, since the estimate never exceeds the links left.
        if (m_options.shortest && isGoal(m_para[head])) {
            m_goal = int(head);
            return;
        }
        const int p = m_para[head];
        const std::uint64_t *bits = m_bits.data() + head * words;
        const qint32 *values = m_values.data() + head * slots;
        for (int l = m_model.linkBegin[size_t(p)]; l < m_model.linkBegin[size_t(p) + 1]; ++l) {
            const int condition = m_condition[size_t(l)];
            if (condition >= 0) {
                bool pass = true;
                const std::uint64_t *require = m_require.data() + size_t(condition) * words;
                for (size_t w = 0; w < words; ++w)
                    pass = pass && (bits[w] & require[w]) == require[w];
                for (int t = m_testBegin[size_t(condition)]; t < m_testBegin[size_t(condition) + 1];
                     ++t) {
                    const SlotTest &test = m_tests[size_t(t)];
                    const qint32 v = values[test.slot];
                    // A test passes when "within low..high" differs from negate: with bounds 3..5,
                    // no negation and value 2, the test fails. All tests run even after one fails,
                    // so m_failsExact records every failing exact test.
                    if ((v >= test.low && v <= test.high) == test.negate) {
                        pass = false;
                        m_failsExact[size_t(l)] = 1;
                    }
                }
                if (!pass)
                    continue;
            }
            m_satisfied[size_t(l)] = 1;
            // A link leads to one or more positions chained through nextCopy, each entered as its
            // own successor.
            for (int c = m_model.linkTo[size_t(l)]; c >= 0; c = m_model.nextCopy[size_t(c)]) {
                enter(c, int(head));
                if (dropped())
                    continue;
                // The budget counts kept states; once reached, the results cover only what has
                // been found so far.
                if (qint64(m_para.size()) >= m_options.budget) {
                    m_budgetReached = true;
                    return;
                }
                if (m_options.shortest && m_toGoal[size_t(c)] < 0)
                    continue; // no road from there to the goal
                const int added = insert(c, int(head));
                if (added >= 0)
                    push(added);
                // The vectors may have moved.
                bits = m_bits.data() + head * words;
                values = m_values.data() + head * slots;
            }
        }
    }
}

bool StateSearch::isGoal(int pos) const
{
    // With stopAt set, only that position is a goal; otherwise every final paragraph is.
    return m_options.stopAt >= 0 ? pos == m_options.stopAt : m_model.finale[size_t(pos)] != 0;
}

// Builds the reversed links as flat arrays: counts predecessors per position, turns the counts
// into start offsets, then fills them in.
void StateSearch::findDistancesToGoal()
{
    // Breadth first over the links turned round, from every goal.
    const int n = m_model.count;
    std::vector<int> predBegin(size_t(n) + 1, 0);
    std::vector<int> pred;
    for (int p = 0; p < n; ++p)
        for (int l = m_model.linkBegin[size_t(p)]; l < m_model.linkBegin[size_t(p) + 1]; ++l)
            for (int c = m_model.linkTo[size_t(l)]; c >= 0; c = m_model.nextCopy[size_t(c)])
                ++predBegin[size_t(c) + 1];
    // Prefix sum: if position 4 has 2 predecessors, predBegin[5] ends 2 above predBegin[4].
    for (int p = 0; p < n; ++p)
        predBegin[size_t(p) + 1] += predBegin[size_t(p)];
    pred.resize(size_t(predBegin[size_t(n)]));
    // A copy of the start offsets serves as one write cursor per position.
    std::vector<int> fill(predBegin.begin(), predBegin.end() - 1);
    for (int p = 0; p < n; ++p)
        for (int l = m_model.linkBegin[size_t(p)]; l < m_model.linkBegin[size_t(p) + 1]; ++l)
            for (int c = m_model.linkTo[size_t(l)]; c >= 0; c = m_model.nextCopy[size_t(c)])
                pred[size_t(fill[size_t(c)]++)] = p;
    m_toGoal.assign(size_t(n), -1);
    std::vector<int> queue;
    // Breadth first from all goals at once, so each position is set only the first time it is met,
    // with its fewest links.
    for (int p = 0; p < n; ++p)
        if (isGoal(p)) {
            m_toGoal[size_t(p)] = 0;
            queue.push_back(p);
        }
    for (size_t head = 0; head < queue.size(); ++head) {
        const int q = queue[head];
        for (int k = predBegin[size_t(q)]; k < predBegin[size_t(q) + 1]; ++k) {
            const int p = pred[size_t(k)];
            if (m_toGoal[size_t(p)] < 0) {
                m_toGoal[size_t(p)] = m_toGoal[size_t(q)] + 1;
                queue.push_back(p);
            }
        }
    }
}

std::vector<int> StateSearch::pathTo(int state) const
{
    std::vector<int> path;
    // Follows the parents back to the start, whose parent is -1, then reverses; the path holds
    // positions.
    for (int s = state; s >= 0; s = m_parent[size_t(s)])
        path.push_back(m_para[size_t(s)]);
    std::reverse(path.begin(), path.end());
    return path;
}

bool StateSearch::favouredSeen(int pos, int name) const
{
    // Only meaningful for a name with a favoured bit; isFavoured() tells which names have one.
    const int bit = m_bitOf[size_t(name)];
    return (m_favouredAt[size_t(pos) * size_t(m_words) + size_t(bit / 64)] >> (bit % 64)) & 1;
}

qint32 StateSearch::lowestAt(int pos, int name) const
{
    // A paragraph never reached returns the qint32 maximum here and the minimum from highestAt().
    return m_lowAt[size_t(pos) * size_t(m_slots) + size_t(m_slotOf[size_t(name)])];
}

qint32 StateSearch::highestAt(int pos, int name) const
{
    return m_highAt[size_t(pos) * size_t(m_slots) + size_t(m_slotOf[size_t(name)])];
}

qint32 StateSearch::lowest(int name) const
{
    return m_low[size_t(m_slotOf[size_t(name)])];
}

qint32 StateSearch::highest(int name) const
{
    return m_high[size_t(m_slotOf[size_t(name)])];
}

} // namespace game
