#pragma once

#include "core/game/vocabulary.h"

#include <QtGlobal>

#include <vector>

class ListaParagrafi;

namespace game {

/** How the state search keeps a name. */
enum class Tracking {
    /** Never tested: it cannot open or close a choice, so the search leaves it out. */
    None,
    /**
     * A flag tested one way only (always as held, or always as not held): one of its two values
     * opens every choice the other opens, so a state is dropped when another one at the same
     * place is at least as good in every such flag (dominance).
     */
    Favoured,
    /** A flag tested both ways, or a score: each value is a state of its own. */
    Exact,
};

/** A name as the search sees it; parallel to Vocabulary::names. */
struct ModelName
{
    bool score = false;
    Tracking tracking = Tracking::None;
    /** For a Favoured flag: whether held is the value that opens choices. */
    bool heldFavoured = true;
    /** Some mark makes it held (gain, note) / not held (lose). */
    bool gained = false;
    bool lost = false;
    /**
     * A tracked score stays within [low, high]. Values beyond are one state: below `low` it can
     * never climb back to the lowest value a test tells apart, above `high` never fall back to
     * the highest, as long as the changes that way sit on no loop of links (`lowExact`,
     * `highExact`); on a loop the bound is an approximation, named in the check's output.
     */
    qint32 low = 0;
    qint32 high = 0;
    bool lowExact = true;
    bool highExact = true;
    /**
     * The values a score's tests tell apart, ascending: each range's low end and the value just
     * past its high end. Between two of them every value passes the same tests.
     */
    std::vector<qint32> points;
};

/** One effect of entering a paragraph, in reading order; flag marks on a score are ±1. */
struct Effect
{
    int name = 0;
    MarkKind kind = MarkKind::Gain;
    qint32 value = 0;
};

/** One test of a condition. */
struct Test
{
    int name = 0;
    bool negate = false;
    /** The values that pass (before `negate`); a flag held is 1. */
    qint32 low = 0;
    qint32 high = 0;
};

/**
 * A book compiled for the state search: positions in the book list, the readable links (a
 * target shared by several paragraphs leads to each), the effects of entering each paragraph
 * and the condition of each link.
 */
class GameModel
{
public:
    GameModel(const ListaParagrafi &lista, const LinkSymbols &symbols, const BookMarks &marks);

    int count = 0;
    /** Position reading starts from; -1 for an empty book. */
    int start = -1;
    std::vector<qint32> numero;
    std::vector<char> finale;
    /** Links of position p: linkTo[linkBegin[p] .. linkBegin[p + 1]), a position or -1. */
    std::vector<int> linkBegin;
    std::vector<int> linkTo;
    /** The next paragraph with the same number, or -1: a link reaches every copy. */
    std::vector<int> nextCopy;
    /** Per link, its tests: tests[testBegin[l] .. testBegin[l + 1]). */
    std::vector<int> testBegin;
    std::vector<Test> tests;
    /** Per position, its effects: effects[effectBegin[p] .. effectBegin[p + 1]). */
    std::vector<int> effectBegin;
    std::vector<Effect> effects;
    std::vector<ModelName> names;
    /** Per position: it lies on a loop of links. */
    std::vector<char> cyclic;

    bool isGuarded(int link) const { return testBegin[size_t(link) + 1] > testBegin[size_t(link)]; }

private:
    void findLoops();
    void boundScores();
};

} // namespace game
