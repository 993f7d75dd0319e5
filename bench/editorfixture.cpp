/*
 * Sets up and measures the editor benchmarks: EditorFixture gives a benchmark its own temporary
 * home, a config and a generated book opened in a shown main window; longParagraph and typeText
 * supply the input to edit; StallProbe and longestStall time how long the event loop is held up.
 * runEditorBenchmarks serves as main and has to install the offscreen platform, the silent dialogs
 * and the isolated home before any fixture builds a window.
 */
#include "editorfixture.h"

#include "bookgenerator.h"
#include "core/settings/log.h"
#include "ui/common/userdialogs.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFile>
#include <QKeyEvent>

#include <benchmark/benchmark.h>

#include <random>

EditorFixture::EditorFixture(int paragraphs)
{
    // The environment is set before TmainForm is constructed, so anything it reads while being
    // built already sees this fixture's home.
    qputenv("RAMIFEX_HOME", home.path().toLocal8Bit());
    qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/data")).toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/config")).toLocal8Bit());
    QFile config(home.path() + QStringLiteral("/config.ini"));
    config.open(QIODevice::WriteOnly);
    config.write("[General]\r\nUSE_SPLASH=0\r\nDEBUGLEVEL=0\r\n");
    config.close();
    book = home.path() + QStringLiteral("/book.rfx");
    QFile f(book);
    f.open(QIODevice::WriteOnly);
    f.write(BookGenerator::generateFile(paragraphs));
    f.close();
    form = std::make_unique<TmainForm>(QStringList{book});
    form->show();
    // One pass of the event loop lets the show take effect before a benchmark starts.
    QApplication::processEvents();
}

QString longParagraph(bool oneLine)
{
    static const char *const words[] = {"the",  "lantern", "storm", "keeper", "door",
                                        "cold", "you",     "hear",  "waves",  "beyond",
                                        "rock", "slowly",  "light", "shadow", "rope",
                                        "tide", "whisper", "sword", "bridge", "treasure"};
    static const char *const typos[] = {"recieve", "teh", "lanturn", "shaddow", "corridoor"};
    // A fixed seed makes every call build the same text, so runs stay comparable.
    std::mt19937 rng(4000);
    std::uniform_int_distribution<int> word(0, int(std::size(words)) - 1);
    std::uniform_int_distribution<int> typo(0, int(std::size(typos)) - 1);
    std::uniform_int_distribution<int> chance(0, 49);
    constexpr int kLines = 4000;
    QString text;
    text.reserve(kLines * 520);
    for (int line = 0; line < kLines; ++line) {
        if (line)
            text += QLatin1String(oneLine ? " " : "\n");
        const qsizetype start = text.size();
        // Each line grows word by word to at least 500 characters; a word is a typo one time in
        // 50, and a full stop follows whenever the text's length is a multiple of 7.
        while (text.size() - start < 500) {
            text += QLatin1String(chance(rng) == 0 ? typos[typo(rng)] : words[word(rng)]);
            text += QLatin1Char(text.size() % 7 == 0 ? '.' : ' ');
        }
        if (line == 0 || line == kLines / 2 || line == kLines - 1)
            text += QStringLiteral(" Go to <%1>.").arg(line / 10 + 2);
    }
    return text;
}

void typeText(QWidget *target, const QString &text)
{
    // With key code 0 and the character as text, the target gets only the typed text: one press,
    // then one release, per character.
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(target, &release);
    }
}

StallProbe::StallProbe()
{
    // The 1 ms precise timer does the ticking, so any gap longer than that between ticks is time
    // the loop spent elsewhere.
    m_timer.setInterval(1);
    m_timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&m_timer, &QTimer::timeout, [this] { tick(); });
}

void StallProbe::start()
{
    m_longest = 0;
    m_clock.start();
    m_last = m_clock.nsecsElapsed();
    m_timer.start();
}

void StallProbe::tick()
{
    const qint64 now = m_clock.nsecsElapsed();
    m_longest = qMax(m_longest, now - m_last);
    m_last = now;
}

double StallProbe::stop()
{
    // A last tick counts the gap since the final timeout, which may be the longest one.
    tick();
    m_timer.stop();
    return double(m_longest) / 1e6;
}

double longestStall(const std::function<void()> &command, const std::function<bool()> &done,
                    int limitMs)
{
    StallProbe probe;
    QElapsedTimer clock;
    clock.start();
    probe.start();
    bool ran = false;
    // Queued with zero delay, the command runs inside the event loop after the probe has started,
    // as a click's handler would.
    QTimer::singleShot(0, [&ran, &command] {
        command();
        ran = true;
    });
    // done is consulted only once the command has run; each pass waits up to 5 ms for events.
    while (!(ran && done()) && clock.elapsed() < limitMs)
        QApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
    // What the command left queued (a repaint, a deferred refresh) counts too.
    const QDeadlineTimer settle(20);
    while (!settle.hasExpired())
        QApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
    const double longest = probe.stop();
    // The limit is checked against the total elapsed time, settling included, so a command that
    // ends just before the limit can still give -1.
    return clock.elapsed() < limitMs ? longest : -1;
}

// Each variable becomes a folder named after it under root, for example root/HOME.
void isolateHome(const QString &root)
{
    // Benchmarks, like tests, leave the user's own home alone (font caches included).
    for (const char *variable : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME",
                                 "XDG_CACHE_HOME", "RAMIFEX_HOME"})
        qputenv(variable, (root + QLatin1Char('/') + QLatin1String(variable)).toLocal8Bit());
}

namespace {

/** No box may wait for a click in a benchmark: each is answered at once, the safe way. */
class SilentDialogs : public UserDialogs
{
public:
    void message(Icon, const QString &) override {}
    // Confirmations answer yes, default-no questions answer no, a save prompt is cancelled and the
    // file choosers give an empty path.
    bool confirm(Icon, const QString &) override { return true; }
    bool confirmDefaultNo(Icon, const QString &) override { return false; }
    SaveChoice askSaveChanges(const QString &) override { return SaveChoice::Cancel; }
    QString openFile(const QString &, const QString &) override { return QString(); }
    QString saveFile(const QString &, const QString &, const QString &) override
    {
        return QString();
    }
    int firstRunLanguage() override { return 0; }
    QColor chooseColor(const QColor &) override { return QColor(); }
};

} // namespace

int runEditorBenchmarks(int argc, char **argv)
{
    // Installed before the application exists, and declared before it, so it outlives the
    // QApplication.
    SilentDialogs dialogs;
    UserDialogs::setInstance(&dialogs);
    QTemporaryDir home;
    isolateHome(home.path());
    // Set before QApplication is constructed, which is when the platform plugin is chosen.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("RAMIFEX_NO_SPLASH", "1");
    QApplication app(argc, argv);
    DiagnosticLog::setLevel(0);
    // The benchmark library parses what QApplication left in argv, and any argument it does not
    // recognise ends the program with 1.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    UserDialogs::setInstance(nullptr);
    return 0;
}
