// ramifex-cli check on books that play a game: the example book's deliberate fault, the game's
// findings in lines and in JSON, --path-to; and books without marks checked exactly as before.

#include "clirun.h"
#include "testenv.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

namespace {

// The book most tests in this file run against; RAMIFEX_EXAMPLES is a string literal that the
// compiler joins to the file name.
const QString kExample = QStringLiteral(RAMIFEX_EXAMPLES "/the-clockwork-heart.rfx");

// Splits output into lines and drops only the single empty element that a final newline leaves. So
// "a\nb\n" gives {"a","b"}, while "a\n\n" still gives {"a",""}, which keeps a stray blank last
// line visible to the comparison.
QStringList lines(const QByteArray &out)
{
    QStringList list = QString::fromUtf8(out).split(QLatin1Char('\n'));
    if (!list.isEmpty() && list.constLast().isEmpty())
        list.removeLast();
    return list;
}

} // namespace

class TstCliGame : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void booksWithoutMarksAsBefore_data();
    void booksWithoutMarksAsBefore();
    void exampleFault();
    void exampleJson();
    void pathTo();
    void pathToJson();
    void pathToRefusals_data();
    void pathToRefusals();
};

// Makes one row per golden file, so the .txt and .json goldens of the same book become separate
// rows, each tagged with its own file name.
void TstCliGame::booksWithoutMarksAsBefore_data()
{
    // What check printed for these books before it knew of games, kept in tests/data.
    QTest::addColumn<QString>("book");
    QTest::addColumn<QString>("golden");
    QTest::addColumn<QString>("lang");
    QTest::addColumn<bool>("json");
    const QDir golden(testData(QStringLiteral("check-golden")));
    for (const QString &name : golden.entryList({QStringLiteral("*.txt"), QStringLiteral("*.json")},
                                                QDir::Files, QDir::Name)) {
        // Takes the text before the first dot, so "check-x.en.txt" and "check-x.json" both give
        // "check-x".
        const QString base = name.section(QLatin1Char('.'), 0, 0);
        // Bases beginning with "check-" name test books under tests/data/books; any other base
        // names an example book of the same name.
        const QString book = base.startsWith(QLatin1String("check-"))
                                 ? testData(QStringLiteral("books/") + base + ".rfx")
                                 : QStringLiteral(RAMIFEX_EXAMPLES "/") + base + ".rfx";
        // Only ".en.txt" goldens run in English. Every other golden, JSON included, runs under the
        // Italian locale.
        const bool english = name.endsWith(QLatin1String(".en.txt"));
        QTest::newRow(qPrintable(name))
            << book << golden.filePath(name) << (english ? "LANG=en_GB.UTF-8" : "LANG=it_IT.UTF-8")
            << name.endsWith(QLatin1String(".json"));
    }
}

void TstCliGame::booksWithoutMarksAsBefore()
{
    QFETCH(QString, book);
    QFETCH(QString, golden);
    QFETCH(QString, lang);
    QFETCH(bool, json);
    // The book goes before --json, in the same order for every row.
    QStringList args{QStringLiteral("check"), book};
    if (json)
        args << QStringLiteral("--json");
    const CliRun r = runCli(args, {lang});
    // Any text on standard error fails the row and is printed as the failure message.
    QVERIFY2(r.err.isEmpty(), qPrintable(r.err));
    QByteArray out = r.out;
    // The text form prints the book's path, which differs between machines, so it becomes BOOK as
    // in the goldens. JSON output is compared unchanged.
    if (!json)
        out.replace(book.toUtf8(), "BOOK");
    // The whole output is compared as one string, so a single changed character anywhere fails the
    // row.
    QCOMPARE(QString::fromUtf8(out), QString::fromUtf8(readBytes(golden)));
}

void TstCliGame::exampleFault()
{
    // The example has one fault on purpose: the password is noted as Crimson, asked as Crimsen.
    const CliRun r = runCli({QStringLiteral("check"), kExample}, {"LANG=en_GB.UTF-8"});
    // The example has only warnings and notes, so check still exits 0.
    QCOMPARE(r.code, 0); // warnings only
    QVERIFY2(r.err.isEmpty(), qPrintable(r.err));
    QStringList expected{
        "4: info: Given but never tested: Crimson [given-never-used]",
        "10: warning: Condition never true on the link to 12: @?Crimsen@ [condition-never-true]",
        "10: warning: Tested but never given: Crimsen [tested-never-given]",
        "10: warning: Names nearly alike: Crimson / Crimsen [near-duplicate-names]",
        "12: warning: No game state gets here; the links that lead here ask for: from 10 "
        "@?Crimsen@ [unreachable-with-state]",
        "14: info: Shortest winning path: 1 @gold =5@, 2 @+brass key@, 5, 8 @gold -2@, 10, 11, 14 "
        "[winning-path]"};
    // Each finding line starts with the book path and a colon, but the summary line added after
    // this loop does not.
    for (QString &line : expected)
        line.prepend(kExample + QLatin1Char(':'));
    // The counts agree with the list: four warning lines, two info lines counted as notes, and no
    // errors.
    expected << QStringLiteral("Errors: 0, Warnings: 4, Notes: 2, Game states: 69");
    QCOMPARE(lines(r.out), expected);
    // The same warnings make --strict exit 1.
    QCOMPARE(runCli({QStringLiteral("check"), kExample, QStringLiteral("--strict")}).code, 1);
}

void TstCliGame::exampleJson()
{
    const CliRun r = runCli({QStringLiteral("check"), kExample, QStringLiteral("--json")});
    QCOMPARE(r.code, 0);
    const QJsonObject o = QJsonDocument::fromJson(r.out).object();
    // insert replaces an earlier finding of the same kind, so this lookup works only because each
    // kind checked here occurs once in the example, as the text listing above shows.
    QHash<QString, QJsonObject> byKind;
    for (const QJsonValue &f : o.value(QStringLiteral("findings")).toArray())
        byKind.insert(f[QStringLiteral("kind")].toString(), f.toObject());
    const QJsonObject never = byKind.value(QStringLiteral("condition-never-true"));
    QCOMPARE(never.value(QStringLiteral("paragraph")).toInt(), 10);
    QCOMPARE(never.value(QStringLiteral("target")).toInt(), 12);
    // Links are counted from zero, so 1 is the second link of paragraph 10.
    QCOMPARE(never.value(QStringLiteral("link")).toInt(), 1); // the second link of 10
    QCOMPARE(never.value(QStringLiteral("name")).toString(), QStringLiteral("Crimsen"));
    QCOMPARE(byKind.value(QStringLiteral("winning-path")).value(QStringLiteral("path")).toArray(),
             (QJsonArray{1, 2, 5, 8, 10, 11, 14}));
    // This finding is about a name rather than a link, so the object must carry no "link" key at
    // all.
    QVERIFY(!byKind.value(QStringLiteral("tested-never-given")).contains(QStringLiteral("link")));

    const QJsonObject game = o.value(QStringLiteral("game")).toObject();
    QCOMPARE(game.value(QStringLiteral("states")).toInt(), 69);
    // Only a lower bound is checked: all_states must be no smaller than the 69 reported as states.
    QVERIFY(game.value(QStringLiteral("all_states")).toInt() >= 69);
    QCOMPARE(game.value(QStringLiteral("approximate")).toBool(), false);
    // Each entry is collected as "name:kind" in array order, so the comparison below also checks
    // the order of the names.
    QStringList names;
    QJsonObject gold;
    for (const QJsonValue &n : game.value(QStringLiteral("names")).toArray()) {
        names << n[QStringLiteral("name")].toString() + QLatin1Char(':') +
                     n[QStringLiteral("kind")].toString();
        if (n[QStringLiteral("name")] == QStringLiteral("gold"))
            gold = n.toObject();
    }
    QCOMPARE(names, (QStringList{"gold:score", "brass key:item", "rope:item", "lantern:item",
                                 "Crimson:codeword", "Crimsen:item"}));
    QCOMPARE(gold.value(QStringLiteral("start")).toInt(), 5);
    // Traced from the paths: paragraph 1 sets gold to 5 and paragraph 6 adds 3, so both count as
    // gains. Paragraph 8 takes 2 away.
    QCOMPARE(gold.value(QStringLiteral("gained")).toArray(), (QJsonArray{1, 6}));
    QCOMPARE(gold.value(QStringLiteral("lost")).toArray(), (QJsonArray{4, 8}));
    QCOMPARE(gold.value(QStringLiteral("tested")).toArray(), QJsonArray{13});
}

void TstCliGame::pathTo()
{
    // Paragraph 9 is reached through 1, 3 and 6, as the lines below show.
    const CliRun r = runCli(
        {QStringLiteral("check"), kExample, QStringLiteral("--path-to"), QStringLiteral("9")});
    QCOMPARE(r.code, 0);
    QVERIFY2(r.err.isEmpty(), qPrintable(r.err));
    // The shortest road to the garden needs the rope, from the roof; the sheet after each step.
    QCOMPARE(lines(r.out), (QStringList{"1: gold 5 (@gold =5@)", "3: rope; gold 5 (@+rope@)",
                                        "6: rope; gold 8 (@gold +3@)", "9: rope; gold 8"}));

    // The grille's door is behind a password nobody can know.
    const CliRun closed = runCli(
        {QStringLiteral("check"), kExample, QStringLiteral("--path-to"), QStringLiteral("12")});
    // An unreachable target exits 1 and prints nothing on standard output.
    QCOMPARE(closed.code, 1);
    QVERIFY(closed.out.isEmpty());
    // Without a LANG entry the message is expected in Italian.
    QCOMPARE(closed.err.trimmed(),
             QStringLiteral("ramifex-cli: Nessun percorso porta al paragrafo 12"));
    const CliRun missing = runCli(
        {QStringLiteral("check"), kExample, QStringLiteral("--path-to"), QStringLiteral("99")});
    // A paragraph missing from the book is also exit code 1, with its own message.
    QCOMPARE(missing.code, 1);
    QCOMPARE(missing.err.trimmed(), QStringLiteral("ramifex-cli: Il libro non ha il paragrafo 99"));
}

void TstCliGame::pathToJson()
{
    const CliRun r = runCli({QStringLiteral("check"), kExample, QStringLiteral("--path-to"),
                             QStringLiteral("6"), QStringLiteral("--json")});
    QCOMPARE(r.code, 0);
    const QJsonObject o = QJsonDocument::fromJson(r.out).object();
    QCOMPARE(o.value(QStringLiteral("target")).toInt(), 6);
    QVERIFY(o.value(QStringLiteral("found")).toBool());
    const QJsonArray path = o.value(QStringLiteral("path")).toArray();
    // Three steps, 1, 3 and 6, the same road the text form shows on its way to 9.
    QCOMPARE(path.size(), 3);
    const QJsonObject last = path.at(2).toObject();
    QCOMPARE(last.value(QStringLiteral("paragraph")).toInt(), 6);
    QCOMPARE(last.value(QStringLiteral("marks")).toArray(), QJsonArray{"@gold +3@"});
    QCOMPARE(last.value(QStringLiteral("scores")).toObject().value(QStringLiteral("gold")).toInt(),
             8);
    // The second step is paragraph 3, where the rope is taken, so exactly one item is held there.
    QCOMPARE(path.at(1).toObject().value(QStringLiteral("items")).toArray().size(), 1);

    const CliRun none = runCli({QStringLiteral("check"), kExample, QStringLiteral("--path-to"),
                                QStringLiteral("12"), QStringLiteral("--json")});
    // Even when no path is found, --json still prints an object with found false and an empty
    // path, and the exit code is 1.
    QCOMPARE(none.code, 1);
    const QJsonObject n = QJsonDocument::fromJson(none.out).object();
    QCOMPARE(n.value(QStringLiteral("found")).toBool(), false);
    QVERIFY(n.value(QStringLiteral("path")).toArray().isEmpty());
}

// Three refused forms: a target that is not a number, and --path-to combined with --strict or with
// --spelling.
void TstCliGame::pathToRefusals_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::newRow("not a number") << QStringList{"--path-to", "twelve"};
    QTest::newRow("with --strict") << QStringList{"--path-to", "12", "--strict"};
    QTest::newRow("with --spelling") << QStringList{"--path-to", "12", "--spelling"};
}

void TstCliGame::pathToRefusals()
{
    QFETCH(QStringList, args);
    const CliRun r = runCli(QStringList{QStringLiteral("check"), kExample} + args);
    // Each refusal is a usage error, exit code 2, with nothing on standard output and the option
    // named on standard error.
    QCOMPARE(r.code, 2);
    QVERIFY(r.out.isEmpty());
    QVERIFY(r.err.contains(QStringLiteral("--path-to")));
}

RAMIFEX_TEST_MAIN(TstCliGame)
#include "tst_cli_game.moc"
