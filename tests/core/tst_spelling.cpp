// The spell-check's core: words per language as the installed dictionaries read them (skipped
// when a dictionary is absent), the corrections offered, a dictionary in its own 8-bit encoding,
// the personal word list and a language without a dictionary.

#include "testenv.h"

#include "bookbuilder.h"
#include "core/spelling/booklanguage.h"
#include "core/spelling/spellchecker.h"

#include <QtTest>

namespace {

const QStringList kSystem = SpellDictionaries::defaultDirs();

// Test data folder holding a hunspell dictionary, it_IT.aff with its .dic, stored in an 8-bit
// encoding rather than UTF-8. Tests that use only this folder run whatever dictionaries the
// machine has.
QString fixtureDir()
{
    return testData(QStringLiteral("hunspell"));
}

// Path of a personal word list inside a folder that TestEnv makes under the given name. Each test
// passes its own name, so each checker reads and writes its own list.
QString personalPath(const QString &name)
{
    return TestEnv::current().makeDir(name) + QStringLiteral("/words.txt");
}

} // namespace

class TstSpelling : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void wordsPerLanguage_data();
    void wordsPerLanguage();
    void suggestions_data();
    void suggestions();
    void dictionaryInItsOwnEncoding();
    void personalListPersists();
    void missingDictionarySaysWhatToInstall();
    void detectsTheLanguage();
    void guessesFromLittleWords_data();
    void guessesFromLittleWords();
    void bookLanguageTakesTheAuthorsWordFirst_data();
    void bookLanguageTakesTheAuthorsWordFirst();
    void britishBookIsCheckedTheBritishWay();
};

void TstSpelling::wordsPerLanguage_data()
{
    // The language is carried as the int value of SpellLanguage and cast back in the test. symbols
    // holds the link's opening and closing characters, in that order. flagged is the exact list
    // unknownWords must return, in the order the words appear.
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("symbols");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("flagged");
    const int it = int(SpellLanguage::Italian), en = int(SpellLanguage::English),
              es = int(SpellLanguage::Spanish);
    // The link text between the row's symbols, here <12>, raises nothing, and a correct sentence
    // yields an empty list.
    QTest::newRow("it clean, link") << it << "<>"
                                    << "Vai al <12> e apri la porta." << QStringList{};
    QTest::newRow("it misspelt") << it << "<>"
                                 << "Il cavaliere sguaina la spadda" << QStringList{"spadda"};
    QTest::newRow("it elisions") << it << "<>"
                                 << "dell'uomo, l’altra, un po' di pane, c'era" << QStringList{};
    // A bad elided word is reported whole, article and apostrophe included, not just the part
    // after the apostrophe.
    QTest::newRow("it bad elision") << it << "<>"
                                    << "dell'uommo" << QStringList{"dell'uommo"};
    // perche without its accent is flagged while perché and città pass, so accented letters must
    // reach the dictionary intact.
    QTest::newRow("it accents") << it << "<>"
                                << "perché la città, perche" << QStringList{"perche"};
    // An e followed by a combining acute accent is accepted as perché, so words are compared in
    // composed form. The span check in the test normalizes for the same reason.
    QTest::newRow("it combining accent")
        << it << "<>" << QString("perche\u0301 no") << QStringList{};
    // Digits, words mixing digits and letters such as x1, an ordinal like 12ª and single letters
    // are not flagged.
    QTest::newRow("numbers, one letter") << it << "<>"
                                         << "a 3 12ª 2024 x1 e o" << QStringList{};
    // With square symbols, [12], [$1F] and [abc] raise nothing.
    QTest::newRow("square links") << it << "[]"
                                  << "vai al [12] o al [$1F] o [abc]" << QStringList{};
    QTest::newRow("section-sign links") << it << "§§"
                                        << "vai al §7§ subito" << QStringList{};
    // With round symbols, prose inside brackets is still checked: sottoo is flagged while (4) is
    // not.
    QTest::newRow("prose in brackets") << it << "()"
                                       << "(vedi sottoo) e (4)" << QStringList{"sottoo"};
    // An e-mail address and a www address are not split into words to check.
    QTest::newRow("addresses") << it << "<>"
                               << "scrivi a mario@esempio.it o www.libro.it" << QStringList{};
    // The words inside @*…@, @+…@ and @?…@ marks are not checked, so Crimsonn and brasss pass.
    QTest::newRow("game marks") << en << "<>"
                                << "Note @*Crimsonn@, take @+brasss key@; @?brasss key@ turn to <4>"
                                << QStringList{};
    QTest::newRow("at signs that make no mark")
        << en << "<>"
        << "a @ wrongg @ sign, @?@ and mail a@b.it" << QStringList{"wrongg"};
    // Straight and curly apostrophes, and one ending a plural possessive as in dogs', keep the
    // word whole.
    QTest::newRow("en apostrophes") << en << "<>"
                                    << "Don't go, it’s the dogs' door" << QStringList{};
    QTest::newRow("en misspelt") << en << "<>"
                                 << "You recieve teh sword. Turn to <4>."
                                 << QStringList{"recieve", "teh"};
    QTest::newRow("es accents") << es << "<>"
                                << "¿Qué pasa? El niño está en el camión" << QStringList{};
    QTest::newRow("es misspelt") << es << "<>"
                                 << "Tu corazon late, ve al <9>" << QStringList{"corazon"};
}

void TstSpelling::wordsPerLanguage()
{
    QFETCH(int, language);
    QFETCH(QString, symbols);
    QFETCH(QString, text);
    QFETCH(QStringList, flagged);
    // Each row gets a new checker with its own personal list. When no dictionary of the language
    // is installed, setLanguage returns false and the row is skipped with the checker's own
    // message instead of failing.
    SpellChecker checker(kSystem, personalPath(QStringLiteral("words")));
    if (!checker.setLanguage(SpellLanguage(language)))
        QSKIP(qPrintable(checker.missingDictionaryMessage()));
    // symbols.at(0) and at(1) rely on every row supplying exactly two characters.
    const LinkSymbols link{symbols.at(0), symbols.at(1)};
    // unknownWords gives only the words. misspelledWords gives the same words with their
    // positions, and the loop below checks that each span covers exactly its word.
    QCOMPARE(checker.unknownWords(text, link), flagged);
    // The spans underline exactly the words they name.
    for (const SpellWord &w : checker.misspelledWords(text, link))
        QCOMPARE(text.mid(w.pos, w.length).normalized(QString::NormalizationForm_C), w.word);
}

void TstSpelling::suggestions_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("word");
    QTest::addColumn<QString>("correction");
    QTest::newRow("it accent") << int(SpellLanguage::Italian) << "perche"
                               << "perché";
    QTest::newRow("it double") << int(SpellLanguage::Italian) << "sbagliatto"
                               << "sbagliato";
    QTest::newRow("en swap") << int(SpellLanguage::English) << "recieve"
                             << "receive";
    QTest::newRow("en typo") << int(SpellLanguage::English) << "teh"
                             << "the";
    QTest::newRow("es accent") << int(SpellLanguage::Spanish) << "corazon"
                               << "corazón";
}

void TstSpelling::suggestions()
{
    QFETCH(int, language);
    QFETCH(QString, word);
    QFETCH(QString, correction);
    SpellChecker checker(kSystem, personalPath(QStringLiteral("suggest")));
    if (!checker.setLanguage(SpellLanguage(language)))
        QSKIP(qPrintable(checker.missingDictionaryMessage()));
    // The word must first be unknown. The expected correction must then be among the suggestions,
    // whose list is at most eight long. On failure, the message lists what was offered.
    QVERIFY(!checker.isCorrect(word));
    const QStringList offered = checker.suggestions(word);
    QVERIFY2(offered.contains(correction), qPrintable(offered.join(", ")));
    QVERIFY(offered.size() <= 8);
}

void TstSpelling::dictionaryInItsOwnEncoding()
{
    // The fixture is Latin-9: œ is 0xBD there, ½ in Latin-1.
    const auto dict = SpellDictionary::load(fixtureDir() + "/it_IT.aff");
    // load reads the .aff file directly and reports its encoding. The checker below searches only
    // the test data folder, so this test does not depend on installed dictionaries.
    QVERIFY(dict);
    QCOMPARE(dict->encoding(), QStringLiteral("ISO8859-15"));
    SpellChecker checker({fixtureDir()}, personalPath(QStringLiteral("latin9")));
    QVERIFY(checker.setLanguage(SpellLanguage::Italian));
    // These words pass only when the dictionary's words are converted from its own encoding. œuvre
    // is the case where Latin-1 and Latin-9 differ.
    QVERIFY(checker.isCorrect("perché"));
    QVERIFY(checker.isCorrect("œuvre"));
    QVERIFY(checker.isCorrect("dell'uomo"));
    QVERIFY(checker.suggestions("perche").contains("perché"));
    // A word the encoding cannot hold is unknown, not a crash or a '?' match.
    QVERIFY(!checker.isCorrect("łódź"));
    // The unrepresentable word also gets no suggestions, rather than suggestions drawn from a
    // lossy conversion.
    QVERIFY(checker.suggestions("łódź").isEmpty());
    // Curly quotes around casa and the curly apostrophe in dell’uomo are handled like the straight
    // forms, so the only unknown word is spadda.
    QCOMPARE(checker.unknownWords(u"La ‘casa’ e la spadda dell’uomo", LinkSymbols()),
             QStringList{"spadda"});
}

void TstSpelling::personalListPersists()
{
    const QString path = personalPath(QStringLiteral("personal"));
    // Another program's lines, a byte that is not UTF-8, no final line end: all kept.
    const QByteArray before("Zorblax\r\n\xff junk\nGrimtooth");
    writeBytes(path, before);
    {
        SpellChecker checker({fixtureDir()}, path);
        QVERIFY(checker.setLanguage(SpellLanguage::Italian));
        // Words already in the file are known, including Grimtooth on a last line with no line
        // end.
        QVERIFY(checker.isCorrect("Zorblax") && checker.isCorrect("Grimtooth"));
        QVERIFY(!checker.isCorrect("Vortigan"));
        QSignalSpy changed(&checker, &SpellChecker::changed);
        // addToPersonal returns an empty string on success, and the checker emits changed once for
        // the new word.
        QCOMPARE(checker.addToPersonal("Vortigan"), QString());
        QCOMPARE(changed.count(), 1);
        QVERIFY(checker.isCorrect("Vortigan"));
        // Adding a known word again also returns an empty string. The byte comparison below shows
        // the word is not written twice.
        QCOMPARE(checker.addToPersonal("Vortigan"), QString()); // once in the file
        // ignore makes the word correct for this checker only, and nothing of it reaches the file.
        checker.ignore("Quaxx");
        QVERIFY(checker.isCorrect("Quaxx"));
    }
    // The old bytes stay as they were, invalid byte and CRLF included. Since the old file lacked a
    // final line end, one is added before the new word: …Grimtooth, then \nVortigan\n.
    QCOMPARE(readBytes(path), before + "\nVortigan\n");
    // A second checker on the same file sees the saved word but not the ignored one.
    SpellChecker again({fixtureDir()}, path);
    QVERIFY(again.setLanguage(SpellLanguage::Italian));
    QVERIFY(again.isCorrect("Vortigan"));
    QVERIFY(!again.isCorrect("Quaxx")); // ignored only until the program closed
    QVERIFY(again.personalWords().contains("Vortigan"));

    // A list that cannot be written says so; the word is still known for now.
    const QString blocked =
        writeBytes(TestEnv::current().makeDir("blocked") + "/file", "x") + "/words.txt";
    SpellChecker unwritable({fixtureDir()}, blocked);
    QVERIFY(unwritable.setLanguage(SpellLanguage::Italian));
    QVERIFY(unwritable.addToPersonal("Vortigan").contains(blocked));
    QVERIFY(unwritable.isCorrect("Vortigan"));
}

void TstSpelling::missingDictionarySaysWhatToInstall()
{
    // The only dictionary folder is empty. setLanguage fails, and the checker names hunspell-es as
    // the package to install, both alone and inside its message.
    const QString empty = TestEnv::current().makeDir("nodict");
    SpellChecker checker({empty}, personalPath(QStringLiteral("missing")));
    QVERIFY(!checker.setLanguage(SpellLanguage::Spanish));
    QVERIFY(!checker.hasDictionary());
    QCOMPARE(checker.missingPackage(), QStringLiteral("hunspell-es"));
    QVERIFY(checker.missingDictionaryMessage().contains("hunspell-es"));
    // Without a dictionary, nothing is flagged and nothing is suggested, rather than every word
    // counting as unknown.
    QVERIFY(checker.misspelledWords(u"xqzt wrrrd", LinkSymbols()).isEmpty());
    QVERIFY(checker.suggestions("xqzt").isEmpty());

    // Another dictionary of the language stands in for the preferred one; one without its .dic
    // does not count.
    writeBytes(empty + "/es_MX.aff", "SET UTF-8\n");
    writeBytes(empty + "/es_MX.dic", "1\nhola\n");
    writeBytes(empty + "/es_AR.aff", "SET UTF-8\n");
    QCOMPARE(SpellDictionaries::locate(SpellLanguage::Spanish, {empty}), empty + "/es_MX.aff");
    // The same checker, built while the folder was empty, now finds the dictionary, so setLanguage
    // searches the folders when called, not only at construction. missingPackage is then cleared.
    QVERIFY(checker.setLanguage(SpellLanguage::Spanish));
    QCOMPARE(checker.missingPackage(), QString());
    QCOMPARE(checker.unknownWords(u"hola holla", LinkSymbols()), QStringList{"holla"});
}

void TstSpelling::detectsTheLanguage()
{
    SpellChecker checker(kSystem, personalPath(QStringLiteral("detect")));
    // The test is skipped unless every language in SpellDictionaries::all() has a dictionary
    // installed.
    for (const SpellLanguage l : SpellDictionaries::all())
        if (!checker.isInstalled(l))
            QSKIP("a dictionary is missing");
    // Each text gets a fallback other than its own language, so returning the fallback would fail
    // the check.
    const SpellLanguage fallback = SpellLanguage::English;
    QCOMPARE(checker.detectLanguage(u"Il cavaliere apre la porta della torre e sale le scale. "
                                    u"Se vuoi combattere vai al <12>.",
                                    fallback),
             SpellLanguage::Italian);
    QCOMPARE(checker.detectLanguage(u"El caballero abre la puerta de la torre y sube la "
                                    u"escalera. Si quieres luchar, ve al <12>.",
                                    SpellLanguage::Italian),
             SpellLanguage::Spanish);
    QCOMPARE(checker.detectLanguage(u"The knight opens the door of the tower and climbs the "
                                    u"stairs. If you want to fight, turn to <12>.",
                                    SpellLanguage::Italian),
             SpellLanguage::English);
    // Text with no word of any language returns the fallback, and so does the empty text.
    QCOMPARE(checker.detectLanguage(u"xqz wrrk plonf <3> 42", SpellLanguage::Spanish),
             SpellLanguage::Spanish);
    QCOMPARE(checker.detectLanguage(u"", SpellLanguage::Spanish), SpellLanguage::Spanish);
}

namespace {
// kBritish has grey, armour, harbour and colour but also one gray, so the British rows expect
// British English to win despite one American form. kAmerican uses only American spellings.
const QString kBritish = QStringLiteral("The knight in grey armour opens the door of the harbour "
                                        "tower. The colour of the sea is dark, the sky is gray.");
const QString kAmerican = QStringLiteral("The knight in gray armor opens the door of the harbor "
                                         "tower. The color of the sea is dark.");
} // namespace

void TstSpelling::guessesFromLittleWords_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("fallback");
    QTest::addColumn<int>("language");
    const int it = int(SpellLanguage::Italian), en = int(SpellLanguage::English),
              es = int(SpellLanguage::Spanish), gb = int(SpellLanguage::BritishEnglish);
    QTest::newRow("Italian") << "Il cavaliere apre la porta della torre e sale le scale. Se vuoi "
                                "combattere vai al <12>."
                             << en << it;
    QTest::newRow("Spanish") << "El caballero abre la puerta de la torre y sube la escalera. Si "
                                "quieres luchar, ve al <12>."
                             << it << es;
    QTest::newRow("Spanish, accents") << "¿Qué harás? Está oscuro y también hace frío." << it << es;
    QTest::newRow("American") << kAmerican << it << en;
    QTest::newRow("British spellings lead") << kBritish << it << gb;
    // Mixed text still resolves: this row expects English, not the Italian fallback.
    QTest::newRow("one little word decides") << "open the door <2>, la spada" << it << en;
    // One English and one Spanish little word tie, and the tie returns the fallback, Italian,
    // which is neither of them.
    QTest::newRow("a tie tells nothing") << "the castle, el castillo" << it << it;
    QTest::newRow("no little word") << "xqz wrrk plonf <3> 42" << es << es;
    QTest::newRow("empty") << "" << en << en;
}

// BookLanguage::guess is called without any SpellChecker, so these rows never skip for a missing
// dictionary.
void TstSpelling::guessesFromLittleWords()
{
    QFETCH(QString, text);
    QFETCH(int, fallback);
    QFETCH(int, language);
    QCOMPARE(int(BookLanguage::guess(text, SpellLanguage(fallback))), language);
}

void TstSpelling::bookLanguageTakesTheAuthorsWordFirst_data()
{
    QTest::addColumn<QString>("profile");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("language");
    QTest::newRow("none: the text's") << "" << kBritish << int(SpellLanguage::BritishEnglish);
    // A named profile outranks the text: both en_GB and the tag form en-GB give British English,
    // even for American text.
    QTest::newRow("British named") << "en_GB" << kAmerican << int(SpellLanguage::BritishEnglish);
    QTest::newRow("British as a tag") << "en-GB" << kAmerican << int(SpellLanguage::BritishEnglish);
    // Plain en gives English even when the text reads British, so the text does not refine a named
    // language.
    QTest::newRow("English named, British text") << "en" << kBritish << int(SpellLanguage::English);
    // es_MX gives Spanish whatever the text says.
    QTest::newRow("Spanish with a region") << "es_MX" << kBritish << int(SpellLanguage::Spanish);
    // fr names no language with a dictionary here, so the text decides: English for kAmerican.
    QTest::newRow("a language without a dictionary: the text's")
        << "fr" << kAmerican << int(SpellLanguage::English);
}

void TstSpelling::bookLanguageTakesTheAuthorsWordFirst()
{
    QFETCH(QString, profile);
    QFETCH(QString, text);
    QFETCH(int, language);
    Book book;
    BookBuilder::addParagraph(book, 1, text);
    // of takes the profile, the book's paragraphs and a fallback. Italian is never the expected
    // answer, so falling back would fail.
    QCOMPARE(int(BookLanguage::of(profile, book.listaParagrafi, SpellLanguage::Italian)), language);
    // What the profile keeps reads back as the same language.
    SpellLanguage back = SpellLanguage::Italian;
    // The chosen language's code must read back through fromCode to the same value, so storing it
    // in the profile loses nothing.
    QVERIFY(SpellDictionaries::fromCode(SpellDictionaries::code(SpellLanguage(language)), &back));
    QCOMPARE(int(back), language);
}

void TstSpelling::britishBookIsCheckedTheBritishWay()
{
    // locate can return another dictionary of the language in place of the preferred one, as with
    // es_MX above, so the test skips unless the file found is en_GB itself.
    if (QFileInfo(SpellDictionaries::locate(SpellLanguage::BritishEnglish, kSystem)).baseName() !=
        QStringLiteral("en_GB"))
        QSKIP("the British dictionary (hunspell-en-gb) is not installed");
    SpellChecker checker(kSystem, personalPath(QStringLiteral("british")));
    // The language is taken from guessing kBritish, so the guess and the checker are tested
    // together.
    QVERIFY(checker.setLanguage(BookLanguage::guess(kBritish, SpellLanguage::Italian)));
    QCOMPARE(checker.language(), SpellLanguage::BritishEnglish);
    QCOMPARE(checker.unknownWords(u"grey harbour colour armour", LinkSymbols()), QStringList());
    // Under plain English the British forms are flagged, in the order they appear.
    QVERIFY(checker.setLanguage(SpellLanguage::English));
    QCOMPARE(checker.unknownWords(u"grey harbour colour", LinkSymbols()),
             (QStringList{"grey", "harbour", "colour"}));
}

RAMIFEX_TEST_MAIN(TstSpelling)
#include "tst_spelling.moc"
