// The game marks of a paragraph: every form, every problem, text that only looks like a mark,
// which link each condition guards; and the vocabulary of a small book.

#include "testenv.h"

#include "core/game/marks.h"
#include "core/game/vocabulary.h"
#include "core/model/listaparagrafi.h"

#include <QtTest>

using namespace game;

namespace {

/** Each mark as "text@start-end", conditions with "->link". */
QStringList marksOf(const ParagraphMarks &read)
{
    // For example "@?brass key@@0-12->0": the normalised mark text, its start and end offsets in
    // the paragraph (end past the closing @), and the link it guards.
    QStringList out;
    for (const Mark &m : read.marks) {
        QString s = markText(m) + QStringLiteral("@%1-%2").arg(m.start).arg(m.end);
        if (m.isCondition())
            s += QStringLiteral("->%1").arg(m.link);
        out << s;
    }
    return out;
}

// Short names for problem kinds, so expected rows stay readable.
QString problemName(MarkProblem::Kind kind)
{
    switch (kind) {
    case MarkProblem::Kind::NoName:
        return QStringLiteral("no-name");
    case MarkProblem::Kind::UnknownSymbol:
        return QStringLiteral("unknown-symbol");
    case MarkProblem::Kind::Malformed:
        return QStringLiteral("malformed");
    case MarkProblem::Kind::Unclosed:
        return QStringLiteral("unclosed");
    case MarkProblem::Kind::NoLinkAfter:
        return QStringLiteral("no-link-after");
    }
    return QString();
}

/** Each problem as "kind text@start". */
QStringList problemsOf(const ParagraphMarks &read)
{
    QStringList out;
    for (const MarkProblem &p : read.problems)
        out << problemName(p.kind) + QLatin1Char(' ') + p.text + QStringLiteral("@%1").arg(p.start);
    return out;
}

} // namespace

class TstGameMarks : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readMarks_data();
    void readMarks();
    void otherLinkSymbols();
    void markFields();
    void nameKeys();
    void vocabulary();
};

// Each row holds a paragraph text, its marks and its problems, in the forms marksOf and problemsOf
// write them.
void TstGameMarks::readMarks_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("marks");
    QTest::addColumn<QStringList>("problems");
    using L = QStringList;

    // Each form, where it stands.
    QTest::newRow("gain") << "You find a @+brass key@." << L{"@+brass key@@11-23"} << L{};
    QTest::newRow("lose") << "@-brass key@" << L{"@-brass key@@0-12"} << L{};
    QTest::newRow("note a codeword") << "Note @*Crimson@" << L{"@*Crimson@@5-15"} << L{};
    QTest::newRow("raise a score") << "@gold +10@" << L{"@gold +10@@0-10"} << L{};
    QTest::newRow("lower a score") << "@stamina -2@" << L{"@stamina -2@@0-12"} << L{};
    QTest::newRow("set a score") << "@stamina =20@" << L{"@stamina =20@@0-13"} << L{};
    QTest::newRow("set below zero") << "@heat =-3@" << L{"@heat =-3@@0-10"} << L{};
    // The mark text is normalised to "+5", while its span still covers the ten characters as
    // written.
    QTest::newRow("blanks inside a change") << "@gold + 5@" << L{"@gold +5@@0-10"} << L{};
    QTest::newRow("held") << "@?brass key@ turn to <12>" << L{"@?brass key@@0-12->0"} << L{};
    QTest::newRow("not held") << "@!Crimson@ <3>" << L{"@!Crimson@@0-10->0"} << L{};
    QTest::newRow("or more") << "@?gold 5..@ <3>" << L{"@?gold 5..@@0-11->0"} << L{};
    QTest::newRow("or less") << "@?stamina ..0@ <9>" << L{"@?stamina ..0@@0-14->0"} << L{};
    QTest::newRow("between") << "@?gold 2..6@ <3>" << L{"@?gold 2..6@@0-12->0"} << L{};
    QTest::newRow("not between") << "@!gold 2..6@ <3>" << L{"@!gold 2..6@@0-12->0"} << L{};
    QTest::newRow("below zero") << "@?heat -5..-1@ <3>" << L{"@?heat -5..-1@@0-14->0"} << L{};
    // The span 0-15 includes the trimmed outer blanks. The name keeps its case and its double
    // inner blank.
    QTest::newRow("name trimmed, case and inner blanks kept")
        << "@+ Brass  Key @" << L{"@+Brass  Key@@0-15"} << L{};
    QTest::newRow("letters beyond ASCII, apostrophe, hyphen")
        << QString::fromUtf8("@+chiave d’ottone@ @*Ora-Nera@")
        << L{QString::fromUtf8("@+chiave d’ottone@@0-18"), "@*Ora-Nera@@19-30"} << L{};
    // The first mark ends at 7, where the second starts, so a closing @ is never reused as an
    // opening one.
    QTest::newRow("marks side by side")
        << "@+rope@@-lamp@" << L{"@+rope@@0-7", "@-lamp@@7-14"} << L{};

    // Which link a condition guards: the first after it, counted as the parser counts.
    QTest::newRow("the second link")
        << "Go to <5>. @?key@ If you have it, <12>; else <13>." << L{"@?key@@11-17->1"} << L{};
    QTest::newRow("two conditions on one link")
        << "@?key@ @!Crimson@ <12> or <13>" << L{"@?key@@0-6->0", "@!Crimson@@7-17->0"} << L{};
    QTest::newRow("an unreadable link is not counted")
        << "@?key@ <abc> <12>" << L{"@?key@@0-6->0"} << L{};

    // Text that is no mark stays text.
    QTest::newRow("e-mail address") << "Write to ann@example.com or bob@example.org." << L{} << L{};
    QTest::newRow("e-mail, then a mark") << "ann@example.com @+key@" << L{"@+key@@16-22"} << L{};
    QTest::newRow("a lone @") << "Meet @ noon" << L{} << L{};
    QTest::newRow("two @ together") << "@@" << L{} << L{};
    QTest::newRow("a bare name") << "@Crimson@" << L{} << L{};
    QTest::newRow("a name and a number") << "@gold 10@" << L{} << L{};
    QTest::newRow("a change glued to the name") << "@gold+10@" << L{} << L{};
    QTest::newRow("a link symbol inside") << "@+key <12>@" << L{} << L{};
    QTest::newRow("quotes") << "@'key'@" << L{} << L{};
    // A symbol alone between two @ is read as a mark with no name, not as text.
    QTest::newRow("a lone symbol") << "@-@x" << L{} << L{"no-name @-@@0"};

    // Problems, named as the piece stands.
    QTest::newRow("condition without a name") << "@?@ <3>" << L{} << L{"no-name @?@@0"};
    QTest::newRow("gain without a name") << "@+ @" << L{} << L{"no-name @+ @@0"};
    QTest::newRow("range without a name") << "@? 5..@ <3>" << L{} << L{"no-name @? 5..@@0"};
    QTest::newRow("unknown symbol") << "@#key@" << L{} << L{"unknown-symbol @#key@@0"};
    QTest::newRow("unreadable range") << "@?gold 5..x@ <3>" << L{} << L{"malformed @?gold 5..x@@0"};
    QTest::newRow("range upside down")
        << "@?gold 6..2@ <3>" << L{} << L{"malformed @?gold 6..2@@0"};
    QTest::newRow("a number too long")
        << "@gold +1000000@" << L{} << L{"malformed @gold +1000000@@0"};
    QTest::newRow("not a name") << "@+brass key, then@" << L{}
                                << L{"malformed @+brass key, then@@0"};
    QTest::newRow("unclosed") << "Take the @+brass key and go." << L{}
                              << L{"unclosed @+brass key and go.@9"};
    // A line break ends the piece, so the problem text stops at "@+brass", and what follows the
    // break yields no mark.
    QTest::newRow("unclosed: the line ends first")
        << "@+brass\r\nkey@ <3>" << L{} << L{"unclosed @+brass@0"};
    // Reading restarts after the line break: "@?rope" is 6 characters plus \r\n, so the next mark
    // starts at 8.
    QTest::newRow("unclosed, then a mark")
        << "@?rope\r\n@+lamp@" << L{"@+lamp@@8-15"} << L{"unclosed @?rope@0"};
    // A condition with no link after it guards link -1, and this is reported as a problem as well.
    QTest::newRow("condition with no link after it")
        << "Go to <3>. @?key@ Nothing more." << L{"@?key@@11-17->-1"}
        << L{"no-link-after @?key@@11"};
    QTest::newRow("problems in reading order")
        << "@?lamp@ and @?@ <3> @!rope@" << L{"@?lamp@@0-7->0", "@!rope@@20-27->-1"}
        << L{"no-name @?@@12", "no-link-after @!rope@@20"};
}

void TstGameMarks::readMarks()
{
    QFETCH(QString, text);
    QFETCH(QStringList, marks);
    QFETCH(QStringList, problems);
    const ParagraphMarks read = game::readMarks(text, LinkSymbols{});
    QCOMPARE(marksOf(read), marks);
    QCOMPARE(problemsOf(read), problems);
    // mayHaveMarks must be true exactly for texts holding an @, including texts that in the end
    // have no mark.
    QCOMPARE(mayHaveMarks(text), text.contains(QLatin1Char('@')));
}

void TstGameMarks::otherLinkSymbols()
{
    const LinkSymbols round{QLatin1Char('('), QLatin1Char(')')};
    QCOMPARE(marksOf(game::readMarks(QStringLiteral("@?key@ go to (12)"), round)),
             QStringList{"@?key@@0-6->0"});
    // With () the link notation is (…): a mark holding it is text, <…> is no link.
    QCOMPARE(marksOf(game::readMarks(QStringLiteral("@+key (1)@ @?key@ <12>"), round)),
             QStringList{"@?key@@11-17->-1"});
    // The same character may open and close a link. §5§ is link 0 and §6§ is link 1.
    const LinkSymbols section{QChar(0xa7), QChar(0xa7)};
    QCOMPARE(marksOf(game::readMarks(QString::fromUtf8("@?key@ §5§ @!key@ §6§"), section)),
             (QStringList{"@?key@@0-6->0", "@!key@@11-17->1"}));
}

// A Mark keeps the name as written, while its key is lowercased with inner blanks collapsed.
// Changes carry a signed value, and ranges say which bounds they have.
void TstGameMarks::markFields()
{
    const ParagraphMarks read = game::readMarks(
        QStringLiteral("@+Brass  Key@ @gold -3@ @?gold 2..@ <1> @!gold ..4@ <2>"), LinkSymbols{});
    QCOMPARE(read.marks.size(), 4);
    const Mark &gain = read.marks.at(0);
    QCOMPARE(gain.kind, MarkKind::Gain);
    QCOMPARE(gain.name, QStringLiteral("Brass  Key"));
    QCOMPARE(gain.key, QStringLiteral("brass key"));
    QVERIFY(gain.isEffect() && !gain.isNumeric());
    const Mark &change = read.marks.at(1);
    QCOMPARE(change.kind, MarkKind::Add);
    QCOMPARE(change.value, -3);
    QVERIFY(change.isNumeric());
    const Mark &atLeast = read.marks.at(2);
    QVERIFY(atLeast.hasRange && atLeast.hasLow && !atLeast.hasHigh);
    QCOMPARE(atLeast.low, 2);
    const Mark &notAtMost = read.marks.at(3);
    QCOMPARE(notAtMost.kind, MarkKind::TestNot);
    QVERIFY(notAtMost.hasRange && !notAtMost.hasLow && notAtMost.hasHigh);
    QCOMPARE(notAtMost.high, 4);
    QCOMPARE(notAtMost.link, 1);
    // Problems say what is wrong in the interface language.
    const ParagraphMarks bad = game::readMarks(QStringLiteral("@?@"), LinkSymbols{});
    QCOMPARE(describeMarkProblem(bad.problems.at(0)),
             QStringLiteral("Segno di gioco senza nome: @?@"));
}

void TstGameMarks::nameKeys()
{
    // Keys are trimmed, blanks including tabs are collapsed to one, and case is folded, beyond
    // ASCII too. A hyphen is not a blank.
    QCOMPARE(nameKey(u" Brass \t Key "), QStringLiteral("brass key"));
    QCOMPARE(nameKey(u"CRIMSON"), nameKey(u"crimson"));
    QCOMPARE(nameKey(QString::fromUtf8("Ästhetik")), nameKey(QString::fromUtf8("äSTHETIK")));
    QVERIFY(nameKey(u"brass key") != nameKey(u"brass-key"));
}

// The vocabulary lists names in order of first appearance and records, for each, its kind, start
// value, spellings, and the paragraphs that give, take away or test it.
void TstGameMarks::vocabulary()
{
    ListaParagrafi lista;
    const QStringList texts{"@stamina =20@ @+lamp@ Go to <2> or <3>.",
                            "@+Brass Key@ @*Crimson@ @gold +5@ <3>",
                            "@?brass  key@ <4> @!crimson@ <5> @?gold 3..@ <4> @-lamp@ @stamina -2@",
                            "@*Crimson@ The end.", "@+rope@ @+rope@ The end."};
    for (int i = 0; i < texts.size(); ++i) {
        auto p = std::make_unique<TParagrafo>();
        p->numero = i + 1;
        p->testo = texts.at(i);
        lista.append(QString::number(i + 1), std::move(p));
    }
    const BookMarks book = readBookMarks(lista, LinkSymbols{});
    QVERIFY(book.hasGame());
    QCOMPARE(book.paragraphsWithMarks, 5);
    QCOMPARE(int(book.paragraphs.size()), 5);
    const Vocabulary &v = book.vocabulary;
    QStringList names;
    for (const GameName &n : v.names)
        names << n.name;
    QCOMPARE(names, (QStringList{"stamina", "lamp", "Brass Key", "Crimson", "gold", "rope"}));

    // indexOf ignores case. Setting stamina to 20 in paragraph 1 counts as a gain and gives its
    // start value, and the -2 in 3 counts as a loss.
    const GameName &stamina = v.names.at(v.indexOf(u"STAMINA"));
    QCOMPARE(stamina.kind, NameKind::Score);
    QCOMPARE(stamina.startValue, 20);
    QCOMPARE(stamina.gainedIn, QList<qint32>{1});
    QCOMPARE(stamina.lostIn, QList<qint32>{3});
    const GameName &key = v.names.at(v.indexOf(u"brass key"));
    QCOMPARE(key.kind, NameKind::Item);
    QCOMPARE(key.spellings, (QStringList{"Brass Key", "brass  key"}));
    QCOMPARE(key.testedIn, QList<qint32>{3});
    QVERIFY(key.testedHeld && !key.testedNotHeld);
    const GameName &crimson = v.names.at(v.indexOf(u"crimson"));
    QCOMPARE(crimson.kind, NameKind::Codeword);
    QCOMPARE(crimson.gainedIn, (QList<qint32>{2, 4}));
    QVERIFY(crimson.testedNotHeld && !crimson.testedHeld);
    const GameName &gold = v.names.at(v.indexOf(u"gold"));
    QCOMPARE(gold.kind, NameKind::Score);
    QCOMPARE(gold.startValue, 0);
    const GameName &lamp = v.names.at(v.indexOf(u"lamp"));
    // lamp is gained in paragraph 1, the start, so it is held from the outset.
    QVERIFY(lamp.heldAtStart);
    QCOMPARE(lamp.lostIn, QList<qint32>{3});
    QCOMPARE(v.names.at(v.indexOf(u"rope")).gainedIn, QList<qint32>{5}); // each paragraph once
    QCOMPARE(v.indexOf(u"sword"), -1);

    // A book without marks reads as none.
    ListaParagrafi plain;
    auto p = std::make_unique<TParagrafo>();
    p->numero = 1;
    p->testo = QStringLiteral("Write to ann@example.com, then go to <2>.");
    plain.append(QStringLiteral("1"), std::move(p));
    const BookMarks none = readBookMarks(plain, LinkSymbols{});
    // A book whose only @ is in an e-mail address has no game and an empty vocabulary.
    QVERIFY(!none.hasGame());
    QVERIFY(none.vocabulary.isEmpty());
}

RAMIFEX_TEST_MAIN(TstGameMarks)
#include "tst_gamemarks.moc"
