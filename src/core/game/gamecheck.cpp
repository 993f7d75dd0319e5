/*
 * Checks a gamebook's conditions by searching game states. checkGame builds a GameModel and runs a
 * main StateSearch over the whole book, then a shortest search for the winning path, then one more
 * search per one-way flag that an always-true test or an ending asks about, all drawing on one
 * shared state budget. From their results it lists unreachable paragraphs, conditions never or
 * always true, and what each ending needs. findPath runs one shortest search to a chosen
 * paragraph; replay turns a list of positions into steps carrying the sheet after each;
 * nearDuplicates pairs vocabulary names that look like slips of one another.
 */
#include "core/game/gamecheck.h"

#include "core/game/gamemodel.h"
#include "core/game/statesearch.h"
#include "core/model/listaparagrafi.h"

#include <QHash>

#include <algorithm>
#include <memory>
#include <optional>

namespace game {
namespace {

/** The marks of a link's condition, in reading order. */
QList<Mark> conditionOf(const BookMarks &marks, int position, int link)
{
    QList<Mark> out;
    // link is the link's place within the paragraph, not its index in the model's arrays.
    for (const Mark &m : marks.paragraphs[size_t(position)].marks)
        if (m.isCondition() && m.link == link)
            out << m;
    return out;
}

// l indexes the model's link arrays; subtracting the paragraph's linkBegin gives its place in the
// paragraph. A negative linkTo gives target 0.
GuardedLink guarded(const GameModel &model, const BookMarks &marks, int position, int l)
{
    GuardedLink g;
    g.position = position;
    g.link = l - model.linkBegin[size_t(position)];
    const int to = model.linkTo[size_t(l)];
    g.target = to >= 0 ? model.numero[size_t(to)] : 0;
    g.condition = conditionOf(marks, position, g.link);
    return g;
}

/** A condition on `name` as a mark, for what an ending needs. */
Mark need(const GameName &name, bool held)
{
    Mark m;
    // held true asks for the name held (Test); false asks for it not held (TestNot).
    m.kind = held ? MarkKind::Test : MarkKind::TestNot;
    m.name = name.name;
    m.key = name.key;
    return m;
}

/** The marks were read from this book (one entry per paragraph), not from another. */
bool readFrom(const BookMarks &marks, const ListaParagrafi &lista)
{
    // Only the counts are compared: one mark entry for each paragraph of the list.
    return marks.paragraphs.size() == size_t(lista.count());
}

/** Paragraphs the links reach from the start, conditions aside. */
std::vector<char> linkReach(const GameModel &model)
{
    // Breadth-first walk that ignores every condition: the queue grows while head runs along it,
    // and each link marks its linkTo and then every paragraph on that paragraph's nextCopy chain
    // until a negative index.
    std::vector<char> seen(size_t(model.count), 0);
    // No start paragraph: nothing is reached.
    if (model.start < 0)
        return seen;
    std::vector<int> queue{model.start};
    seen[size_t(model.start)] = 1;
    for (size_t head = 0; head < queue.size(); ++head) {
        const int p = queue[head];
        for (int l = model.linkBegin[size_t(p)]; l < model.linkBegin[size_t(p) + 1]; ++l)
            for (int c = model.linkTo[size_t(l)]; c >= 0; c = model.nextCopy[size_t(c)])
                if (!seen[size_t(c)]) {
                    seen[size_t(c)] = 1;
                    queue.push_back(c);
                }
    }
    return seen;
}

/** Up to one edit apart: a letter added, dropped, changed, or two neighbours swapped. */
bool oneEditApart(QStringView a, QStringView b)
{
    // From here a is the shorter or equal one.
    if (a.size() > b.size())
        std::swap(a, b);
    // A length gap of two or more needs at least two edits.
    if (b.size() - a.size() > 1)
        return false;
    qsizetype i = 0;
    // i ends at the length of the common prefix.
    while (i < a.size() && a[i] == b[i])
        ++i;
    if (i == a.size())
        return true; // equal, or one added at the end
    if (a.size() == b.size()) {
        if (a.mid(i + 1) == b.mid(i + 1))
            return true; // changed
        // Example: "form" and "from" share "f" (i = 1); a[1] = b[2] = 'o', a[2] = b[1] = 'r', and
        // "m" matches, so they are a swap apart.
        return i + 1 < a.size() && a[i] == b[i + 1] && a[i + 1] == b[i] &&
               a.mid(i + 2) == b.mid(i + 2); // swapped
    }
    // b holds one extra character at i. Example: "braskey" and "brasskey" part at i = 4, and "key"
    // matches "key" from one place further on in b.
    return a.mid(i) == b.mid(i + 1); // one added inside
}

// Keeps letters and digits only, so "brass key" and "brass-key" both give "brasskey".
QString lettersOnly(const QString &key)
{
    QString out;
    out.reserve(key.size());
    for (const QChar c : key)
        if (c.isLetterOrNumber())
            out += c;
    return out;
}

} // namespace

// Items, then codewords, make one comma-joined group; the scores, as "name value", make another;
// the groups are joined by "; ".
QString Sheet::text() const
{
    QStringList held = items + codewords;
    QStringList values;
    for (const auto &[name, value] : scores)
        values << name + QLatin1Char(' ') + QString::number(value);
    QStringList parts;
    if (!held.isEmpty())
        parts << held.join(QStringLiteral(", "));
    if (!values.isEmpty())
        parts << values.join(QStringLiteral(", "));
    return parts.isEmpty() ? QStringLiteral("-") : parts.join(QStringLiteral("; "));
}

QList<PathStep> replay(const ListaParagrafi &lista, const BookMarks &marks,
                       const std::vector<int> &positions)
{
    // Marks from another book give an empty path.
    if (!readFrom(marks, lista))
        return {};
    const Vocabulary &vocabulary = marks.vocabulary;
    // held and value are indexed by position in the vocabulary; every name starts not held and at
    // 0.
    std::vector<char> held(size_t(vocabulary.names.size()), 0);
    std::vector<qint64> value(size_t(vocabulary.names.size()), 0);
    QList<PathStep> steps;
    for (const int pos : positions) {
        PathStep step;
        step.position = pos;
        step.numero = lista.at(pos)->numero;
        for (const Mark &m : marks.paragraphs[size_t(pos)].marks) {
            if (!m.isEffect())
                continue;
            // Each effect mark finds its name through its key.
            const int i = vocabulary.indexOfKey(m.key);
            const bool score = vocabulary.names.at(i).kind == NameKind::Score;
            switch (m.kind) {
            case MarkKind::Gain:
            case MarkKind::Note:
                // Gain and Note mark the name held and, for a score, add one; Lose clears it and,
                // for a score, takes one away. Example: a score gained twice and lost once ends at
                // 1.
                held[size_t(i)] = 1;
                value[size_t(i)] += score ? 1 : 0;
                break;
            case MarkKind::Lose:
                held[size_t(i)] = 0;
                value[size_t(i)] -= score ? 1 : 0;
                break;
            case MarkKind::Add:
                // Add and Set change the value whether the name is held or not.
                value[size_t(i)] += m.value;
                break;
            case MarkKind::Set:
                value[size_t(i)] = m.value;
                break;
            case MarkKind::Test:
            case MarkKind::TestNot:
                break;
            }
            step.effects << m;
        }
        // The sheet is rebuilt after every paragraph: every score with its value, other names only
        // while held, all in vocabulary order.
        for (qsizetype i = 0; i < vocabulary.names.size(); ++i) {
            const GameName &name = vocabulary.names.at(i);
            if (name.kind == NameKind::Score)
                step.sheet.scores.append({name.name, value[size_t(i)]});
            else if (held[size_t(i)])
                (name.kind == NameKind::Codeword ? step.sheet.codewords : step.sheet.items)
                    << name.name;
        }
        steps << step;
    }
    return steps;
}

GameReport checkGame(const ListaParagrafi &lista, const LinkSymbols &symbols,
                     const BookMarks &marks, const GameCheckOptions &options)
{
    GameReport report;
    // Any of these leaves searched false and the report empty.
    if (!options.searchStates || !marks.hasGame() || !readFrom(marks, lista))
        return report;
    report.searched = true;
    const GameModel model(lista, symbols, marks);
    StateSearch::Options searchOptions;
    searchOptions.budget = options.stateBudget;
    StateSearch main(model, searchOptions);
    main.run();
    // allStates starts from the main search and grows with each further search.
    report.states = main.states();
    report.allStates = main.states();
    report.approximate = main.budgetReached();

    const Vocabulary &vocabulary = marks.vocabulary;
    // Lists the names the main search cut at bounds, with the bounds.
    for (size_t i = 0; i < model.names.size(); ++i)
        if (main.boundApplied(int(i)))
            report.bounds << ScoreBound{vocabulary.names.at(qsizetype(i)).name, model.names[i].low,
                                        model.names[i].high};
    // One budget for every search of the check: each of the others gets what is left.
    const auto left = [&] { return options.stateBudget - report.allStates; };

    // The shortest winning path: a search of its own, which stops at the first final paragraph.
    StateSearch::Options pathOptions = searchOptions;
    // This search starts with whatever budget the main search left.
    pathOptions.shortest = true;
    pathOptions.budget = left();
    StateSearch winning(model, pathOptions);
    winning.run();
    report.allStates += winning.states();
    // With no goal from the shortest search, the main search's first final state still gives a
    // path; with neither, winningPath stays empty.
    if (winning.goalState() >= 0) {
        report.winningPath = replay(lista, marks, winning.pathTo(winning.goalState()));
    } else if (main.firstFinalState() >= 0) {
        // Too many states on the way for the shortest: a winning path all the same.
        report.winningPath = replay(lista, marks, main.pathTo(main.firstFinalState()));
        report.winningPathShortest = false;
    }
    // Everything below holds only when every state was searched.
    if (report.approximate)
        return report;

    const int n = model.count;
    const std::vector<char> reach = linkReach(model);
    // Links from the paragraphs the game reaches into those it does not.
    QHash<int, QList<GuardedLink>> closedInto;
    // For each guarded link of a reached paragraph: never true when no state satisfies it, and
    // recorded against each target the states never reach.
    for (int p = 0; p < n; ++p) {
        if (!main.reached(p))
            continue;
        for (int l = model.linkBegin[size_t(p)]; l < model.linkBegin[size_t(p) + 1]; ++l) {
            if (!model.isGuarded(l))
                continue;
            if (!main.linkSatisfied(l))
                report.neverTrue << guarded(model, marks, p, l);
            for (int c = model.linkTo[size_t(l)]; c >= 0; c = model.nextCopy[size_t(c)])
                if (!main.reached(c))
                    closedInto[c] << guarded(model, marks, p, l);
        }
    }
    // Reached by links but by no state; value() gives an empty list when no closed link leads
    // there.
    for (int p = 0; p < n; ++p)
        if (reach[size_t(p)] && !main.reached(p))
            report.unreachable << StateUnreachable{p, closedInto.value(p)};

    // Where a one-way flag can have the value that opens nothing: for conditions that may be
    // always true and for what the endings need.
    std::vector<std::unique_ptr<StateSearch>> searches(model.names.size());
    std::vector<char> asked(model.names.size(), 0);
    std::vector<std::vector<int>> askedAt(model.names.size());
    const auto markAsked = [&](int name, int p) {
        // Only one-way flags need the extra searches.
        if (!main.isFavoured(name))
            return;
        asked[size_t(name)] = 1;
        // p only grows through these loops, so checking the last entry keeps each list sorted with
        // no paragraph twice.
        if (askedAt[size_t(name)].empty() || askedAt[size_t(name)].back() != p)
            askedAt[size_t(name)].push_back(p);
    };
    for (int p = 0; p < n; ++p) {
        if (!main.reached(p))
            continue;
        // Links some state satisfies and no exact test makes fail are candidates for always true:
        // the flags they test are asked at p.
        for (int l = model.linkBegin[size_t(p)]; l < model.linkBegin[size_t(p) + 1]; ++l)
            if (model.isGuarded(l) && main.linkSatisfied(l) && !main.linkFailsExact(l))
                for (int t = model.testBegin[size_t(l)]; t < model.testBegin[size_t(l) + 1]; ++t)
                    markAsked(model.tests[size_t(t)].name, p);
        // At an ending, flags seen at their favoured value are asked too, for what the ending
        // needs.
        if (model.finale[size_t(p)])
            for (size_t i = 0; i < model.names.size(); ++i)
                if (main.isFavoured(int(i)) && main.favouredSeen(p, int(i)))
                    markAsked(int(i), p);
    }
    std::vector<char> unknown(model.names.size(), 0);
    for (size_t i = 0; i < model.names.size(); ++i) {
        if (!asked[i])
            continue;
        const ModelName &m = model.names[i];
        // Every flag starts not held: favoured at first when the tests ask for it not held.
        const bool everFavoured = m.heldFavoured ? m.gained : true;
        // A flag favoured when held turns unfavoured only if something loses it; one favoured when
        // not held, only if something gains it.
        const bool becomesUnfavoured = m.heldFavoured ? m.lost : m.gained;
        if (!everFavoured)
            continue; // unfavoured wherever the game reaches
        StateSearch::Options o = searchOptions;
        o.promote = int(i);
        // When no mark makes the flag unfavoured, the search is run with unfavouredOnly; it
        // watches the paragraphs where the flag was asked.
        o.unfavouredOnly = !becomesUnfavoured;
        o.budget = left();
        o.watch = askedAt[i];
        searches[i] = std::make_unique<StateSearch>(model, o);
        searches[i]->run();
        report.allStates += searches[i]->states();
        // A search cut by the budget, or started with none left, leaves that flag's answer unknown
        // and the report approximate.
        if (searches[i]->budgetReached() || o.budget <= 0) {
            unknown[i] = 1;
            report.approximate = true;
        }
    }
    // Whether a state at `p` can lack what the one-way flag `name` offers; -1 unknown.
    const auto canBeUnfavoured = [&](int p, int name) -> int {
        if (unknown[size_t(name)])
            return -1;
        // No search for the name: either it was not asked, or it can never be favoured and so is
        // unfavoured wherever the game reaches.
        if (!searches[size_t(name)])
            return 1;
        return searches[size_t(name)]->unfavouredSeen(p) ? 1 : 0;
    };

    // Whether a one-way flag is, somewhere the game reaches, at each of its values.
    std::vector<char> favouredAnywhere(model.names.size(), 0);
    std::vector<char> unfavouredAnywhere(model.names.size(), 0);
    for (size_t i = 0; i < model.names.size(); ++i) {
        if (!main.isFavoured(int(i)))
            continue;
        for (int p = 0; p < n; ++p) {
            if (!main.reached(p))
                continue;
            // Favoured anywhere comes from the main search; unfavoured anywhere counts only
            // definite answers from the extra searches.
            favouredAnywhere[i] = favouredAnywhere[i] || main.favouredSeen(p, int(i));
            unfavouredAnywhere[i] =
                unfavouredAnywhere[i] || (asked[i] && canBeUnfavoured(p, int(i)) == 1);
        }
    }

    for (int p = 0; p < n; ++p) {
        if (!main.reached(p))
            continue;
        for (int l = model.linkBegin[size_t(p)]; l < model.linkBegin[size_t(p) + 1]; ++l) {
            if (!model.isGuarded(l) || !main.linkSatisfied(l) || main.linkFailsExact(l))
                continue;
            // Always true only if no one-way flag it tests can be unfavoured at p; an unknown
            // answer (-1) also keeps it off the list.
            bool always = true;
            for (int t = model.testBegin[size_t(l)]; t < model.testBegin[size_t(l) + 1]; ++t) {
                const int name = model.tests[size_t(t)].name;
                if (main.isFavoured(name) && canBeUnfavoured(p, name) != 0)
                    always = false;
            }
            if (always)
                report.alwaysTrue << guarded(model, marks, p, l);
        }
        if (!model.finale[size_t(p)])
            continue;
        // What every state reaching the ending has and some state elsewhere lacks.
        EndingNeeds needs{p, {}};
        for (size_t i = 0; i < model.names.size(); ++i) {
            const GameName &name = vocabulary.names.at(qsizetype(i));
            const ModelName &m = model.names[i];
            const int k = int(i);
            if (main.isFavoured(k)) {
                // Never favoured at this ending but favoured elsewhere: the ending needs the
                // unfavoured value; always favoured here but unfavoured elsewhere: it needs the
                // favoured one.
                if (!main.favouredSeen(p, k) && favouredAnywhere[i])
                    needs.needs << need(name, !m.heldFavoured);
                else if (main.favouredSeen(p, k) && canBeUnfavoured(p, k) == 0 &&
                         unfavouredAnywhere[i])
                    needs.needs << need(name, m.heldFavoured);
            } else if (main.isExact(k) && !m.score) {
                // A flag kept exactly, held by every state here but missing somewhere, must be
                // held; never held here but held somewhere, must be missing.
                if (main.lowestAt(p, k) == 1 && main.lowest(k) == 0)
                    needs.needs << need(name, true);
                else if (main.highestAt(p, k) == 0 && main.highest(k) == 1)
                    needs.needs << need(name, false);
            } else if (main.isExact(k)) {
                // In the values the tests tell apart: "gold 5.." rather than "gold 5..8".
                const std::vector<qint32> &points = m.points;
                const auto floorPoint = [&points](qint32 v) {
                    const auto it = std::upper_bound(points.begin(), points.end(), v);
                    return it == points.begin() ? std::optional<qint32>() : *(it - 1);
                };
                const auto ceilPoint = [&points](qint32 v) {
                    const auto it = std::upper_bound(points.begin(), points.end(), v);
                    return it == points.end() ? std::optional<qint32>() : *it;
                };
                // The range is snapped outward to the test points. Example: points {5, 9}, values
                // at p 6..7, values anywhere 0..7: low 5, high 9, lowest none, highest 9; hasLow
                // is true, hasHigh false (9 is not below 9), giving "5..".
                const std::optional<qint32> low = floorPoint(main.lowestAt(p, k));
                const std::optional<qint32> high = ceilPoint(main.highestAt(p, k));
                const std::optional<qint32> lowest = floorPoint(main.lowest(k));
                const std::optional<qint32> highest = ceilPoint(main.highest(k));
                Mark range = need(name, true);
                range.hasRange = true;
                range.hasLow = low && (!lowest || *low > *lowest);
                range.hasHigh = high && (!highest || *high < *highest);
                range.low = low.value_or(0);
                // ceilPoint gives the first point above the highest value, so the last value
                // allowed is one less.
                range.high = high.value_or(0) - 1;
                if (range.hasLow || range.hasHigh)
                    needs.needs << range;
            }
        }
        // Endings every reaching state could equally miss add nothing to the report.
        if (!needs.needs.isEmpty())
            report.endings << needs;
    }
    return report;
}

GamePath findPath(const ListaParagrafi &lista, const LinkSymbols &symbols, const BookMarks &marks,
                  qint32 numero, const GameCheckOptions &options)
{
    GamePath out;
    const int target = lista.find(numero);
    // A number not in the list, or marks from another book, give found false with nothing
    // searched.
    if (target < 0 || !readFrom(marks, lista))
        return out;
    const GameModel model(lista, symbols, marks);
    StateSearch::Options o;
    o.budget = options.stateBudget;
    o.shortest = true;
    o.stopAt = target;
    StateSearch search(model, o);
    search.run();
    out.states = search.states();
    const int state = search.goalState();
    out.found = state >= 0;
    // Approximate only when nothing was found and the budget cut the search.
    out.approximate = !out.found && search.budgetReached();
    if (out.found)
        out.steps = replay(lista, marks, search.pathTo(state));
    return out;
}

QList<NearDuplicate> nearDuplicates(const Vocabulary &vocabulary)
{
    // The one-edit test needs both stripped names at least this long.
    constexpr qsizetype kShortest = 4;
    QList<NearDuplicate> out;
    const qsizetype n = vocabulary.names.size();
    QStringList bare;
    QStringList digitless;
    bare.reserve(n);
    for (const GameName &name : vocabulary.names) {
        bare << lettersOnly(name.key);
        QString letters = bare.constLast();
        letters.removeIf([](QChar c) { return c.isDigit(); });
        digitless << letters;
    }
    for (qsizetype i = 0; i < n; ++i) {
        for (qsizetype j = i + 1; j < n; ++j) {
            // A length gap over one rules out both equality and a single edit.
            if (qAbs(bare.at(i).size() - bare.at(j).size()) > 1)
                continue;
            // Equal once blanks and punctuation are gone, and not empty.
            const bool same = !bare.at(i).isEmpty() && bare.at(i) == bare.at(j);
            // "map piece 1" and "map piece 2" are two names on purpose.
            const bool numbered = !same && digitless.at(i) == digitless.at(j);
            const bool close = !numbered &&
                               qMin(bare.at(i).size(), bare.at(j).size()) >= kShortest &&
                               oneEditApart(bare.at(i), bare.at(j));
            if (same || close)
                out << NearDuplicate{int(i), int(j)};
        }
    }
    return out;
}

} // namespace game
