#pragma once

#include "core/export/exportcommon.h"
#include "core/export/gameprint.h"
#include "core/rtf/rtfdocument.h"

#include <QList>
#include <QString>
#include <QStringView>

#include <functional>

class TParagrafo;

/** What the e-book and the playable book share: order, identity, language and rich text. */
namespace publish {

/** The paragraphs in number order; paragraphs with equal numbers keep the book's order. */
QList<const TParagrafo *> numberOrder(const ListaParagrafi &lista);

/** Where reading starts: paragraph 1, else the lowest number; 0 for an empty book. */
qint32 startNumber(const QList<const TParagrafo *> &ordered);

/**
 * The identity a book has before it carries one of its own: a name-based UUID of the book
 * file's absolute path, so the same file always gives the same identity.
 */
QString defaultIdentifier(const QString &bookPath);

/** `identifier` as a URN: a bare UUID becomes "urn:uuid:..."; empty gives the default. */
QString identifierUrn(const QString &identifier, const QString &bookPath);

/** The language used when none is given. */
inline QString defaultLanguage()
{
    return QStringLiteral("it");
}

/** True for a language tag of the usual form ("it", "en-GB", "es-419"). */
bool isLanguageTag(const QString &tag);

/** A book's own language as kept for its spelling ("it_IT") as a language tag ("it-IT"); empty
 * when it names none, or nothing a tag can say. */
QString languageTagOf(QString language);

/**
 * The language tag a book is published in when none is asked for: the one its profile names,
 * else the one its text is written in ("en-GB" when British spellings lead), else the interface
 * language (0 Italian, 1 English, 2 Spanish).
 */
QString bookLanguageTag(const QString &profileLanguage, const ListaParagrafi &lista,
                        int interfaceLanguage);

/**
 * Why `tag` cannot be a book's language, translated; empty when it can. An empty tag is the
 * default language.
 */
QString languageTagError(const QString &tag);

/** The title shown: the book's, else the book file's name without its extensions. */
QString displayTitle(const ExportBook &book);

/** The title page's content: the title as `<h1 class="book">`, then the author and the version,
 * when there are, as `<p class="author">` and `<p class="version">`, one element a line. */
QString titlePageHtml(const ExportBook &book);

/** Text escaped for HTML and XML; characters XML cannot hold are dropped. */
QString escape(QStringView text);

/**
 * The body of a paragraph as HTML: its stored formatting (bold, italic, underline, colour,
 * alignment) when it has any, else its plain text, one <p> per line. Each link becomes
 * <a class="choice" href="HREF" data-to="N">N</a> with HREF from `href`; a link whose `href` is
 * empty (no such paragraph) stays as written, as does notation that is not a link. Game marks
 * are printed as `printing` says.
 */
QString bodyHtml(const TParagrafo &p, const LinkSymbols &symbols,
                 const std::function<QString(qint32)> &href,
                 const gameprint::Printing &printing = gameprint::Printing());

/**
 * bodyHtml() of paragraphs[from, to), worked out on every core; `href` is called from several
 * threads at once, so it may only read.
 */
QStringList bodiesHtml(const QList<const TParagrafo *> &paragraphs, qsizetype from, qsizetype to,
                       const LinkSymbols &symbols, const std::function<QString(qint32)> &href,
                       const gameprint::Printing &printing = gameprint::Printing());

/** How many paragraphs the exports hand bodiesHtml() at a time. */
constexpr qsizetype kBodyBlock = 512;

/** The game of a paragraph's body: what it does on entering, and the conditions of its links. */
struct BodyGame
{
    /** The marks that change the state, in reading order. */
    QList<game::Mark> effects;
    /** Each condition with the link item it guards: its line and run in the body document. */
    struct Guard
    {
        game::Mark condition;
        int paragraph = 0;
        int run = 0;
    };
    QList<Guard> guards;
};

/** What bodyHtml writes, one piece at a time: the paragraph's stored formatting (else its plain
 * text, one paragraph a line) with its game marks printed as `printing` says and every link
 * turned into a run of its own ("#p12"). `game`, when given, receives the marks it hid. */
rtf::Document bodyDocument(const TParagrafo &p, const LinkSymbols &symbols,
                           const gameprint::Printing &printing = gameprint::Printing(),
                           BodyGame *game = nullptr);

/** A line's alignment as the class attribute bodyHtml gives its <p> (empty for left). */
QString alignAttribute(rtf::Align align);

/** How runsHtml writes a link that leads somewhere. */
enum class LinkElement {
    /** <a class="choice" href="HREF" data-to="N">N</a>, as bodyHtml. */
    Anchor,
    /** <span class="choice" title="HREF">N</span>: for a layout that finds the links itself and
     * must not make web addresses of them. */
    TitledSpan,
};

/** The runs of one line as bodyHtml writes them inside its <p>. */
QString runsHtml(const QList<rtf::Run> &runs, const LinkSymbols &symbols,
                 const std::function<QString(qint32)> &href, LinkElement element);

} // namespace publish
