/*
 * Builds the playable web book as one self-contained HTML page. bytes() orders the paragraphs by
 * number, asks PageGame for the book's game names and each paragraph's marks as JSON, then writes
 * the head with its styles, a body whose attributes carry the storage key, start number and names,
 * one section per paragraph, and the script. The script shows one section at a time and keeps the
 * reader's path in history and local storage. For a book with a game, gameScript() splices
 * kGameSetup into kScript so each paragraph shown redraws the sheet from the path and locks
 * choices whose conditions fail.
 */
#include "core/export/playexporter.h"

#include "core/export/publishcommon.h"
#include "core/game/vocabulary.h"
#include "core/i18n/trmsg.h"
#include "core/model/listaparagrafi.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

namespace {

// The base styles. Until the script adds the "js" class to the root element, every section shows
// and the controls do not, so a page without scripts reads as the whole book; once the class is
// set, only the section marked "current" is displayed.
const QString kStyle = QStringLiteral(R"CSS(
:root { color-scheme: light dark; }
body { font-family: Georgia, "Times New Roman", serif; line-height: 1.5; max-width: 40em;
  margin: 0 auto; padding: 1em 1.2em 3em; }
header h1 { font-size: 1.6em; margin: 0.3em 0 0; }
header p { margin: 0 0 1em; font-style: italic; }
.paragraph { margin: 1.5em 0; }
.paragraph h2 { font-size: 1.3em; margin: 0 0 0.4em; }
.paragraph h2:focus { outline: none; }
.paragraph .title { font-style: italic; }
.center { text-align: center; } .right { text-align: right; } .justify { text-align: justify; }
a.choice { display: inline-block; min-width: 2.2em; padding: 0.1em 0.6em; margin: 0.1em 0;
  border: 1px solid currentColor; border-radius: 1em; text-align: center; text-decoration: none;
  font-weight: bold; }
a.choice:focus-visible, button:focus-visible { outline: 3px solid #4a90d9; outline-offset: 2px; }
.ending-mark { font-weight: bold; font-size: 1.1em; }
.death .ending-mark { color: #b22222; }
#controls { display: none; }
.js #controls { display: flex; gap: 0.6em; flex-wrap: wrap; margin: 1em 0; }
.js .paragraph { display: none; }
.js .paragraph.current { display: block; }
button { font: inherit; padding: 0.5em 1.1em; border-radius: 0.4em; min-height: 2.75em; }
@media (max-width: 32em) { body { padding: 0.6em 0.8em 2em; font-size: 1.1em; }
  a.choice { min-width: 2.75em; padding: 0.35em 0.8em; } }
)CSS");

// Reads only the page's own elements and attributes: no text of the book passes through it.
const QString kScript = QStringLiteral(R"JS(
(function () {
  var d = document, body = d.body, key = body.getAttribute('data-key');
  var start = body.getAttribute('data-start'), path = [start];
  function sec(n) { return d.getElementById('p' + n); }
  function valid(v) {
    if (!Array.isArray(v) || v.length === 0) return false;
    for (var i = 0; i < v.length; i++) if (typeof v[i] !== 'string' || !sec(v[i])) return false;
    return true;
  }
  function load() {
    try { var v = JSON.parse(localStorage.getItem(key)); if (valid(v)) return v; } catch (e) {}
    return null;
  }
  function save() { try { localStorage.setItem(key, JSON.stringify(path)); } catch (e) {} }
  function show(focus) {
    var old = d.querySelector('.paragraph.current');
    if (old) old.classList.remove('current');
    var s = sec(path[path.length - 1]);
    s.classList.add('current');
    d.getElementById('back').disabled = path.length < 2;
    window.scrollTo(0, 0);
    if (focus) { var h = s.querySelector('h2'); if (h) h.focus(); }
  }
  if (!sec(start)) return; // a book without paragraphs: nothing to play
  function move(p) { path = p; save(); history.pushState({ path: path.slice() }, ''); show(true); }
  d.documentElement.classList.add('js');
  // The tab's own entry first: a reload can come before the storage has written the place.
  var st = history.state;
  path = st && valid(st.path) ? st.path.slice() : load() || [start];
  save();
  history.replaceState({ path: path.slice() }, '');
  show(false);
  d.getElementById('book').addEventListener('click', function (e) {
    var a = e.target.closest('a[data-to]');
    if (!a || !sec(a.getAttribute('data-to'))) return;
    e.preventDefault();
    move(path.concat([a.getAttribute('data-to')]));
  });
  d.getElementById('back').addEventListener('click', function () {
    if (path.length > 1) move(path.slice(0, -1));
  });
  d.getElementById('restart').addEventListener('click', function () { move([start]); });
  window.addEventListener('popstate', function (e) {
    if (e.state && valid(e.state.path)) { path = e.state.path.slice(); save(); show(true); }
  });
  d.addEventListener('keydown', function (e) {
    if (e.altKey || e.ctrlKey || e.metaKey) return;
    var t = e.target.tagName;
    if (t === 'INPUT' || t === 'TEXTAREA') return;
    if (e.key >= '1' && e.key <= '9') {
      var links = sec(path[path.length - 1]).querySelectorAll('a[data-to]');
      var a = links[e.key.charCodeAt(0) - 49];
      if (a) { e.preventDefault(); a.click(); }
    } else if (e.key === 'Backspace' && path.length > 1) {
      e.preventDefault(); move(path.slice(0, -1));
    }
  });
})();
)JS");

/** The adventure sheet beside the text, for a book that plays a game. */
const QString kGameStyle = QStringLiteral(R"CSS(
body.game { max-width: 60em; display: grid; grid-template-columns: minmax(0, 1fr);
  column-gap: 2em; }
body.game > header, body.game > nav { grid-column: 1 / -1; }
#sheet { display: none; }
.js #sheet { display: block; grid-row: 3; border: 1px solid currentColor; border-radius: 0.4em;
  padding: 0.2em 1em 0.6em; align-self: start; }
.js body.game > main { grid-row: 4; }
#sheet h2 { font-size: 1.1em; margin: 0.5em 0; }
#sheet h3 { font-size: 1em; margin: 0.6em 0 0.2em; }
#sheet ul { list-style: none; margin: 0; padding: 0; }
#sheet li.none { opacity: 0.6; }
a.choice.locked { opacity: 0.45; border-style: dashed; cursor: not-allowed; }
body[data-locked="hide"] a.choice.locked { display: none; }
@media (min-width: 52em) { body.game { grid-template-columns: minmax(0, 1fr) 15em; }
  .js #sheet { grid-column: 2; grid-row: 3; position: sticky; top: 1em; }
  .js body.game > main { grid-column: 1; grid-row: 3; } }
)CSS");

// The game's part of the script, put into the page's own at the places gameScript() names. It
// reads the page's attributes as data and writes the sheet as text: no text of the book is run.
const QString kGameSetup = QStringLiteral(R"JS(
  var names = [], marks = {};
  try { names = JSON.parse(body.getAttribute('data-names')); } catch (e) {}
  if (!Array.isArray(names)) names = [];
  function marksOf(n) {
    if (!(n in marks)) {
      var m = null;
      try { m = JSON.parse(sec(n).getAttribute('data-marks')); } catch (e) {}
      marks[n] = m && Array.isArray(m.e) && Array.isArray(m.g) ? m : { e: [], g: [] };
    }
    return marks[n];
  }
  // The sheet a path gives: each paragraph's marks, in reading order, on entering it.
  function sheetOf(p) {
    var v = names.map(function () { return 0; });
    p.forEach(function (n) {
      marksOf(n).e.forEach(function (e) {
        var i = e[0];
        if (!names[i]) return;
        var score = names[i].k === 's';
        if (e[1] === '+') v[i] = score ? v[i] + 1 : 1;
        else if (e[1] === '-') v[i] = score ? v[i] - 1 : 0;
        else if (e[1] === 'a') v[i] += e[2];
        else if (e[1] === '=') v[i] = e[2];
      });
    });
    return v;
  }
  function holds(c, v) {
    var x = v[c.n] || 0, range = 'lo' in c || 'hi' in c;
    var ok = range ? (!('lo' in c) || x >= c.lo) && (!('hi' in c) || x <= c.hi) : x > 0;
    return c.not ? !ok : ok;
  }
  function fill(id, entries) {
    var list = d.getElementById(id);
    if (!list) return;
    while (list.firstChild) list.removeChild(list.firstChild);
    if (entries.length === 0) entries = ['—'];
    entries.forEach(function (t) {
      var li = d.createElement('li');
      li.textContent = t;
      if (t === '—') li.className = 'none';
      list.appendChild(li);
    });
  }
  function play(s) {
    var v = sheetOf(path), held = { i: [], c: [] }, scores = [];
    names.forEach(function (n, i) {
      if (n.k === 's') scores.push(n.n + ': ' + v[i]);
      else if (v[i] > 0 && held[n.k]) held[n.k].push(n.n);
    });
    fill('sheet-items', held.i);
    fill('sheet-codewords', held.c);
    fill('sheet-scores', scores);
    var links = s.querySelectorAll('a[data-to]'), locked = [];
    marksOf(s.id.slice(1)).g.forEach(function (g) {
      if (!g[1].every(function (c) { return holds(c, v); })) locked[g[0]] = true;
    });
    for (var i = 0; i < links.length; i++) {
      var a = links[i];
      if (locked[i]) {
        a.classList.add('locked'); a.setAttribute('aria-disabled', 'true'); a.tabIndex = -1;
      } else {
        a.classList.remove('locked'); a.removeAttribute('aria-disabled'); a.removeAttribute('tabindex');
      }
    }
  }
)JS");

/** Puts `with` in place of the one `anchor` of the page's script. */
void replaceOnce(QString &script, const QString &anchor, const QString &with)
{
    // Only the first occurrence is replaced.
    const qsizetype at = script.indexOf(anchor);
    // The script is this file's own: an anchor missing or given twice is a fault here.
    Q_ASSERT(at >= 0 && script.indexOf(anchor, at + 1) < 0);
    // In a release build a missing anchor leaves the script as it was.
    if (at >= 0)
        script.replace(at, anchor.size(), with);
}

/** The page's script for a book that plays a game: the game's part, the sheet drawn and the
 * choices locked on every paragraph shown, a locked choice neither followed nor numbered. */
QString gameScript()
{
    // Each anchor below is copied character for character from kScript, leading spaces and line
    // ends included, so reformatting kScript breaks the match and trips the assertion in
    // replaceOnce.
    QString script = kScript;
    const QString sec = QStringLiteral("  function sec(n) { return d.getElementById('p' + n); }\n");
    // The game's functions go right after sec(), which they call; mid(1) drops the line break that
    // opens the raw literal.
    replaceOnce(script, sec, sec + kGameSetup.mid(1));
    const QString current = QStringLiteral("    s.classList.add('current');\n");
    // play(s) runs on every show(), after the new section is marked current, so the sheet and the
    // locks are recomputed from the path on loading, on following a choice, on Back, on Restart
    // and on history moves.
    replaceOnce(script, current, current + QStringLiteral("    play(s);\n"));
    const QString follow = QStringLiteral("    move(path.concat([a.getAttribute('data-to')]));\n");
    // A click on a locked choice returns before move(), so the path never takes it; the click's
    // default was already prevented, so the browser does not jump to the anchor either.
    replaceOnce(script, follow,
                QStringLiteral("    if (a.classList.contains('locked')) return;\n") + follow);
    // The digit keys count only the unlocked choices, so with choice 1 locked the key 1 follows
    // the next open one. This anchor occurs only in the keyboard handler: play() selects links
    // without the following semicolon and line.
    replaceOnce(script, QStringLiteral(".querySelectorAll('a[data-to]');\n      var a = links"),
                QStringLiteral(".querySelectorAll('a[data-to]:not(.locked)');\n"
                               "      var a = links"));
    return script;
}

/** A mark as the script reads it: the name's place, then what it does or asks. */
QJsonArray effectJson(const game::Mark &mark, int name)
{
    // Turns an effect into [place, op, value] for sheetOf(). Gain and Note give "+", which sets an
    // item or codeword to 1 and adds 1 to a score; Lose gives "-", which sets 0 or subtracts 1;
    // Add gives "a" with the value to add; any other kind gives "=" with the value to set. For
    // example a Gain of the name at place 2 becomes [2,"+"].
    switch (mark.kind) {
    case game::MarkKind::Gain:
    case game::MarkKind::Note:
        return {name, QStringLiteral("+")};
    case game::MarkKind::Lose:
        return {name, QStringLiteral("-")};
    case game::MarkKind::Add:
        return {name, QStringLiteral("a"), mark.value};
    default:
        return {name, QStringLiteral("="), mark.value};
    }
}

// Turns a condition into the object holds() checks: with "lo" or "hi" the value must lie within
// the bounds given, otherwise it must be above 0; "not", set for TestNot, inverts the result. For
// example {"n":1,"lo":3} holds once the name at place 1 reaches 3.
QJsonObject conditionJson(const game::Mark &mark, int name)
{
    QJsonObject c{{QStringLiteral("n"), name}};
    if (mark.kind == game::MarkKind::TestNot)
        c.insert(QStringLiteral("not"), true);
    if (mark.hasLow)
        c.insert(QStringLiteral("lo"), mark.low);
    if (mark.hasHigh)
        c.insert(QStringLiteral("hi"), mark.high);
    return c;
}

/** The game of a book as the page keeps it: its names, and the marks of each paragraph. */
class PageGame
{
public:
    // The vocabulary's names go in first and in its order, so their places in m_names are the
    // indices that effects, conditions and the script's value array use.
    PageGame(const ListaParagrafi &lista, const LinkSymbols &symbols) : m_symbols(symbols)
    {
        const game::BookMarks marks = game::readBookMarks(lista, symbols);
        // A book without a game leaves the list empty, which bytes() reads through isEmpty() as a
        // plain book with no sheet.
        if (!marks.hasGame())
            return;
        for (const game::GameName &name : marks.vocabulary.names)
            add(name.key, name.name, name.kind);
    }

    bool isEmpty() const { return m_names.isEmpty(); }

    /** The names, their spellings and kinds: [{"n": "brass key", "k": "i"}, ...]. */
    QString namesJson() const
    {
        // Compact JSON, which bytes() escapes before putting it into the data-names attribute.
        return QString::fromUtf8(QJsonDocument(m_names).toJson(QJsonDocument::Compact));
    }

    /**
     * The marks of a paragraph as its section keeps them: {"e": effects, "g": [[choice,
     * conditions], ...]}, a choice counted among the section's links as the page shows them;
     * empty for a paragraph without marks.
     */
    QString marksJson(const TParagrafo &p, const std::function<QString(qint32)> &href)
    {
        // A cheap test first: a paragraph whose text cannot hold marks and whose stored formatting
        // has no "@" skips the full formatting pass and gets no data-marks.
        if (!game::mayHaveMarks(p.testo) && !p.stream.contains(QLatin1Char('@')))
            return QString();
        publish::BodyGame body;
        // The same body the page prints, with the game's effects and guards collected; each guard
        // names the line and run of the link it locks.
        const rtf::Document doc = publish::bodyDocument(p, m_symbols, {}, &body);
        QJsonArray effects;
        // nameOf() may add a name here, which is why bytes() builds every section's marks before
        // writing data-names.
        for (const game::Mark &mark : std::as_const(body.effects))
            effects.append(effectJson(mark, nameOf(mark)));
        // The choices as runsHtml makes them: every link item that leads somewhere.
        QHash<std::pair<int, int>, int> choices;
        // Choices are numbered in document order, line by line and run by run, the order
        // querySelectorAll gives the page's anchors and that the script's locked[] indexes. A link
        // to a missing paragraph gets no number because runsHtml writes it as text: links to 12, a
        // missing 99 and 40 become choices 0, none and 1.
        int count = 0;
        for (int line = 0; line < doc.paragraphs.size(); ++line) {
            const QList<rtf::Run> &runs = doc.paragraphs.at(line).runs;
            for (int r = 0; r < runs.size(); ++r) {
                const QString &link = runs.at(r).format.link;
                bool number = false;
                // Only "#p" followed by a number counts; anything else leaves `number` false.
                const qint32 to =
                    link.startsWith(QLatin1String("#p")) ? link.mid(2).toInt(&number) : 0;
                if (number && !href(to).isEmpty())
                    choices.insert({line, r}, count++);
            }
        }
        // Keyed by choice so g lists choices in ascending order; several conditions on one choice
        // must all hold, as play() checks them with every().
        QMap<int, QJsonArray> guards;
        for (const publish::BodyGame::Guard &guard : std::as_const(body.guards)) {
            // A guard whose link has no choice number is dropped.
            const auto choice = choices.constFind({guard.paragraph, guard.run});
            if (choice != choices.cend())
                guards[*choice].append(conditionJson(guard.condition, nameOf(guard.condition)));
        }
        // Nothing to apply or check: no data-marks attribute, which the script's marksOf() reads
        // as no effects and no guards.
        if (effects.isEmpty() && guards.isEmpty())
            return QString();
        // g becomes [[choice, [condition, ...]], ...]; choice 1 needing the name at place 0 gives
        // [[1,[{"n":0}]]].
        QJsonArray g;
        for (auto it = guards.cbegin(); it != guards.cend(); ++it)
            g.append(QJsonArray{it.key(), it.value()});
        const QJsonObject object{{QStringLiteral("e"), effects}, {QStringLiteral("g"), g}};
        return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
    }

private:
    int add(const QString &key, const QString &name, game::NameKind kind)
    {
        // The kind's position picks "i", "c" or "s"; the script lists "i" under items and "c"
        // under codewords, and shows "s" as a score with its number.
        static const QString kinds[] = {QStringLiteral("i"), QStringLiteral("c"),
                                        QStringLiteral("s")};
        // The key maps to the new entry's place; a key added again points at the later entry.
        m_index.insert(key, int(m_names.size()));
        m_names.append(
            QJsonObject{{QStringLiteral("n"), name}, {QStringLiteral("k"), kinds[int(kind)]}});
        return int(m_names.size() - 1);
    }

    /** A name the stored formatting spells and the plain text does not is an item of its own. */
    int nameOf(const game::Mark &mark)
    {
        // A key the vocabulary lacks is added once, as an item under the mark's spelling; later
        // marks with that key reuse its place.
        const auto it = m_index.constFind(mark.key);
        return it != m_index.cend() ? *it : add(mark.key, mark.name, game::NameKind::Item);
    }

    // Kept so marksJson() converts links with the same symbols the page's bodies use.
    LinkSymbols m_symbols;
    QJsonArray m_names;
    // From a name's key to its place in m_names.
    QHash<QString, int> m_index;
};

/** The sheet beside the text: a heading for each kind of name the book uses; the script fills
 * the lists. */
QString sheetHtml(const ListaParagrafi &lista, const LinkSymbols &symbols, const PlayLabels &labels)
{
    // Which kinds get a heading comes from gameprint::sheetOf(); a kind without one also gets no
    // list, and the script's fill() skips a list it cannot find. aria-live="polite" lets assistive
    // software announce the lists as play() refills them.
    const gameprint::Sheet sheet = gameprint::sheetOf(lista, symbols);
    QString html = QStringLiteral("<aside id=\"sheet\" aria-live=\"polite\"><h2>") +
                   publish::escape(labels.sheet) + QStringLiteral("</h2>");
    // The list ids must match the ones play() passes to fill().
    const auto part = [&](bool present, const QString &heading, const char *id) {
        if (present)
            html += QStringLiteral("<h3>") + publish::escape(heading) +
                    QStringLiteral("</h3><ul id=\"") + QLatin1String(id) +
                    QStringLiteral("\"></ul>");
    };
    part(!sheet.items.isEmpty(), labels.items, "sheet-items");
    part(!sheet.codewords.isEmpty(), labels.codewords, "sheet-codewords");
    part(!sheet.scores.isEmpty(), labels.scores, "sheet-scores");
    return html + QStringLiteral("</aside>\n");
}

} // namespace

// Starts from the Italian defaults and passes each one, as the message to look up, to TrMsgIn with
// the tag.
PlayLabels PlayLabels::forLanguage(const QString &languageTag)
{
    PlayLabels l;
    l.back = TrMsgIn(languageTag, l.back);
    l.restart = TrMsgIn(languageTag, l.restart);
    l.death = TrMsgIn(languageTag, l.death);
    l.ending = TrMsgIn(languageTag, l.ending);
    l.sheet = TrMsgIn(languageTag, l.sheet);
    l.items = TrMsgIn(languageTag, l.items);
    l.codewords = TrMsgIn(languageTag, l.codewords);
    l.scores = TrMsgIn(languageTag, l.scores);
    return l;
}

// The script reads this key from data-key, so the saved path is found again only under the same
// identifier; books sharing an identifier share one saved path.
QString PlayExporter::storageKey(const QString &identifierUrn)
{
    return QStringLiteral("ramifex-play:") + identifierUrn;
}

QByteArray PlayExporter::bytes(const ExportBook &book, const PlayOptions &options, QString *error)
{
    *error = publish::languageTagError(options.language);
    if (!error->isEmpty())
        return {};
    const QString lang = options.language.trimmed().isEmpty() ? publish::defaultLanguage()
                                                              : options.language.trimmed();
    // The identifier is used only in the storage key; with none given, the one derived from the
    // path stays the same across exports of that file, and so does the reader's saved place.
    const QString id = publish::identifierUrn(options.identifier, book.filename);
    // Escaped once, then used in both <title> and <h1>.
    const QString title = publish::escape(publish::displayTitle(book));
    const QList<const TParagrafo *> ordered = publish::numberOrder(*book.lista);
    QSet<qint32> numbers;
    for (const TParagrafo *p : ordered)
        numbers.insert(p->numero);
    // A link to a number no paragraph has maps to an empty string: runsHtml then writes it as text
    // and marksJson gives it no choice number, which keeps the two in step.
    const auto href = [&numbers](qint32 n) {
        return numbers.contains(n) ? QStringLiteral("#p") + QString::number(n) : QString();
    };
    // The game first: a spelling only the stored formatting has adds a name to the list.
    PageGame game(*book.lista, book.symbols);
    // Parallel to ordered: entry i holds the marks of section i, empty when it has none; left
    // empty for a book without a game.
    QStringList sectionMarks;
    if (!game.isEmpty()) {
        sectionMarks.reserve(ordered.size());
        for (const TParagrafo *p : ordered)
            sectionMarks << game.marksJson(*p, href);
    }

    QString out;
    // A rough guess of the page size to limit reallocation; the figure has no effect on the
    // output.
    out.reserve(ordered.size() * 1400 + 8000);
    out += QStringLiteral("<!DOCTYPE html>\n<html lang=\"") + lang +
           QStringLiteral("\">\n<head>\n<meta charset=\"utf-8\">\n"
                          "<meta name=\"viewport\" content=\"width=device-width, "
                          "initial-scale=1\">\n<meta name=\"generator\" content=\"Ramifex\">\n"
                          "<title>") +
           title + QStringLiteral("</title>\n<style>") + kStyle +
           (game.isEmpty() ? QString() : kGameStyle) + QStringLiteral("</style>\n</head>\n<body");
    if (!game.isEmpty()) {
        // The names JSON is escaped to fit a double-quoted attribute; the browser undoes the
        // escaping before the script parses it.
        out += QStringLiteral(" class=\"game\" data-names=\"") + publish::escape(game.namesJson()) +
               QLatin1Char('"');
        // With this attribute kGameStyle hides locked choices; without it they stay visible,
        // dimmed and dashed.
        if (options.hideLocked)
            out += QStringLiteral(" data-locked=\"hide\"");
    }
    // data-start is 1 when a paragraph 1 exists, else the lowest number, and 0 for a book with no
    // paragraphs, whose script then stops because no section "p0" exists.
    out += QStringLiteral(" data-key=\"") + publish::escape(storageKey(id)) +
           QStringLiteral("\" data-start=\"") + QString::number(publish::startNumber(ordered)) +
           QStringLiteral("\">\n<header><h1>") + title + QStringLiteral("</h1>");
    if (!book.autore.trimmed().isEmpty())
        out += QStringLiteral("<p>") + publish::escape(book.autore) + QStringLiteral("</p>");
    // The controls stay hidden until the script runs; "back" and "restart" are the ids it attaches
    // its handlers to.
    out += QStringLiteral("</header>\n<nav id=\"controls\"><button type=\"button\" id=\"back\">") +
           publish::escape(options.labels.back) +
           QStringLiteral("</button><button type=\"button\" id=\"restart\">") +
           publish::escape(options.labels.restart) + QStringLiteral("</button></nav>\n");
    if (!game.isEmpty())
        out += sheetHtml(*book.lista, book.symbols, options.labels);
    // The script's click handler listens on this element, so choices in any section reach it.
    out += QStringLiteral("<main id=\"book\">\n");
    QSet<qint32> seen;
    QStringList bodies;
    // Bodies are built one block at a time: the block starting at i covers up to i + kBodyBlock or
    // the end, paragraph i is entry i % kBodyBlock of it, and only one block's HTML is held at
    // once.
    for (qsizetype i = 0; i < ordered.size(); ++i) {
        const TParagrafo *p = ordered.at(i);
        if (i % publish::kBodyBlock == 0)
            bodies = publish::bodiesHtml(
                ordered, i, std::min(ordered.size(), i + publish::kBodyBlock), book.symbols, href);
        const QString n = QString::number(p->numero);
        QString classes = QStringLiteral("paragraph");
        // A paragraph marked both death and final is classed and labelled as a death.
        if (p->morte)
            classes += QStringLiteral(" ending death");
        else if (p->finale)
            classes += QStringLiteral(" ending final");
        out += QStringLiteral("<section class=\"") + classes + QLatin1Char('"');
        // A number given twice keeps its text; links lead to the first one.
        if (!seen.contains(p->numero))
            out += QStringLiteral(" id=\"p") + n + QLatin1Char('"');
        // Recorded after the check, so only the first section with a number carries the id; later
        // ones cannot be found by the script's sec() and show only with scripts off.
        seen.insert(p->numero);
        // value() gives an empty string past the end, which covers every index when the list was
        // never filled.
        if (!sectionMarks.value(i).isEmpty())
            out += QStringLiteral(" data-marks=\"") + publish::escape(sectionMarks.at(i)) +
                   QLatin1Char('"');
        // tabindex -1 lets show(true) move focus to the heading without putting it in the tab
        // order.
        out += QStringLiteral(">\n<h2 tabindex=\"-1\">") + n + QStringLiteral("</h2>\n");
        if (!p->titolo.trimmed().isEmpty())
            out += QStringLiteral("<p class=\"title\">") + publish::escape(p->titolo) +
                   QStringLiteral("</p>\n");
        out += bodies.at(i % publish::kBodyBlock);
        // The ending line is the page's own label, not the author's text.
        if (p->morte || p->finale)
            out += QStringLiteral("<p class=\"ending-mark\">") +
                   publish::escape(p->morte ? options.labels.death : options.labels.ending) +
                   QStringLiteral("</p>\n");
        out += QStringLiteral("</section>\n");
    }
    // A book with a game gets the spliced script; any other gets the base one, with no game
    // functions.
    out += QStringLiteral("</main>\n<script>") + (game.isEmpty() ? kScript : gameScript()) +
           QStringLiteral("</script>\n</body>\n</html>\n");
    // UTF-8, as the meta charset line declares.
    return out.toUtf8();
}

ExportResult PlayExporter::write(const ExportBook &book, const PlayOptions &options,
                                 const QString &path)
{
    QString error;
    // An empty array with an error set reaches writeBuilt as it is.
    const QByteArray data = bytes(book, options, &error);
    return exportutil::writeBuilt(path, data, error);
}
