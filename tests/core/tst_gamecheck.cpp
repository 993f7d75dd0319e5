// The game check on small books: conditions met on one path only, never, always; names tested
// and never given; endings that need a state; the shortest winning path with its sheet; score
// bounds; the state budget; and a book without marks left as it was.

#include "testenv.h"

#include "core/check/bookcheck.h"
#include "core/game/gamecheck.h"
#include "core/model/links.h"
#include "core/model/listaparagrafi.h"

#include <QtTest>

#include <map>
#include <random>
#include <set>

namespace {

/** A book from entries "number[flags]|text": flags F final, D deadly. */
void fill(ListaParagrafi &lista, const QStringList &paragraphs)
{
    // Each entry is split at its first '|': the head holds the number and flags, and the rest,
    // including any further '|', becomes the text. For example, "5F|win" gives numero 5, finale
    // true, text "win", and is appended under the key "5".
    for (const QString &entry : paragraphs) {
        QString head = entry.section(QLatin1Char('|'), 0, 0);
        auto p = std::make_unique<TParagrafo>();
        p->finale = head.contains(QLatin1Char('F'));
        p->morte = head.contains(QLatin1Char('D'));
        // The flag letters must be stripped before toInt, because "5F" would not parse as a
        // number; the stripped head is also the key the paragraph is filed under.
        head.remove(QLatin1Char('F')).remove(QLatin1Char('D'));
        p->numero = head.toInt();
        p->testo = entry.section(QLatin1Char('|'), 1);
        lista.append(head, std::move(p));
    }
}

// Builds the book and runs the whole book check with default link symbols and only the state
// budget changed. The tests read its findings through brief and message.
CheckResult check(const QStringList &paragraphs, qint64 budget = 1000000)
{
    ListaParagrafi lista;
    fill(lista, paragraphs);
    game::GameCheckOptions options;
    options.stateBudget = budget;
    return CheckBook(lista, LinkSymbols{}, nullptr, options);
}

// Relies on the order of CheckKind: MarkError plus every kind from StateUnreachable onward count
// as game findings. Findings from the other book checks are dropped, so the expected lists hold
// only game findings.
bool isGameKind(CheckKind kind)
{
    return kind == CheckKind::MarkError || int(kind) >= int(CheckKind::StateUnreachable);
}

/** The game's findings as "kind paragraph" (and ">target"), "kind -" for the whole book. */
QStringList brief(const CheckResult &r)
{
    QStringList out;
    for (const CheckFinding &f : r.findings) {
        if (!isGameKind(f.kind))
            continue;
        // For example, a never-true condition on paragraph 1 guarding its link to 2 reads
        // "condition-never-true 1>2", and a whole-book score bound reads "score-bound -".
        QString s = checkKindName(f.kind) + QLatin1Char(' ') +
                    (f.hasParagraph ? QString::number(f.paragraph) : QStringLiteral("-"));
        if (f.hasTarget)
            s += QLatin1Char('>') + QString::number(f.target);
        out << s;
    }
    return out;
}

// Returns the message of the first finding of that kind, or an empty string when there is none.
QString message(const CheckResult &r, CheckKind kind)
{
    for (const CheckFinding &f : r.findings)
        if (f.kind == kind)
            return f.message;
    return QString();
}

/**
 * The game of a book searched the plain way: every state kept, every name exact, scores held
 * within -40..40 (the random books below change each score one way only, so that loses
 * nothing). What the check must say, in its terms.
 */
struct PlainSearch
{
    // Positions, meaning indexes in the list, reached by at least one game state whose conditions
    // passed on the way.
    QSet<int> reached;
    /** Reached by the links, conditions aside. */
    QSet<int> linked;
    // Ids of guarded links, where the link index counts only the valid links of the paragraph.
    QSet<QString> neverTrue, alwaysTrue; // "position:link"
    QMap<int, QString> endings;          // position -> needs
    // Number of links on the shortest road to a final paragraph, or -1 when no state reaches one.
    int winningLinks = -1;
};

// A breadth-first search over (position, state) pairs, where a state holds one int per vocabulary
// name. A second, condition-free walk gives linked. The seen states then yield the never-true and
// always-true links and each ending's needs.
PlainSearch plainSearch(const ListaParagrafi &lista, const game::BookMarks &marks)
{
    using State = std::vector<int>;
    const game::Vocabulary &v = marks.vocabulary;
    const int names = int(v.names.size());
    const int n = lista.count();
    // Only valid link tokens are kept, so index k here lines up with Mark::link, which skips
    // unreadable links too. A target missing from the book is stored as its negative find result
    // and skipped when followed.
    std::vector<std::vector<int>> links(static_cast<size_t>(n));
    for (int p = 0; p < n; ++p)
        ScanLinks(lista.at(p)->testo, QLatin1Char('<'), QLatin1Char('>'), [&](const LinkToken &t) {
            if (t.kind == LinkToken::Kind::Link && t.valid)
                links[size_t(p)].push_back(lista.find(t.value));
            return true;
        });
    const auto score = [&](int i) { return v.names.at(i).kind == game::NameKind::Score; };
    // Applies a paragraph's marks, in order, to a copy of the state. On a score, Gain and Note add
    // 1 and Lose takes 1 away, which counts repeated items. On a flag they set 1 or 0. Each result
    // is clamped, so "=3" then many "+2" stops at 40.
    const auto enter = [&](State s, int p) {
        for (const game::Mark &m : marks.paragraphs[size_t(p)].marks) {
            const int i = v.indexOfKey(m.key);
            int &x = s[size_t(i)];
            switch (m.kind) {
            case game::MarkKind::Gain:
            case game::MarkKind::Note:
                x = score(i) ? x + 1 : 1;
                break;
            case game::MarkKind::Lose:
                x = score(i) ? x - 1 : 0;
                break;
            case game::MarkKind::Add:
                x += m.value;
                break;
            case game::MarkKind::Set:
                x = m.value;
                break;
            default:
                break;
            }
            x = std::clamp(x, -40, 40);
        }
        return s;
    };
    // A test without a range means "held": at least 1, and for a flag also at most 1. A range is
    // inclusive on the bounds it has. TestNot inverts the result, so "@!gold 2..4@" fails at gold
    // 3.
    const auto passes = [&](const game::Mark &m, const State &s) {
        const int x = s[size_t(v.indexOfKey(m.key))];
        bool in = x >= 1 && (score(v.indexOfKey(m.key)) || x <= 1);
        if (m.hasRange)
            in = (!m.hasLow || x >= m.low) && (!m.hasHigh || x <= m.high);
        return in != (m.kind == game::MarkKind::TestNot);
    };
    PlainSearch out;
    // The states seen at each position. Because every value is clamped to -40..40, these sets are
    // finite, so loops end.
    std::map<int, std::set<State>> at;
    std::vector<std::pair<int, State>> queue;
    std::vector<int> distance;
    const int start = game::startPosition(lista);
    // The start state already carries the start paragraph's marks, so a paragraph's marks hold
    // before its own choices are tested.
    queue.push_back({start, enter(State(size_t(names), 0), start)});
    distance.push_back(0);
    at[start].insert(queue.back().second);
    std::set<QString> satisfied, failed;
    for (size_t head = 0; head < queue.size(); ++head) {
        // The pair is copied, not bound by reference, so the push_back calls below may grow the
        // queue without leaving p and s dangling.
        const auto [p, s] = queue[head];
        out.reached.insert(p);
        // States leave the queue in order of distance, so the first final one seen is on a
        // shortest road. For 1, 2, 3, 4 this is 3 links.
        if (lista.at(p)->finale && out.winningLinks < 0)
            out.winningLinks = distance[head];
        for (size_t k = 0; k < links[size_t(p)].size(); ++k) {
            bool pass = true;
            // Every condition guarding link k must pass. A link with no condition always passes.
            for (const game::Mark &m : marks.paragraphs[size_t(p)].marks)
                if (m.isCondition() && m.link == int(k))
                    pass = pass && passes(m, s);
            const QString id = QStringLiteral("%1:%2").arg(p).arg(k);
            (pass ? satisfied : failed).insert(id);
            const int to = links[size_t(p)][k];
            if (!pass || to < 0)
                continue;
            const State next = enter(s, to);
            // A (position, state) pair is queued only the first time it is seen, which keeps
            // distances minimal and ends the search.
            if (at[to].insert(next).second) {
                queue.push_back({to, next});
                distance.push_back(distance[head] + 1);
            }
        }
    }
    // Reachability by links alone. Positions in linked but not in reached are the ones the check
    // must call unreachable with state.
    QList<int> walk{start};
    out.linked.insert(start);
    for (qsizetype head = 0; head < walk.size(); ++head)
        for (const int to : links[size_t(walk.at(head))])
            if (to >= 0 && !out.linked.contains(to)) {
                out.linked.insert(to);
                walk << to;
            }
    // Only paragraphs some state reaches are judged, and only their guarded links.
    for (int p : std::as_const(out.reached))
        for (size_t k = 0; k < links[size_t(p)].size(); ++k) {
            const QString id = QStringLiteral("%1:%2").arg(p).arg(k);
            bool guarded = false;
            for (const game::Mark &m : marks.paragraphs[size_t(p)].marks)
                guarded = guarded || (m.isCondition() && m.link == int(k));
            if (guarded && !satisfied.count(id))
                out.neverTrue.insert(id);
            if (guarded && !failed.count(id))
                out.alwaysTrue.insert(id);
        }
    // What each reached ending needs, in the classes of values the tests tell apart.
    for (int q : std::as_const(out.reached)) {
        if (!lista.at(q)->finale)
            continue;
        QStringList needs;
        for (int i = 0; i < names; ++i) {
            const game::GameName &g = v.names.at(i);
            if (g.testedIn.isEmpty())
                continue;
            // The sentinels 99 and -99 lie outside the clamp range, so any seen value replaces
            // them. The minimum and maximum are taken over all states, and separately over the
            // states at the ending q.
            int lowQ = 99, highQ = -99, low = 99, high = -99;
            for (const auto &[p, states] : at)
                for (const State &s : states) {
                    low = std::min(low, s[size_t(i)]);
                    high = std::max(high, s[size_t(i)]);
                    if (p == q) {
                        lowQ = std::min(lowQ, s[size_t(i)]);
                        highQ = std::max(highQ, s[size_t(i)]);
                    }
                }
            // A flag is needed held when the ending only sees 1 while 0 occurs elsewhere, and
            // needed not held in the reverse case.
            if (!score(i)) {
                if (lowQ == 1 && low == 0)
                    needs << "@?" + g.name + "@";
                else if (highQ == 0 && high == 1)
                    needs << "@!" + g.name + "@";
                continue;
            }
            // The values where some test on this score can change its result: 1 for a plain held
            // test, each low, and each high+1. Values between two neighbouring points pass the
            // same tests.
            std::set<int> points;
            for (const game::ParagraphMarks &read : marks.paragraphs)
                for (const game::Mark &m : read.marks)
                    if (m.isCondition() && m.key == g.key) {
                        if (!m.hasRange)
                            points.insert(1);
                        if (m.hasLow)
                            points.insert(m.low);
                        if (m.hasHigh)
                            points.insert(m.high + 1);
                    }
            // floorPoint gives the largest point not above x, or -1000; ceilPoint gives the
            // smallest point above x, or 1000. With points {3,5}: floorPoint(4)=3 and
            // ceilPoint(4)=5.
            const auto floorPoint = [&](int x) {
                auto it = points.upper_bound(x);
                return it == points.begin() ? -1000 : *std::prev(it);
            };
            const auto ceilPoint = [&](int x) {
                auto it = points.upper_bound(x);
                return it == points.end() ? 1000 : *it;
            };
            // In the score-gated row, the points are {5}. Gold is 3 or 8 overall but only 8 at the
            // ending, so floorPoint(8)=5 > floorPoint(3)=-1000. No upper bound is found, because
            // both maxima are 8, and the need reads "@?gold 5..@".
            const bool hasLow = floorPoint(lowQ) > floorPoint(low);
            const bool hasHigh = ceilPoint(highQ) < ceilPoint(high);
            if (hasLow || hasHigh)
                needs << "@?" + g.name + " " +
                             (hasLow ? QString::number(floorPoint(lowQ)) : QString()) + ".." +
                             (hasHigh ? QString::number(ceilPoint(highQ) - 1) : QString()) + "@";
        }
        if (!needs.isEmpty())
            out.endings.insert(q, needs.join(' '));
    }
    return out;
}

/** A small random book whose scores change one way only. */
QStringList randomBook(std::mt19937 &rng)
{
    // pick(n) draws uniformly from 0..n-1.
    const auto pick = [&rng](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
    // Fixes, for the whole book, whether the gold change raises or lowers it.
    const bool up = pick(2) == 0;
    const QStringList effects{"@+key@",  "@-key@",  "@*Crimson@", "@-Crimson@",
                              "@+lamp@", "@-lamp@", "@gold =3@",  up ? "@gold +2@" : "@gold -2@",
                              "@+rope@", "@*Raven@"};
    const QStringList conditions{"@?key@",     "@!key@",      "@?lamp@",     "@!Crimson@",
                                 "@?Crimson@", "@?gold 3..@", "@?gold ..1@", "@!gold 2..4@",
                                 "@?rope@",    "@!Raven@",    "@?Raven@"};
    // Each book has 5 to 10 paragraphs. Paragraph 1 is never final, and each other paragraph is
    // final with chance 1 in 4.
    const int n = 5 + pick(6);
    QStringList book;
    for (int p = 1; p <= n; ++p) {
        const bool final = p > 1 && pick(4) == 0;
        QString text;
        for (int e = pick(3); e > 0; --e)
            text += effects.at(pick(int(effects.size()))) + ' ';
        // Non-final paragraphs always get 1 to 3 links, and finals get them with chance 1 in 3.
        // Each link goes to any paragraph, itself included, and may follow up to two random
        // conditions.
        if (!final || pick(3) == 0)
            for (int l = 1 + pick(3); l > 0; --l) {
                if (pick(3) == 0)
                    text += conditions.at(pick(int(conditions.size()))) + ' ';
                if (pick(6) == 0)
                    text += conditions.at(pick(int(conditions.size()))) + ' ';
                text += QStringLiteral("<%1> ").arg(1 + pick(n));
            }
        // For example "3F|@+key@ <2> ".
        book << QString::number(p) + (final ? "F|" : "|") + text;
    }
    return book;
}

} // namespace

class TstGameCheck : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void findings_data();
    void findings();
    void messages();
    void winningPathAndPathTo();
    void stateBudget();
    void bookWithoutMarks();
    void nearDuplicates_data();
    void nearDuplicates();
    void sameAsThePlainSearch();
};

// Each row pairs a book with its expected game findings, in the order the check reports them.
void TstGameCheck::findings_data()
{
    QTest::addColumn<QStringList>("book");
    QTest::addColumn<QStringList>("expected");
    using L = QStringList;

    // The key is given only on the road through 2, so ending 5 is reached in some states only. The
    // unguarded link to 6 adds nothing.
    QTest::newRow("satisfiable on one path only")
        << L{"1|<2> or <3>", "2|@+key@ <4>", "3|<4>", "4|@?key@ <5> or <6>", "5F|win", "6D|lose"}
        << L{"ending-in-some-states 5", "winning-path 5"};
    // Nothing gives key, so its test fails in every state: the link to 2 is never taken and 2 is
    // reached by no state.
    QTest::newRow("never true: an item never given")
        << L{"1|@?key@ <2> or <3>", "2F|win", "3D|lose"}
        << L{"condition-never-true 1>2", "tested-never-given 1", "unreachable-with-state 2"};
    QTest::newRow("always true") << L{"1|@+lamp@ <2>", "2|@?lamp@ <3> or <4>", "3F|win", "4D|lose"}
                                 << L{"condition-always-true 2>3", "winning-path 3"};
    QTest::newRow("a codeword tested and never noted, another noted and never tested")
        << L{"1|@*Raven@ <2>", "2|@?Crimson@ <3> or <4>", "3F|win", "4D|lose"}
        << L{"given-never-used 1", "condition-never-true 2>3", "tested-never-given 2",
             "unreachable-with-state 3"};
    // A codeword gives no item: Crimson is noted only on the road through 2, so ending 5 needs it
    // absent.
    QTest::newRow("not held: the other way round")
        << L{"1|<2> or <3>", "2|@*Crimson@ <4>", "3|<4>", "4|@!Crimson@ <5> or <6>",
             "5F|win",       "6D|lose"}
        << L{"ending-in-some-states 5", "winning-path 5"};
    // Both items are gathered, on different roads: no reader holds the two.
    QTest::newRow("two items on two roads")
        << L{"1|<2> or <3>", "2|@+key@ <4>", "3|@+sword@ <4>", "4|@?key@ @?sword@ <5> or <6>",
             "5F|win",       "6D|lose"}
        << L{"condition-never-true 4>5", "unreachable-with-state 5"};
    // Going back to 1 from 4 lets one reader collect both items, so 5 becomes reachable in some
    // states.
    QTest::newRow("two items on two roads, and a way back")
        << L{"1|<2> or <3>",   "2|@+key@ <4>",
             "3|@+sword@ <4>", "4|@?key@ @?sword@ <5> or <6> or <1>",
             "5F|win",         "6D|lose"}
        << L{"ending-in-some-states 5", "winning-path 5"};
    QTest::newRow("an item lost before its test")
        << L{"1|@+torch@ <2>", "2|@-torch@ <3>", "3|@?torch@ <4> or <5>", "4F|win", "5D|lose"}
        << L{"condition-never-true 3>4", "unreachable-with-state 4"};
    // The gain is written after the choices but applies when the paragraph is entered, so the test
    // on the first link always passes.
    QTest::newRow("the marks of a paragraph apply before its choices")
        << L{"1|@?rope@ <2> or <3> @+rope@", "2F|win", "3D|lose"}
        << L{"condition-always-true 1>2", "winning-path 2"};
    QTest::newRow("a flag tested both ways")
        << L{"1|<2> or <3>", "2|@+key@ <4>", "3|<4>",  "4|@?key@ <5> @!key@ <6>",
             "5F|win",       "6|<7>",        "7F|also"}
        << L{"ending-in-some-states 5", "winning-path 5", "ending-in-some-states 7"};
    QTest::newRow("score-gated ending")
        << L{"1|@gold =3@ <2> or <3>",   "2|@gold +5@ <4>", "3|<4>",
             "4|@?gold 5..@ <5> or <6>", "5F|win",          "6D|lose"}
        << L{"ending-in-some-states 5", "winning-path 5"};
    QTest::newRow("score never high enough")
        << L{"1|@gold =3@ <2>", "2|@gold +1@ <3>", "3|@?gold 5..@ <4> or <5>", "4F|win", "5D|lose"}
        << L{"condition-never-true 3>4", "unreachable-with-state 4"};
    // Each guarded link passes in some states and fails in others, and there is no final, so no
    // game finding is expected.
    QTest::newRow("stamina runs out on a loop")
        << L{"1|@stamina =2@ <2>", "2|@stamina -1@ @?stamina ..0@ <3> @?stamina 1..@ <2>",
             "3D|dead"}
        << L{};
    QTest::newRow("a loop that raises a score reaches any height")
        << L{"1|<2>", "2|@gold +1@ <2> or <3>", "3|@?gold 50..@ <4> or <5>", "4F|win", "5D|lose"}
        << L{"ending-in-some-states 4", "winning-path 4"};
    // Being gained twice makes arrow a counted score, so after one loss it is still 1 and "1.."
    // always holds.
    QTest::newRow("an item counted is a score")
        << L{"1|@+arrow@ <2>", "2|@+arrow@ <3>", "3|@-arrow@ @?arrow 1..@ <4> or <5>", "4F|win",
             "5D|lose"}
        << L{"condition-always-true 3>4", "winning-path 4"};
    QTest::newRow("only reached behind a closed door")
        << L{"1|@?key@ <2> or <3>", "2|<4>", "3D|lose", "4F|win"}
        << L{"condition-never-true 1>2", "tested-never-given 1", "unreachable-with-state 2",
             "unreachable-with-state 4"};
    // Gold rises by 3 and falls by 1 around loops, so the check counts it only within bounds and
    // says so for the whole book.
    QTest::newRow("a score changing both ways on loops is bounded")
        << L{"1|<2>", "2|@gold +3@ <3> or <4>", "3|@gold -1@ <2>", "4|@?gold 10..@ <5> or <2>",
             "5F|win"}
        << L{"ending-in-some-states 5", "winning-path 5", "score-bound -"};
    // "@?@" has no name and "@+key" is never closed: these are two mark errors on 1. The rope
    // given in 2 is never tested.
    QTest::newRow("marks that cannot be read are named with the links")
        << L{"1|@?@ go to <x> or <2>, @+key", "2F|win @+rope@"}
        << L{"mark-error 1", "mark-error 1", "given-never-used 2", "winning-path 2"};
}

// Besides the findings, each row must be searched fully, within the default budget, with at least
// one state.
void TstGameCheck::findings()
{
    QFETCH(QStringList, book);
    QFETCH(QStringList, expected);
    const CheckResult r = check(book);
    QCOMPARE(brief(r), expected);
    QVERIFY(r.game.searched);
    QVERIFY(!r.game.approximate);
    QVERIFY(r.game.states > 0);
}

void TstGameCheck::messages()
{
    // States here are the start at 1 and the one reaching 3 by its unguarded link. The guarded
    // link never lets anyone into 2, which gives the state count of 2 at the end of the summary.
    const CheckResult never = check({"1|@?brass key@ turn to <2> or <3>", "2F|win", "3D|lose"});
    QCOMPARE(message(never, CheckKind::ConditionNeverTrue),
             QStringLiteral("Condizione mai vera sul link al 2: @?brass key@"));
    QCOMPARE(message(never, CheckKind::TestedNeverGiven),
             QStringLiteral("Controllato ma mai dato: brass key"));
    QCOMPARE(message(never, CheckKind::StateUnreachable),
             QStringLiteral("Nessuno stato di gioco arriva qui; i link che portano qui chiedono: "
                            "dal 1 @?brass key@"));
    for (const CheckFinding &f : never.findings) {
        if (f.kind == CheckKind::ConditionNeverTrue) {
            QCOMPARE(f.name, QStringLiteral("brass key"));
            QCOMPARE(f.link, 0);
            QCOMPARE(f.severity, CheckSeverity::Warning);
        }
    }
    QVERIFY(never.summary().endsWith(QStringLiteral(", Stati di gioco: 2")));

    // The first ending-in-some-states finding is for 5. Only the road through 2 gives both gold 8
    // and Crimson, and 5 is reached only that way.
    const CheckResult gated =
        check({"1|@gold =3@ <2> or <3>", "2|@gold +5@ @*Crimson@ <4>", "3|<4>",
               "4|@?gold 5..@ <5> or <6>", "5F|win", "6|@!Crimson@ <7>", "7F|win"});
    QCOMPARE(message(gated, CheckKind::EndingInSomeStates),
             QStringLiteral("Finale raggiungibile solo in alcuni stati: @?gold 5..@ @?Crimson@"));
    const CheckResult bound = check({"1|<2>", "2|@gold +3@ <3> or <4>", "3|@gold -1@ <2>",
                                     "4|@?gold 10..@ <5> or <2>", "5F|win"});
    QCOMPARE(message(bound, CheckKind::ScoreBound),
             QStringLiteral("Punteggio contato solo entro questi limiti, perché cambia lungo un "
                            "giro di link: gold 6..11"));
}

void TstGameCheck::winningPathAndPathTo()
{
    ListaParagrafi lista;
    fill(lista, {"1|@stamina =5@ <2> or <5>", "2|@+brass key@ @stamina -1@ <3>",
                 "3|@*Crimson@ @?brass key@ <4> or <5>", "4F|win", "5|<6>", "6D|lose"});
    // The winning-path message lists each paragraph with its effect marks only. The condition on 3
    // does not appear.
    const CheckResult r = CheckBook(lista, LinkSymbols{});
    QCOMPARE(message(r, CheckKind::WinningPath),
             QStringLiteral("Percorso vincente più breve: 1 @stamina =5@, 2 @+brass key@ "
                            "@stamina -1@, 3 @*Crimson@, 4"));
    for (const CheckFinding &f : r.findings)
        if (f.kind == CheckKind::WinningPath)
            QCOMPARE(f.path, (QList<qint32>{1, 2, 3, 4}));

    const game::BookMarks marks = game::readBookMarks(lista, LinkSymbols{});
    const game::GamePath path = game::findPath(lista, LinkSymbols{}, marks, 4);
    QVERIFY(path.found);
    QStringList sheets;
    for (const game::PathStep &step : path.steps)
        sheets << QString::number(step.numero) + QStringLiteral(": ") + step.sheet.text();
    // Each sheet lists items and codewords, then scores after a semicolon, as they stand after
    // entering that paragraph.
    QCOMPARE(sheets, (QStringList{"1: stamina 5", "2: brass key; stamina 4",
                                  "3: brass key, Crimson; stamina 4",
                                  "4: brass key, Crimson; "
                                  "stamina 4"}));
    QCOMPARE(path.steps.at(2).sheet.codewords, QStringList{"Crimson"});
    // The shortest road to 6 is through 5, with nothing but the stamina set.
    const game::GamePath toDeath = game::findPath(lista, LinkSymbols{}, marks, 6);
    QCOMPARE(toDeath.steps.size(), 3);
    QCOMPARE(toDeath.steps.last().sheet.text(), QStringLiteral("stamina 5"));
    // Nothing leads to a paragraph behind a condition never met, nor to one that is not there.
    ListaParagrafi closed;
    fill(closed, {"1|@?key@ <2>", "2F|win"});
    const game::BookMarks closedMarks = game::readBookMarks(closed, LinkSymbols{});
    const game::GamePath none = game::findPath(closed, LinkSymbols{}, closedMarks, 2);
    // An unreachable target is neither found nor approximate, and a number absent from the book is
    // not found either.
    QVERIFY(!none.found && !none.approximate);
    QVERIFY(!game::findPath(closed, LinkSymbols{}, closedMarks, 9).found);
}

void TstGameCheck::stateBudget()
{
    // Every gold value from 0 to 40 at each of the loop's paragraphs: more than ten states.
    const QStringList book{"1|<2>", "2|@gold +1@ <3>", "3|@?gold 40..@ <4> or <2>", "4F|win",
                           "5|@?key@ <1>"};
    // Gold runs 0..40 around the loop, so a budget of 10 states cuts the search short.
    const CheckResult r = check(book, 10);
    QVERIFY(r.game.approximate);
    QCOMPARE(r.game.states, 10);
    // Only what the search saw is said: the names, and the state budget.
    QCOMPARE(brief(r), (QStringList{"tested-never-given 5", "game-approximate -"}));
    QCOMPARE(r.game.allStates, 10); // one budget for every search
    QCOMPARE(message(r, CheckKind::GameApproximate),
             QStringLiteral("Limite di stati raggiunto, il controllo del gioco è approssimato; "
                            "stati esplorati: 10"));
    const CheckResult whole = check(book);
    QVERIFY(!whole.game.approximate);
    QVERIFY(whole.game.states > 10);
    QVERIFY(brief(whole).contains(QStringLiteral("winning-path 4")));
}

void TstGameCheck::bookWithoutMarks()
{
    // An e-mail address, a lone @ and "@gold 5@" are all plain text, so the book has no game and
    // no search runs.
    const QStringList book{"1|Write to ann@example.com, go to <2> @ noon", "2F|fine @gold 5@"};
    const CheckResult r = check(book);
    QVERIFY(!r.game.searched);
    QVERIFY(brief(r).isEmpty());
    QCOMPARE(r.summary(), QStringLiteral("Errori: 0, Avvisi: 0, Note: 0"));
}

// Alike pairs differ by a plural, a hyphen, one changed, swapped or dropped letter. Short names,
// numbered pieces and different words are not alike.
void TstGameCheck::nearDuplicates_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<bool>("alike");
    QTest::newRow("plural") << "brass key"
                            << "brass keys" << true;
    QTest::newRow("hyphen") << "brass key"
                            << "brass-key" << true;
    QTest::newRow("one letter changed") << "Crimson"
                                        << "Crimsen" << true;
    QTest::newRow("two letters swapped") << "Crimson"
                                         << "Crmison" << true;
    QTest::newRow("one letter dropped inside") << "lantern"
                                               << "lantrn" << true;
    QTest::newRow("short names") << "map"
                                 << "mat" << false;
    QTest::newRow("numbered pieces") << "map piece 1"
                                     << "map piece 2" << false;
    QTest::newRow("different") << "brass key"
                               << "iron key" << false;
}

void TstGameCheck::nearDuplicates()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(bool, alike);
    // The first name is given in 1 and the second tested in 2, so the near-duplicate finding falls
    // on paragraph 2.
    const CheckResult r = check({"1|@+" + first + "@ <2>", "2F|@?" + second + "@ <1>"});
    QCOMPARE(brief(r).contains(QStringLiteral("near-duplicate-names 2")), alike);
    if (alike)
        QCOMPARE(message(r, CheckKind::NearDuplicateName),
                 QStringLiteral("Nomi quasi uguali: ") + first + QStringLiteral(" / ") + second);
}

void TstGameCheck::sameAsThePlainSearch()
{
    // Dominance, one-way flags and score bounds against keeping every state: 400 random books.
    std::mt19937 rng(33);
    for (int round = 0; round < 400; ++round) {
        const QStringList book = randomBook(rng);
        ListaParagrafi lista;
        fill(lista, book);
        const game::BookMarks marks = game::readBookMarks(lista, LinkSymbols{});
        if (!marks.hasGame())
            continue;
        const PlainSearch plain = plainSearch(lista, marks);
        const game::GameReport r = game::checkGame(lista, LinkSymbols{}, marks);
        const QString where = book.join(QStringLiteral("\n"));
        // For these books the check must be exact and report no score bounds. The book text is
        // printed on failure so a failing case can be rebuilt.
        QVERIFY2(!r.approximate && r.bounds.isEmpty(), qPrintable(where));
        QSet<int> unreachable;
        for (const game::StateUnreachable &u : r.unreachable)
            unreachable.insert(u.position);
        QCOMPARE(unreachable, plain.linked - plain.reached);
        QSet<QString> never, always;
        for (const game::GuardedLink &g : r.neverTrue)
            never.insert(QStringLiteral("%1:%2").arg(g.position).arg(g.link));
        for (const game::GuardedLink &g : r.alwaysTrue)
            always.insert(QStringLiteral("%1:%2").arg(g.position).arg(g.link));
        QCOMPARE(never, plain.neverTrue);
        QCOMPARE(always, plain.alwaysTrue);
        QMap<int, QString> endings;
        for (const game::EndingNeeds &e : r.endings) {
            QStringList needs;
            for (const game::Mark &m : e.needs)
                needs << game::markText(m);
            endings.insert(e.position, needs.join(' '));
        }
        QVERIFY2(endings == plain.endings, qPrintable(where));
        // A path of k paragraphs has k-1 links, and an empty path gives -1, which matches
        // winningLinks when no final is reached.
        QCOMPARE(int(r.winningPath.size()) - 1, plain.winningLinks);
    }
}

RAMIFEX_TEST_MAIN(TstGameCheck)
#include "tst_gamecheck.moc"
