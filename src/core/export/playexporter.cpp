#include "core/export/playexporter.h"

#include "core/export/publishcommon.h"
#include "core/i18n/trmsg.h"
#include "core/model/listaparagrafi.h"

#include <QSet>

namespace {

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

} // namespace

PlayLabels PlayLabels::forLanguage(const QString &languageTag)
{
    PlayLabels l;
    l.back = TrMsgIn(languageTag, l.back);
    l.restart = TrMsgIn(languageTag, l.restart);
    l.death = TrMsgIn(languageTag, l.death);
    l.ending = TrMsgIn(languageTag, l.ending);
    return l;
}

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
    const QString id = publish::identifierUrn(options.identifier, book.filename);
    const QString title = publish::escape(publish::displayTitle(book));
    const QList<const TParagrafo *> ordered = publish::numberOrder(*book.lista);
    QSet<qint32> numbers;
    for (const TParagrafo *p : ordered)
        numbers.insert(p->numero);
    const auto href = [&numbers](qint32 n) {
        return numbers.contains(n) ? QStringLiteral("#p") + QString::number(n) : QString();
    };

    QString out;
    out.reserve(ordered.size() * 1400 + 8000);
    out += QStringLiteral("<!DOCTYPE html>\n<html lang=\"") + lang +
           QStringLiteral("\">\n<head>\n<meta charset=\"utf-8\">\n"
                          "<meta name=\"viewport\" content=\"width=device-width, "
                          "initial-scale=1\">\n<meta name=\"generator\" content=\"Ramifex\">\n"
                          "<title>") +
           title + QStringLiteral("</title>\n<style>") + kStyle +
           QStringLiteral("</style>\n</head>\n<body data-key=\"") +
           publish::escape(storageKey(id)) + QStringLiteral("\" data-start=\"") +
           QString::number(publish::startNumber(ordered)) + QStringLiteral("\">\n<header><h1>") +
           title + QStringLiteral("</h1>");
    if (!book.autore.trimmed().isEmpty())
        out += QStringLiteral("<p>") + publish::escape(book.autore) + QStringLiteral("</p>");
    out += QStringLiteral("</header>\n<nav id=\"controls\"><button type=\"button\" id=\"back\">") +
           publish::escape(options.labels.back) +
           QStringLiteral("</button><button type=\"button\" id=\"restart\">") +
           publish::escape(options.labels.restart) +
           QStringLiteral("</button></nav>\n<main id=\"book\">\n");
    QSet<qint32> seen;
    QStringList bodies;
    for (qsizetype i = 0; i < ordered.size(); ++i) {
        const TParagrafo *p = ordered.at(i);
        if (i % publish::kBodyBlock == 0)
            bodies = publish::bodiesHtml(
                ordered, i, std::min(ordered.size(), i + publish::kBodyBlock), book.symbols, href);
        const QString n = QString::number(p->numero);
        QString classes = QStringLiteral("paragraph");
        if (p->morte)
            classes += QStringLiteral(" ending death");
        else if (p->finale)
            classes += QStringLiteral(" ending final");
        out += QStringLiteral("<section class=\"") + classes + QLatin1Char('"');
        // A number given twice keeps its text; links lead to the first one.
        if (!seen.contains(p->numero))
            out += QStringLiteral(" id=\"p") + n + QLatin1Char('"');
        seen.insert(p->numero);
        out += QStringLiteral(">\n<h2 tabindex=\"-1\">") + n + QStringLiteral("</h2>\n");
        if (!p->titolo.trimmed().isEmpty())
            out += QStringLiteral("<p class=\"title\">") + publish::escape(p->titolo) +
                   QStringLiteral("</p>\n");
        out += bodies.at(i % publish::kBodyBlock);
        if (p->morte || p->finale)
            out += QStringLiteral("<p class=\"ending-mark\">") +
                   publish::escape(p->morte ? options.labels.death : options.labels.ending) +
                   QStringLiteral("</p>\n");
        out += QStringLiteral("</section>\n");
    }
    out += QStringLiteral("</main>\n<script>") + kScript +
           QStringLiteral("</script>\n</body>\n</html>\n");
    return out.toUtf8();
}

ExportResult PlayExporter::write(const ExportBook &book, const PlayOptions &options,
                                 const QString &path)
{
    QString error;
    const QByteArray data = bytes(book, options, &error);
    return exportutil::writeBuilt(path, data, error);
}
