/*
 * Turns the game check's report and the book's vocabulary of names into book-check findings with
 * translated messages, and copies the search's figures into GameStatistics. addGameFindings first
 * adds the name findings, which need no search, then runs game::checkGame and appends, in this
 * order, paragraphs no state reaches, conditions never true, conditions always true, endings that
 * need some state, the winning path, score bounds and the approximation notice. Positions in the
 * report are indexes into the paragraph list, and each is turned into a paragraph number through
 * lista before it goes into a finding.
 */
#include "core/check/gamefindings.h"

#include "core/i18n/trmsg.h"
#include "core/model/listaparagrafi.h"

#include <algorithm>

namespace {

/** The messages, translated once per check. */
struct Texts
{
    // Every TrMsg call here runs when a Texts is built, so building one per check translates each
    // message once.
    QString unreachable = TrMsg(
        QStringLiteral("Nessuno stato di gioco arriva qui; i link che portano qui chiedono:"));
    QString unreachableBehind =
        TrMsg(QStringLiteral("Nessuno stato di gioco arriva qui: ci portano solo paragrafi che "
                             "nessuno stato raggiunge"));
    QString from = TrMsg(QStringLiteral("dal"));
    QString neverTrue = TrMsg(QStringLiteral("Condizione mai vera sul link al"));
    QString alwaysTrue = TrMsg(QStringLiteral("Condizione sempre vera sul link al"));
    QString testedNeverGiven = TrMsg(QStringLiteral("Controllato ma mai dato:"));
    QString givenNeverUsed = TrMsg(QStringLiteral("Dato ma mai controllato:"));
    QString nearDuplicate = TrMsg(QStringLiteral("Nomi quasi uguali:"));
    QString ending = TrMsg(QStringLiteral("Finale raggiungibile solo in alcuni stati:"));
    QString winning = TrMsg(QStringLiteral("Percorso vincente più breve:"));
    QString someWinning =
        TrMsg(QStringLiteral("Un percorso vincente (non per forza il più breve):"));
    QString bound = TrMsg(QStringLiteral(
        "Punteggio contato solo entro questi limiti, perché cambia lungo un giro di link:"));
    QString approximate = TrMsg(QStringLiteral(
        "Limite di stati raggiunto, il controllo del gioco è approssimato; stati esplorati:"));
};

// Only kind, severity, paragraph and message are set; every other field keeps its CheckFinding
// default, so hasParagraph stays true and hasTarget false until the caller changes them.
CheckFinding finding(CheckKind kind, CheckSeverity severity, qint32 paragraph,
                     const QString &message)
{
    CheckFinding f;
    f.kind = kind;
    f.severity = severity;
    f.paragraph = paragraph;
    f.message = message;
    return f;
}

// Joins the text of each mark with single spaces; an empty list gives an empty string.
QString marksText(const QList<game::Mark> &marks)
{
    QStringList out;
    for (const game::Mark &m : marks)
        out << game::markText(m);
    return out.join(QLatin1Char(' '));
}

/** The first paragraph, in book order, where the name is used. */
qint32 firstUse(const game::GameName &name)
{
    // Compares only the first entry of each of the three lists and keeps the smallest: gainedIn
    // {12, 40}, lostIn {} and testedIn {7} give 7. With all three lists empty it returns 0.
    qint32 first = 0;
    bool any = false;
    for (const QList<qint32> *uses : {&name.gainedIn, &name.lostIn, &name.testedIn})
        if (!uses->isEmpty() && (!any || uses->constFirst() < first)) {
            first = uses->constFirst();
            any = true;
        }
    return first;
}

void nameFindings(const game::Vocabulary &vocabulary, const Texts &texts,
                  std::vector<CheckFinding> &findings)
{
    // A name that is both given and tested, or neither, yields no finding; only the two one-sided
    // cases below do.
    for (const game::GameName &name : vocabulary.names) {
        const bool score = name.kind == game::NameKind::Score;
        // A score lowered has a value too; an item lost was never given.
        const bool given = !name.gainedIn.isEmpty() || (score && !name.lostIn.isEmpty());
        // The warning sits at the first paragraph that tests the name. A score that is only
        // lowered and then tested counts as given, so it raises no warning; an item that is only
        // lost and then tested does.
        if (!name.testedIn.isEmpty() && !given) {
            CheckFinding f = finding(CheckKind::TestedNeverGiven, CheckSeverity::Warning,
                                     name.testedIn.constFirst(),
                                     texts.testedNeverGiven + QLatin1Char(' ') + name.name);
            f.name = name.name;
            findings.push_back(f);
        } else if (given && name.testedIn.isEmpty()) {
            // When gainedIn is empty, `given` can only have held through a lowered score, so
            // lostIn has at least one entry here.
            const qint32 where =
                name.gainedIn.isEmpty() ? name.lostIn.constFirst() : name.gainedIn.constFirst();
            CheckFinding f = finding(CheckKind::GivenNeverUsed, CheckSeverity::Info, where,
                                     texts.givenNeverUsed + QLatin1Char(' ') + name.name);
            f.name = name.name;
            findings.push_back(f);
        }
    }
    // A pair holds two indexes into vocabulary.names. The finding sits at the second name's first
    // use, names it in f.name, and shows both names as "a / b".
    for (const game::NearDuplicate &pair : game::nearDuplicates(vocabulary)) {
        const game::GameName &a = vocabulary.names.at(pair.first);
        const game::GameName &b = vocabulary.names.at(pair.second);
        CheckFinding f = finding(CheckKind::NearDuplicateName, CheckSeverity::Warning, firstUse(b),
                                 texts.nearDuplicate + QLatin1Char(' ') + a.name +
                                     QStringLiteral(" / ") + b.name);
        f.name = b.name;
        findings.push_back(f);
    }
}

// link.position is the list index of the paragraph that holds the link. The message reads "text
// target: marks", and f.name is the first name the condition tests, when it tests any.
CheckFinding linkFinding(CheckKind kind, CheckSeverity severity, const QString &text,
                         const ListaParagrafi &lista, const game::GuardedLink &link)
{
    CheckFinding f = finding(kind, severity, lista.at(link.position)->numero,
                             text + QLatin1Char(' ') + QString::number(link.target) +
                                 QStringLiteral(": ") + marksText(link.condition));
    f.target = link.target;
    f.hasTarget = true;
    f.link = link.link;
    if (!link.condition.isEmpty())
        f.name = link.condition.constFirst().name;
    return f;
}

} // namespace

void addGameFindings(const ListaParagrafi &lista, const LinkSymbols &symbols,
                     const game::BookMarks &marks, const game::GameCheckOptions &options,
                     std::vector<CheckFinding> &findings, GameStatistics &statistics)
{
    const Texts texts;
    // The name findings go in first, ahead of everything the state search reports.
    nameFindings(marks.vocabulary, texts, findings);
    const game::GameReport report = game::checkGame(lista, symbols, marks, options);
    statistics.searched = report.searched;
    statistics.states = report.states;
    statistics.allStates = report.allStates;
    statistics.approximate = report.approximate;
    // The names are copied from the vocabulary whatever the search did.
    statistics.names = marks.vocabulary.names;

    for (const game::StateUnreachable &u : report.unreachable) {
        QString message;
        // With no closed link, the paragraph is reached only from paragraphs that no state
        // reaches. Otherwise each closed link becomes "from N marks", with N the number of the
        // linking paragraph, and the entries are joined with "; ".
        if (u.closedLinks.isEmpty()) {
            message = texts.unreachableBehind;
        } else {
            QStringList closed;
            for (const game::GuardedLink &link : u.closedLinks)
                closed << texts.from + QLatin1Char(' ') +
                              QString::number(lista.at(link.position)->numero) + QLatin1Char(' ') +
                              marksText(link.condition);
            message = texts.unreachable + QLatin1Char(' ') + closed.join(QStringLiteral("; "));
        }
        CheckFinding f = finding(CheckKind::StateUnreachable, CheckSeverity::Warning,
                                 lista.at(u.position)->numero, message);
        // The finding names the first name tested by the first closed link, so it can be matched
        // with the name findings.
        if (!u.closedLinks.isEmpty() && !u.closedLinks.constFirst().condition.isEmpty())
            f.name = u.closedLinks.constFirst().condition.constFirst().name;
        findings.push_back(f);
    }
    for (const game::GuardedLink &link : report.neverTrue)
        findings.push_back(linkFinding(CheckKind::ConditionNeverTrue, CheckSeverity::Warning,
                                       texts.neverTrue, lista, link));
    for (const game::GuardedLink &link : report.alwaysTrue)
        findings.push_back(linkFinding(CheckKind::ConditionAlwaysTrue, CheckSeverity::Info,
                                       texts.alwaysTrue, lista, link));
    for (const game::EndingNeeds &ending : report.endings)
        findings.push_back(finding(CheckKind::EndingInSomeStates, CheckSeverity::Info,
                                   lista.at(ending.position)->numero,
                                   texts.ending + QLatin1Char(' ') + marksText(ending.needs)));
    // Each step shows its paragraph number, followed by the marks of its effects when it has any.
    // Path numbers 1, 14 and 30 give a path of {1, 14, 30}, and the finding sits on 30, the last
    // paragraph of the path.
    if (!report.winningPath.isEmpty()) {
        QStringList steps;
        QList<qint32> path;
        for (const game::PathStep &step : report.winningPath) {
            QString s = QString::number(step.numero);
            if (!step.effects.isEmpty())
                s += QLatin1Char(' ') + marksText(step.effects);
            steps << s;
            path << step.numero;
        }
        CheckFinding f =
            finding(CheckKind::WinningPath, CheckSeverity::Info, path.constLast(),
                    texts.winning + QLatin1Char(' ') + steps.join(QStringLiteral(", ")));
        f.path = path;
        findings.push_back(f);
    }
    for (const game::ScoreBound &bound : report.bounds) {
        // A bound is about the whole book, so hasParagraph is cleared and paragraph stays 0. The
        // message ends with the name and then "low..high", where low -2 and high 10 show as
        // "-2..10".
        CheckFinding f = finding(CheckKind::ScoreBound, CheckSeverity::Info, 0,
                                 texts.bound + QLatin1Char(' ') + bound.name + QLatin1Char(' ') +
                                     QString::number(bound.low) + QStringLiteral("..") +
                                     QString::number(bound.high));
        f.hasParagraph = false;
        f.name = bound.name;
        findings.push_back(f);
    }
    if (report.approximate) {
        // The count shown is allStates, the states of every search of the check together, not only
        // those of the search over the whole book.
        CheckFinding f =
            finding(CheckKind::GameApproximate, CheckSeverity::Warning, 0,
                    texts.approximate + QLatin1Char(' ') + QString::number(report.allStates));
        f.hasParagraph = false;
        findings.push_back(f);
    }
}

// Kinds that are not the game's fall to the default and get an empty string, which tells the
// caller to name them itself.
QString gameCheckKindName(CheckKind kind)
{
    switch (kind) {
    case CheckKind::MarkError:
        return QStringLiteral("mark-error");
    case CheckKind::StateUnreachable:
        return QStringLiteral("unreachable-with-state");
    case CheckKind::ConditionNeverTrue:
        return QStringLiteral("condition-never-true");
    case CheckKind::ConditionAlwaysTrue:
        return QStringLiteral("condition-always-true");
    case CheckKind::TestedNeverGiven:
        return QStringLiteral("tested-never-given");
    case CheckKind::GivenNeverUsed:
        return QStringLiteral("given-never-used");
    case CheckKind::NearDuplicateName:
        return QStringLiteral("near-duplicate-names");
    case CheckKind::EndingInSomeStates:
        return QStringLiteral("ending-in-some-states");
    case CheckKind::WinningPath:
        return QStringLiteral("winning-path");
    case CheckKind::ScoreBound:
        return QStringLiteral("score-bound");
    case CheckKind::GameApproximate:
        return QStringLiteral("game-approximate");
    default:
        return QString();
    }
}
