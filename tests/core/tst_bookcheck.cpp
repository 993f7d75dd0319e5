// The book check: each kind of finding on a small book, the start rule, loops nobody reaches,
// and the figures.

#include "testenv.h"

#include "core/check/bookcheck.h"
#include "core/model/links.h"
#include "core/model/listaparagrafi.h"
#include "core/spelling/spellchecker.h"

#include <QtTest>

namespace {

/**
 * A book from entries "number[flags]|text": flags F final, D deadly. The links are left to the
 * check, which reads them from the text.
 */
void fill(ListaParagrafi &lista, const QStringList &paragraphs)
{
    for (const QString &entry : paragraphs) {
        QString head = entry.section(QLatin1Char('|'), 0, 0);
        auto p = std::make_unique<TParagrafo>();
        p->finale = head.contains(QLatin1Char('F'));
        p->morte = head.contains(QLatin1Char('D'));
        // Flags are stripped before toInt, since "2D" would not parse. For "2D" this gives morte
        // true, finale false and numero 2, and the stripped "2" is also the name passed to append.
        head.remove(QLatin1Char('F')).remove(QLatin1Char('D'));
        p->numero = head.toInt();
        // section from field 1 to the end keeps any later '|' as part of the text.
        p->testo = entry.section(QLatin1Char('|'), 1);
        lista.append(head, std::move(p));
    }
}

// The default symbols are the ones every row written with <n> relies on.
CheckResult check(const QStringList &paragraphs, LinkSymbols symbols = {})
{
    ListaParagrafi lista;
    fill(lista, paragraphs);
    return CheckBook(lista, symbols);
}

/** Each finding as "kind paragraph" (and ">target"), "kind -" for the whole book. */
QStringList brief(const CheckResult &r)
{
    QStringList out;
    for (const CheckFinding &f : r.findings) {
        // For example, missing target 9 in paragraph 1 gives "missing-target 1>9", and a finding
        // for the whole book gives "no-ending -".
        QString s = checkKindName(f.kind) + QLatin1Char(' ') +
                    (f.hasParagraph ? QString::number(f.paragraph) : QStringLiteral("-"));
        if (f.hasTarget)
            s += QLatin1Char('>') + QString::number(f.target);
        out << s;
    }
    return out;
}

} // namespace

class TstBookCheck : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void wordsAcrossBlocks_data();
    void wordsAcrossBlocks();
    void findings_data();
    void findings();
    void severities();
    void linkErrorsNameTheLink_data();
    void linkErrorsNameTheLink();
    void checkReadsTheLinksTheParserReads_data();
    void checkReadsTheLinksTheParserReads();
    void otherSymbols();
    void figures();
    void shortestEndingPath_data();
    void shortestEndingPath();
    void longHoleIsOneFinding();
    void emptyBook();
    void duplicateNamesEveryPlace();
    void spellingFindings();
};

// Each expected list is compared as a whole, so every row also fixes the order in which the
// findings are reported.
void TstBookCheck::findings_data()
{
    QTest::addColumn<QStringList>("book");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("clean") << QStringList{"1|vai al <2> o al <3>", "2|torna al <3>", "3F|fine"}
                           << QStringList{};
    // Paragraph 1 links to 9 twice, yet only one finding is expected.
    QTest::newRow("missing target, once per paragraph")
        << QStringList{"1|vai al <2> o al <9> o ancora al <9>", "2F|fine"}
        << QStringList{"missing-target 1>9"};
    QTest::newRow("unreadable link")
        << QStringList{"1|vai al <abc> o al <2>", "2F|fine"} << QStringList{"link-error 1"};
    QTest::newRow("opening symbol without its pair")
        << QStringList{"1|vai al <2> o al <3", "2F|fine"} << QStringList{"link-error 1"};
    // The > in "3 > 2" has no opening partner, so the paragraph has a link error even though the
    // <2> before it is valid.
    QTest::newRow("closing symbol without its pair")
        << QStringList{"1|vai al <2>, se 3 > 2", "2F|fine"} << QStringList{"link-error 1"};
    QTest::newRow("unreachable") << QStringList{"1|vai al <2>", "2F|fine", "3F|altra fine"}
                                 << QStringList{"unreachable 3"};
    // Paragraph 2 has no links and is neither final nor deadly.
    QTest::newRow("dead end") << QStringList{"1|vai al <2> o al <3>", "2|nulla", "3F|fine"}
                              << QStringList{"dead-end 2"};
    QTest::newRow("a deadly paragraph is no dead end")
        << QStringList{"1|vai al <2> o al <3>", "2D|morto", "3F|fine"} << QStringList{};
    // Blanks, CR, LF and tab alone count as empty, and such a paragraph is also a dead end.
    QTest::newRow("empty, only blanks")
        << QStringList{"1|vai al <2> o al <3>", "2| \r\n\t", "3F|fine"}
        << QStringList{"dead-end 2", "empty 2"};
    // The gaps 2, 3 and 5 below the highest number, 6, each get their own finding here, while
    // longHoleIsOneFinding reports a very long run once.
    QTest::newRow("holes") << QStringList{"1|vai al <4>", "4|vai al <6>", "6F|fine"}
                           << QStringList{"hole 2", "hole 3", "hole 5"};
    QTest::newRow("self link") << QStringList{"1|resta al <1> o vai al <2>", "2F|fine"}
                               << QStringList{"self-link 1"};
    // 3 is final but nothing links to it, and the only reachable paragraphs end in death, so no
    // ending can be reached.
    QTest::newRow("no ending reachable") << QStringList{"1|vai al <2>", "2D|morto", "3F|fine"}
                                         << QStringList{"unreachable 3", "no-ending -"};
    QTest::newRow("ending with links") << QStringList{"1|vai al <2>", "2F|fine, ma torna al <1>"}
                                       << QStringList{"ending-with-links 2"};
    // With no paragraph 1 the start is 3, the lowest number. 1 and 2 are holes, and 5, though
    // final, is unreachable.
    QTest::newRow("start is the lowest number without 1")
        << QStringList{"3|vai al <4>", "4F|fine", "5F|fine"}
        << QStringList{"hole 1", "hole 2", "unreachable 5"};
    QTest::newRow("start is 1, not the first listed")
        << QStringList{"2F|fine", "1|vai al <2>"} << QStringList{};
    // 3, 4 and 5 link to each other in a cycle, but none is linked from 1 or 2. Each member is
    // reported, instead of the loop counting as reached through itself.
    QTest::newRow("a loop nobody reaches: every member")
        << QStringList{"1|vai al <2>", "2F|fine", "3|vai al <4>", "4|vai al <5>", "5|vai al <3>"}
        << QStringList{"unreachable 3", "unreachable 4", "unreachable 5"};
    QTest::newRow("a loop reached from the start")
        << QStringList{"1|vai al <2>", "2|vai al <3> o al <4>", "3|vai al <2>", "4F|fine"}
        << QStringList{};
    // 21 links are what a paragraph holds; a 22nd is one too many.
    QTest::newRow("21 links")
        << QStringList{"1|<2><2><2><2><2><2><2><2><2><2><2><2><2><2><2><2><2><2><2><2><2>",
                       "2F|fine"}
        << QStringList{};
    QTest::newRow("22 links")
        << QStringList{"1|<2><2><2><2><2><2><2><2><2><2><2><2><2><2><2><2><2><2><2><2><2><2>",
                       "2F|fine"}
        << QStringList{"link-error 1"};
    QTest::newRow("20 links are fine")
        << QStringList{"1|<2><2><2><2><2><2><2><2><2><2><2><2><2><2><2><2><2><2><2><2>", "2F|fine"}
        << QStringList{};
    // Links and anchors cannot tell copies apart; each copy counts as reached with the first.
    QTest::newRow("duplicate number")
        << QStringList{"1|vai al <2> o al <3>", "2D|morto", "3F|fine", "2D|morto ancora"}
        << QStringList{"duplicate 2"};
    // Three copies of 1 give a single duplicate finding, and the missing link in the second copy
    // is still reported under paragraph 1.
    QTest::newRow("duplicate start, three copies, one with a missing link")
        << QStringList{"1|vai al <2>", "1|vai al <9>", "2F|fine", "1|altro inizio <2>"}
        << QStringList{"duplicate 1", "missing-target 1>9"};
    // The unreadable <x> is reported while <2> is still followed. This is why 2's missing target
    // 7, the unreachable 3 and the lack of an ending also appear.
    QTest::newRow("a link error does not hide the other links")
        << QStringList{"1|vai al <x> o al <2>", "2|vai al <7>", "3F|fine"}
        << QStringList{"link-error 1", "missing-target 2>7", "unreachable 3", "no-ending -"};
}

void TstBookCheck::findings()
{
    QFETCH(QStringList, book);
    QFETCH(QStringList, expected);
    QCOMPARE(brief(check(book)), expected);
}

void TstBookCheck::severities()
{
    // 1 gives self-link, missing-target and link-error; final 2 has a link; 4 is empty and a dead
    // end; 3 is a hole. 2 and 4 are unreachable and no ending is reached: all nine kinds at once.
    const CheckResult r = check({"1|vai al <1> o al <9> o al <x>", "2F|torna al <1>", "4|"});
    // The hash keeps one severity per kind, so its size counts kinds rather than findings.
    QHash<QString, QString> severity;
    for (const CheckFinding &f : r.findings)
        severity.insert(checkKindName(f.kind), checkSeverityName(f.severity));
    const QHash<QString, QString> expected{
        {"missing-target", "error"}, {"link-error", "error"},  {"unreachable", "warning"},
        {"dead-end", "warning"},     {"empty", "warning"},     {"hole", "warning"},
        {"self-link", "warning"},    {"no-ending", "warning"}, {"ending-with-links", "info"}};
    for (auto it = severity.cbegin(); it != severity.cend(); ++it)
        QCOMPARE(it.value(), expected.value(it.key()));
    QCOMPARE(severity.size(), 9); // every kind
    // Two errors means the missing target and the link error each appear exactly once.
    QCOMPARE(r.count(CheckSeverity::Error), 2);
    QCOMPARE(r.count(CheckSeverity::Info), 1);
}

void TstBookCheck::linkErrorsNameTheLink_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    QTest::newRow("letters") << "vai al <abc> o al <2>"
                             << "Link non leggibile: <abc>";
    QTest::newRow("empty link") << "vai al <>"
                                << "Link non leggibile: <>";
    QTest::newRow("trailing blank") << "vai al <2 >"
                                    << "Link non leggibile: <2 >";
    // The quoted piece runs from the lone < to the end of its line, so the CRLF and "altro" are
    // left out.
    QTest::newRow("lone opening symbol") << "vai al <2> o al <3 se vuoi\r\naltro"
                                         << "Simbolo di link senza la sua coppia: <3 se vuoi";
    // For a lone > the quote starts at the beginning of its line, here just after the CRLF.
    QTest::newRow("lone closing symbol") << "prima riga\r\nse 3 > 2 vai al <2>"
                                         << "Simbolo di link senza la sua coppia: se 3 >";
    QString many;
    for (int i = 0; i < 21; ++i)
        many += QStringLiteral("<2>");
    // Twenty-one <2> links come first, so the message names the 22nd, <22>.
    QTest::newRow("22nd link") << many + "<22>"
                               << "Più di 21 link, il primo di troppo: <22>";
}

void TstBookCheck::linkErrorsNameTheLink()
{
    QFETCH(QString, text);
    QFETCH(QString, message);
    // Only link-error findings are collected, and there must be exactly one, with the expected
    // message.
    const CheckResult r = check({"1|" + text, "2F|fine"});
    QStringList errors;
    for (const CheckFinding &f : r.findings)
        if (f.kind == CheckKind::LinkError)
            errors << f.message;
    QCOMPARE(errors, QStringList{message});
}

void TstBookCheck::checkReadsTheLinksTheParserReads_data()
{
    QTest::addColumn<QString>("symbols");
    QTest::addColumn<QString>("text");
    QTest::newRow("plain") << "<>"
                           << "vai al <12> o al <4>";
    QTest::newRow("unpaired opening symbol before a link") << "<>"
                                                           << "Half open <12 then <4>.";
    QTest::newRow("nested") << "<>"
                            << "<1<2>>";
    QTest::newRow("two unpaired, a word, links") << "[]"
                                                 << "[a [b [x] [5] e [6] e [7";
    QTest::newRow("stray closing symbol") << "<>"
                                          << "se 3 > 2 vai al <12>";
    QTest::newRow("unreadable beside readable") << "<>"
                                                << "<x> <5> <0> <1000>";
    QTest::newRow("one symbol both ways")
        << QString::fromUtf8("§§") << QString::fromUtf8("§12 then §4§ o §6§");
}

void TstBookCheck::checkReadsTheLinksTheParserReads()
{
    QFETCH(QString, symbols);
    QFETCH(QString, text);
    // The first character opens a link and the second closes it; a row may use one character for
    // both.
    const LinkSymbols s{symbols.at(0), symbols.at(1)};
    // Paragraph 100 links to no paragraph of the book: every target is reported as missing.
    const CheckResult r = check({"100|" + text}, s);
    QList<qint32> missing;
    bool checkError = false;
    for (const CheckFinding &f : r.findings) {
        if (f.kind == CheckKind::MissingTarget)
            missing << f.target;
        checkError = checkError || f.kind == CheckKind::LinkError;
    }
    TParagrafo p;
    // Parser fills the TParagrafo link fields, and DistinctTargets must equal the missing targets
    // in the same order. The per-paragraph linksOut must equal link_n, so the figures count what
    // the parser counts.
    const LinkError parsed = Parser(text, s.in, s.out, p.link, p.link_a, &p.link_n);
    QCOMPARE(missing, DistinctTargets(p));
    QCOMPARE(r.statistics.perParagraph.at(0).linksOut, p.link_n);
    // The check names what the editor names: a lost piece, else a lone symbol.
    const LinkError named = TrovaErroreLink(text, s.in, s.out);
    QCOMPARE(checkError, named.kind != LinkError::Kind::None);
    // The quoted texts must agree only when Parser itself stops on an error.
    if (parsed.kind != LinkError::Kind::None)
        QCOMPARE(named.text, parsed.text);
}

void TstBookCheck::otherSymbols()
{
    const LinkSymbols section{QChar(0xa7), QChar(0xa7)};
    QCOMPARE(
        brief(check({QString::fromUtf8("1|vai al §2§ o al §3§"), "2F|fine", "3D|morto"}, section)),
        QStringList{});
    // The trailing §3 has no closing §, so with one symbol for both ends it is unpaired.
    QCOMPARE(brief(check({QString::fromUtf8("1|vai al §2§ o al §3"), "2F|fine"}, section)),
             QStringList{"link-error 1"});
    // Links written with other symbols are plain text: the paragraph has none.
    QCOMPARE(brief(check({"1|vai al <2>", "2F|fine"}, section)),
             (QStringList{"dead-end 1", "unreachable 2", "no-ending -"}));
}

void TstBookCheck::wordsAcrossBlocks_data()
{
    // Long ASCII stretches are counted sixteen characters at a time: words across their edges.
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("words");
    const QString a15(15, QLatin1Char('a'));
    const QString b16(16, QLatin1Char('b'));
    // The blank is at index 15, the last character of the first block of sixteen, which gives
    // three words.
    QTest::newRow("blank before the edge") << a15 + " " + b16 + " cc" << 3;
    // The sixteenth a ends the first block and the blank opens the second; CRLF also separates
    // words.
    QTest::newRow("blank on the edge") << a15 + "a " + b16 + "\r\nccc" << 3;
    // Seventeen a's cross the block edge yet stay one word, and the tab starts the second word.
    QTest::newRow("word across the edge") << a15 + "aa\tb" << 2;
    QTest::newRow("blanks first") << QString(15, QLatin1Char(' ')) + "abbbb\tbbbbbbbbbbb" << 2;
    QTest::newRow("only blanks") << QString(40, QLatin1Char(' ')) << 0;
    QTest::newRow("every other") << QStringLiteral("a a a a a a a a a a a a a a a a a") << 17;
    // The è at index 18 falls inside the first word, which still counts as one.
    QTest::newRow("letter beyond ASCII") << a15 + "aaaè x" << 2;
    // U+2003 and U+00A0 separate words just as ASCII blanks do.
    QTest::newRow("Unicode blanks") << a15 + "aa" + QChar(0x2003) + b16 + QChar(0xa0) + "c" << 3;
    QTest::newRow("control characters are no blanks") << a15 + "a\x01" + b16 << 1;
}

void TstBookCheck::wordsAcrossBlocks()
{
    QFETCH(QString, text);
    QFETCH(int, words);
    // The paragraph is final, so nothing else is wrong with the book; only the word total is
    // compared.
    QCOMPARE(check({"1F|" + text}).statistics.words, words);
}

void TstBookCheck::figures()
{
    // Paragraph 1 has a double blank and a CRLF yet 12 words. It links to 2, 3 and 2 again, and 3
    // links to itself and to the missing 9.
    const CheckResult r = check({"1|Entri nella  grotta.\r\nVai al <2> o al <3>, o al <2>.",
                                 "2D|Muori.", "3|Resta al <3> o vai al <9>", "4F|", "5|"});
    const CheckStatistics &s = r.statistics;
    QCOMPARE(s.paragraphs, 5);
    QCOMPARE(s.words, 12 + 1 + 7); // link notation counts as words
    QCOMPARE(s.links, 3 + 2);      // repeats, self-links and missing targets included
    QCOMPARE(s.endings, 1);
    QCOMPARE(s.deaths, 1);
    QCOMPARE(s.deadEnds, 1);    // 5: 4 is final and 2 deadly
    QCOMPARE(s.unreachable, 2); // 4 and 5
    // Only 1, 2 and 3 are reached and none of them is final, so -1 is reported.
    QCOMPARE(s.shortestEndingPath, -1);
    QCOMPARE(r.start, 1);
    QCOMPARE(s.perParagraph.size(), 5);
    // Each entry is number, words, links out and links in. 2 is linked twice by 1, and 3 once by 1
    // and once by itself, so repeats and self-links also count in linksIn.
    const QList<ParagraphFigures> expected{
        {1, 12, 3, 0}, {2, 1, 0, 2}, {3, 7, 2, 2}, {4, 0, 0, 0}, {5, 0, 0, 0}};
    for (int i = 0; i < expected.size(); ++i) {
        const ParagraphFigures &got = s.perParagraph.at(i);
        QCOMPARE(got.numero, expected.at(i).numero);
        QCOMPARE(got.words, expected.at(i).words);
        QCOMPARE(got.linksOut, expected.at(i).linksOut);
        QCOMPARE(got.linksIn, expected.at(i).linksIn);
    }
}

void TstBookCheck::shortestEndingPath_data()
{
    QTest::addColumn<QStringList>("book");
    QTest::addColumn<int>("links");
    QTest::newRow("one link") << QStringList{"1|vai al <3>", "3F|fine"} << 1;
    QTest::newRow("start is final") << QStringList{"1F|fine"} << 0;
    // 1 reaches 6 through 5 in two links, and 4 through 2 and 3 in three, so 2 is expected.
    QTest::newRow("the shorter of two")
        << QStringList{"1|<2> <5>", "2|<3>", "3|<4>", "4F|fine", "5|<6>", "6F|fine"} << 2;
    QTest::newRow("none reachable") << QStringList{"1|<2>", "2D|morto", "3F|fine"} << -1;
}

void TstBookCheck::shortestEndingPath()
{
    QFETCH(QStringList, book);
    QFETCH(int, links);
    QCOMPARE(check(book).statistics.shortestEndingPath, links);
}

void TstBookCheck::longHoleIsOneFinding()
{
    // A typing slip such as <2000000000> must not give two thousand million findings.
    const CheckResult r = check({"1|vai al <2000000000>", "2000000000F|fine"});
    // The numbers 2 to 1999999999 become one hole finding, placed at the first number, with a
    // message naming the last.
    QCOMPARE(brief(r), QStringList{"hole 2"});
    QCOMPARE(r.findings.first().message,
             QStringLiteral("Numeri senza paragrafo, fino al 1999999999"));
}

void TstBookCheck::emptyBook()
{
    // An empty book gives no start, no findings and a path of -1, as when no ending is reachable.
    const CheckResult r = check({});
    QVERIFY(r.findings.isEmpty());
    QVERIFY(!r.hasStart);
    QCOMPARE(r.statistics.paragraphs, 0);
    QCOMPARE(r.statistics.shortestEndingPath, -1);
}

void TstBookCheck::duplicateNamesEveryPlace()
{
    // Number 2 sits at positions 2, 4 and 5 of the list, counting from 1. One error lists all
    // three, and since the copies count as reached with the first, nothing is unreachable.
    const CheckResult r = check({"1|vai al <2>", "2|vai al <3>", "3F|fine", "2F|altra", "2|<3>"});
    QCOMPARE(r.count(CheckSeverity::Error), 1);
    const CheckFinding &f = r.findings.first();
    QCOMPARE(checkKindName(f.kind), QStringLiteral("duplicate"));
    QCOMPARE(f.paragraph, 2);
    QCOMPARE(f.message,
             QStringLiteral("Più paragrafi hanno questo numero, posizioni nel libro: 2, 4, 5"));
    QCOMPARE(r.statistics.unreachable, 0);
}

void TstBookCheck::spellingFindings()
{
    // The fixture dictionary knows: casa perché œuvre dell'uomo vai al porta spada drago la.
    SpellChecker speller({testData(QStringLiteral("hunspell"))},
                         TestEnv::current().makeDir(QStringLiteral("speller")) + "/words.txt");
    QVERIFY(speller.setLanguage(SpellLanguage::Italian));
    ListaParagrafi lista;
    // Only paragraph 2 should be flagged. In 1 the misspelling sits inside an @+ mark, and nothing
    // in 3 is flagged even though dell’uomo uses a typographic apostrophe.
    fill(lista,
         {"1|vai al <2> la porta @+spadda@ @*Crimson@",
          "2|la spadda, il drago; la spadda e la portta <3>", "3F|perché dell’uomo [12ab] <x7>"});
    const LinkSymbols symbols;
    // Running the check with and without the speller and removing the findings they share leaves
    // only what spelling adds. The <x7> link error, present in both runs, drops out.
    const CheckResult without = CheckBook(lista, symbols);
    const CheckResult with = CheckBook(lista, symbols, &speller);
    QStringList extra = brief(with);
    for (const QString &f : brief(without))
        extra.removeOne(f);
    QCOMPARE(extra, QStringList{"spelling 2"}); // nothing else changes; the marks' names aside
    const auto f =
        std::find_if(with.findings.begin(), with.findings.end(),
                     [](const CheckFinding &x) { return x.kind == CheckKind::Spelling; });
    QCOMPARE(f->severity, CheckSeverity::Info);
    QCOMPARE(f->words, (QStringList{"spadda", "il", "portta"})); // each once, as first met
    QCOMPARE(f->message, QStringLiteral("Parole sconosciute: spadda, il, portta"));
    QCOMPARE(checkKindName(CheckKind::Spelling), QStringLiteral("spelling"));
    // Spelling findings are info, so the info count rises by exactly the one added finding.
    QCOMPARE(with.count(CheckSeverity::Info), without.count(CheckSeverity::Info) + 1);
}

RAMIFEX_TEST_MAIN(TstBookCheck)
#include "tst_bookcheck.moc"
