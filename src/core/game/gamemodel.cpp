#include "core/game/gamemodel.h"

#include "core/model/links.h"
#include "core/model/listaparagrafi.h"

#include <algorithm>
#include <limits>

namespace game {
namespace {

constexpr qint32 kNoLow = std::numeric_limits<qint32>::min();
constexpr qint32 kNoHigh = std::numeric_limits<qint32>::max();
/**
 * How far a score's bounds may lie from the values its tests tell apart: beyond, the bound is
 * an approximation even without loops (a book that adds millions in small steps).
 */
constexpr qint64 kMaxReach = 100000;

} // namespace

GameModel::GameModel(const ListaParagrafi &lista, const LinkSymbols &symbols,
                     const BookMarks &marks)
{
    const int n = lista.count();
    count = n;
    start = startPosition(lista);
    numero.resize(size_t(n));
    finale.resize(size_t(n));
    nextCopy.assign(size_t(n), -1);
    linkBegin.reserve(size_t(n) + 1);
    effectBegin.reserve(size_t(n) + 1);
    testBegin.push_back(0);

    const Vocabulary &vocabulary = marks.vocabulary;
    names.resize(size_t(vocabulary.names.size()));
    for (size_t i = 0; i < names.size(); ++i) {
        const GameName &g = vocabulary.names.at(qsizetype(i));
        ModelName &m = names[i];
        m.score = g.kind == NameKind::Score;
        if (g.testedIn.isEmpty())
            m.tracking = Tracking::None;
        else if (m.score || (g.testedHeld && g.testedNotHeld))
            m.tracking = Tracking::Exact;
        else
            m.tracking = Tracking::Favoured;
        m.heldFavoured = g.testedHeld;
    }

    // Copies of one number, chained from the first, which is the one a link finds.
    {
        std::vector<int> last(size_t(n), -1);
        for (int i = 0; i < n; ++i) {
            const int first = lista.find(lista.at(i)->numero);
            if (first == i || first < 0)
                continue;
            int &tail = last[size_t(first)];
            nextCopy[size_t(tail < 0 ? first : tail)] = i;
            tail = i;
        }
    }

    std::vector<std::vector<Test>> perLink;
    for (int p = 0; p < n; ++p) {
        const TParagrafo &para = *lista.at(p);
        numero[size_t(p)] = para.numero;
        finale[size_t(p)] = para.finale;
        linkBegin.push_back(int(linkTo.size()));
        ScanLinks(para.testo, symbols.in, symbols.out, [this, &lista](const LinkToken &token) {
            if (token.kind == LinkToken::Kind::Link && token.valid)
                linkTo.push_back(lista.find(token.value));
            return true;
        });
        const int links = int(linkTo.size()) - linkBegin.back();

        effectBegin.push_back(int(effects.size()));
        const ParagraphMarks &read = marks.paragraphs[size_t(p)];
        perLink.assign(size_t(links), {});
        for (const Mark &mark : read.marks) {
            const int name = vocabulary.indexOfKey(mark.key);
            ModelName &m = names[size_t(name)];
            if (mark.isCondition()) {
                if (mark.link < 0 || mark.link >= links)
                    continue;
                Test t;
                t.name = name;
                t.negate = mark.kind == MarkKind::TestNot;
                t.low = 1;
                t.high = m.score ? kNoHigh : 1;
                if (mark.hasRange) {
                    t.low = mark.hasLow ? mark.low : kNoLow;
                    t.high = mark.hasHigh ? mark.high : kNoHigh;
                }
                perLink[size_t(mark.link)].push_back(t);
                continue;
            }
            Effect e{name, mark.kind, mark.value};
            if (m.score && (mark.kind == MarkKind::Gain || mark.kind == MarkKind::Note ||
                            mark.kind == MarkKind::Lose)) {
                e.value = mark.kind == MarkKind::Lose ? -1 : 1;
                e.kind = MarkKind::Add;
            }
            m.gained = m.gained || mark.kind == MarkKind::Gain || mark.kind == MarkKind::Note;
            m.lost = m.lost || mark.kind == MarkKind::Lose;
            effects.push_back(e);
        }
        for (const std::vector<Test> &linkTests : perLink) {
            tests.insert(tests.end(), linkTests.begin(), linkTests.end());
            testBegin.push_back(int(tests.size()));
        }
    }
    linkBegin.push_back(int(linkTo.size()));
    effectBegin.push_back(int(effects.size()));

    findLoops();
    boundScores();
}

void GameModel::findLoops()
{
    // Tarjan's strongly connected components, without recursion: a paragraph is on a loop when
    // its component has two or more paragraphs, or it links to itself.
    const int n = count;
    cyclic.assign(size_t(n), 0);
    std::vector<int> succBegin(size_t(n) + 1, 0);
    std::vector<int> succ;
    for (int p = 0; p < n; ++p) {
        succBegin[size_t(p)] = int(succ.size());
        for (int l = linkBegin[size_t(p)]; l < linkBegin[size_t(p) + 1]; ++l)
            for (int c = linkTo[size_t(l)]; c >= 0; c = nextCopy[size_t(c)]) {
                succ.push_back(c);
                if (c == p)
                    cyclic[size_t(p)] = 1;
            }
    }
    succBegin[size_t(n)] = int(succ.size());

    std::vector<int> index(size_t(n), -1), low(size_t(n), 0), next(size_t(n), 0);
    std::vector<char> onStack(size_t(n), 0);
    std::vector<int> stack, calls;
    int counter = 0;
    for (int root = 0; root < n; ++root) {
        if (index[size_t(root)] >= 0)
            continue;
        calls.push_back(root);
        while (!calls.empty()) {
            const int v = calls.back();
            if (index[size_t(v)] < 0) {
                index[size_t(v)] = low[size_t(v)] = counter++;
                next[size_t(v)] = succBegin[size_t(v)];
                stack.push_back(v);
                onStack[size_t(v)] = 1;
            }
            bool descended = false;
            while (next[size_t(v)] < succBegin[size_t(v) + 1]) {
                const int w = succ[size_t(next[size_t(v)]++)];
                if (index[size_t(w)] < 0) {
                    calls.push_back(w);
                    descended = true;
                    break;
                }
                if (onStack[size_t(w)])
                    low[size_t(v)] = std::min(low[size_t(v)], index[size_t(w)]);
            }
            if (descended)
                continue;
            calls.pop_back();
            if (!calls.empty())
                low[size_t(calls.back())] = std::min(low[size_t(calls.back())], low[size_t(v)]);
            if (low[size_t(v)] != index[size_t(v)])
                continue;
            const size_t first =
                size_t(std::find(stack.rbegin(), stack.rend(), v).base() - stack.begin()) - 1;
            const bool loop = stack.size() - first > 1;
            for (size_t k = first; k < stack.size(); ++k) {
                onStack[size_t(stack[k])] = 0;
                if (loop)
                    cyclic[size_t(stack[k])] = 1;
            }
            stack.resize(first);
        }
    }
}

void GameModel::boundScores()
{
    struct Reach
    {
        qint64 minPoint = std::numeric_limits<qint64>::max();
        qint64 maxPoint = std::numeric_limits<qint64>::min();
        qint64 minSet = 0; // the start, 0, counts as a value set
        qint64 maxSet = 0;
        qint64 up = 0;
        qint64 down = 0;
        bool upOnLoop = false;
        bool downOnLoop = false;
    };
    std::vector<Reach> reach(names.size());
    // The values tests tell apart: a range's low end, and the first value past its high end.
    for (const Test &t : tests) {
        Reach &r = reach[size_t(t.name)];
        std::vector<qint32> &points = names[size_t(t.name)].points;
        if (t.low != kNoLow) {
            r.minPoint = std::min<qint64>(r.minPoint, t.low);
            r.maxPoint = std::max<qint64>(r.maxPoint, t.low);
            points.push_back(t.low);
        }
        if (t.high != kNoHigh) {
            r.minPoint = std::min<qint64>(r.minPoint, qint64(t.high) + 1);
            r.maxPoint = std::max<qint64>(r.maxPoint, qint64(t.high) + 1);
            points.push_back(t.high + 1); // six digits at most: no overflow
        }
    }
    for (int p = 0; p < count; ++p) {
        for (int e = effectBegin[size_t(p)]; e < effectBegin[size_t(p) + 1]; ++e) {
            const Effect &effect = effects[size_t(e)];
            Reach &r = reach[size_t(effect.name)];
            if (effect.kind == MarkKind::Set) {
                r.minSet = std::min<qint64>(r.minSet, effect.value);
                r.maxSet = std::max<qint64>(r.maxSet, effect.value);
            } else if (effect.kind != MarkKind::Add) {
                continue;
            } else if (effect.value > 0) {
                r.up += effect.value;
                r.upOnLoop = r.upOnLoop || cyclic[size_t(p)];
            } else {
                r.down -= effect.value;
                r.downOnLoop = r.downOnLoop || cyclic[size_t(p)];
            }
        }
    }
    for (size_t i = 0; i < names.size(); ++i) {
        ModelName &m = names[i];
        if (!m.score || m.tracking == Tracking::None)
            continue;
        const Reach &r = reach[i];
        std::sort(m.points.begin(), m.points.end());
        m.points.erase(std::unique(m.points.begin(), m.points.end()), m.points.end());
        const qint64 up = std::min(r.up, kMaxReach);
        const qint64 down = std::min(r.down, kMaxReach);
        // Below: when no loop lowers it, it never goes under the lowest value set less every
        // decrease once; when no loop raises it, a value so low that every increase once cannot
        // bring it to a tested value is as good as any lower one. The higher bound serves.
        // Above, the same turned round. With changes both ways on loops the bound is a guess.
        qint64 low = r.minPoint - 1 - up;
        m.lowExact = !r.upOnLoop && r.up <= kMaxReach;
        bool lowReached = false; // a value no reading goes below, rather than a merge
        if (!r.downOnLoop && r.down <= kMaxReach && (!m.lowExact || r.minSet - down > low)) {
            low = r.minSet - down;
            m.lowExact = lowReached = true;
        }
        qint64 high = r.maxPoint + down;
        m.highExact = !r.downOnLoop && r.down <= kMaxReach;
        if (!r.upOnLoop && r.up <= kMaxReach && (!m.highExact || r.maxSet + up < high)) {
            high = r.maxSet + up;
            m.highExact = true;
        }
        // Every value the book reaches lies beyond a tested one: they are all one state.
        if (low > high) {
            if (lowReached)
                low = high;
            else
                high = low;
        }
        // Every tracked score has a test, and every test has an end: the points exist.
        m.low = qint32(std::clamp<qint64>(low, -4 * kMaxReach, 4 * kMaxReach));
        m.high = qint32(std::clamp<qint64>(high, -4 * kMaxReach, 4 * kMaxReach));
    }
}

} // namespace game
