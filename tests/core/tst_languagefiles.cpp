// The language files that ship with the program: each reads without error, translates every
// message of the catalogue, and its window lines are well formed.

#include "testenv.h"

#include "core/i18n/catalogue.h"
#include "core/i18n/translator.h"
#include "core/text/linereader.h"

#include <QtTest>

class TstLanguageFiles : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void everyFileIsComplete_data();
    void everyFileIsComplete();
    void noTextReadsAsUntranslated_data();
    void noTextReadsAsUntranslated();
};

void TstLanguageFiles::everyFileIsComplete_data()
{
    QTest::addColumn<QString>("code");
    QTest::newRow("ita") << "ita";
    QTest::newRow("eng") << "eng";
    QTest::newRow("esp") << "esp";
}

void TstLanguageFiles::everyFileIsComplete()
{
    QFETCH(QString, code);
    const QString path = QStringLiteral(RAMIFEX_LANGUAGES "/") + code + ".lng";
    QVERIFY(QFile::exists(path));
    Translator &tr = Translator::instance();
    tr.clearMessages();
    const QStringList windows{"mainForm",    "configform", "formEsporta", "importform",
                              "formshuffle", "DialogFont", "aboutForm",   "gridForm",
                              "checkForm",   "formreplace"};
    QStringList badLines;
    for (const QString &window : windows) {
        const QString error = tr.LoadFile(path, window, [&](const TTokens &t, QString &) {
            if (t.size() < 3 || t.first().Data != "mainForm" || t.at(t.size() - 2).Data.isEmpty())
                badLines << t.first().Data;
            return true;
        });
        QVERIFY2(error.isEmpty(), qPrintable(error));
    }
    QVERIFY2(badLines.isEmpty(), qPrintable(badLines.join(", ")));
    for (int slot = 1; slot <= MsgCount(); ++slot)
        QVERIFY2(!tr.messages().at(slot - 1).isEmpty(), qPrintable(QString::number(slot)));
    if (code == "ita")
        QCOMPARE(tr.messages(), ItaMsgs());

    // every line ends with CR LF
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    QCOMPARE(bytes.count('\n'), bytes.count("\r\n"));
}

namespace {
/** Every message and window line of a language file: what stands before "=", and after it. */
QHash<QString, QString> textsOf(const QString &code)
{
    QFile file(QStringLiteral(RAMIFEX_LANGUAGES "/") + code + ".lng");
    if (!file.open(QIODevice::ReadOnly))
        return {};
    LineReader reader(file.readAll());
    QHash<QString, QString> texts;
    QString line;
    while (reader.readLine(line)) {
        const LineKind kind = Translator::GetTokenKind(line);
        if (kind == LineKind::tkMessage || kind == LineKind::tkTranslation)
            texts.insert(line.section('=', 0, 0), line.section('=', 1));
    }
    return texts;
}
} // namespace

void TstLanguageFiles::noTextReadsAsUntranslated_data()
{
    QTest::addColumn<QString>("code");
    QTest::newRow("ita") << "ita";
    QTest::newRow("esp") << "esp";
}

void TstLanguageFiles::noTextReadsAsUntranslated()
{
    // A text of two words or more that reads as in the English file was left in English; single
    // words ("OK", "Log", "Font") are often the same. Shown as they are: the first-run and
    // Windows texts, and the program's name.
    const QStringList shared{"\"Error loading image files!\"", "Windows Interface Mode",
                             "&About Ramifex"};
    QFETCH(QString, code);
    const QHash<QString, QString> english = textsOf("eng");
    const QHash<QString, QString> texts = textsOf(code);
    QVERIFY(!texts.isEmpty());
    QStringList untranslated;
    for (auto it = texts.cbegin(); it != texts.cend(); ++it) {
        const QStringList words = it.value().split(' ', Qt::SkipEmptyParts);
        const auto wordy = [](const QString &w) {
            return std::any_of(w.cbegin(), w.cend(), [](QChar c) { return c.isLetter(); });
        };
        if (english.value(it.key()) == it.value() && !shared.contains(it.value()) &&
            std::count_if(words.cbegin(), words.cend(), wordy) >= 2)
            untranslated << it.key() + '=' + it.value();
    }
    QVERIFY2(untranslated.isEmpty(), qPrintable(untranslated.join('\n')));
}

RAMIFEX_TEST_MAIN(TstLanguageFiles)
#include "tst_languagefiles.moc"
