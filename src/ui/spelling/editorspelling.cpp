/*
 * Connects a spell checker, a highlighter on the editor's text document and a context-menu helper
 * for the main window, and adds a language submenu, a status-bar button and a hidden notice label.
 * The book's language comes from the document's profile, its paragraphs and the configured
 * language. It is applied in start() and again each time the document replaces its book. A choice
 * from any of the three language menus sets the checker and stores the language's code in the
 * document. applySettings() must run again whenever the settings change, and a missing dictionary
 * is announced once per language.
 */
#include "ui/spelling/editorspelling.h"

#include "core/document/bookdocument.h"
#include "core/settings/config.h"
#include "core/settings/log.h"
#include "core/settings/settingsstore.h"
#include "core/spelling/booklanguage.h"
#include "core/spelling/spellchecker.h"
#include "ui/editor/editorpanel.h"
#include "ui/editor/paragraphedit.h"
#include "ui/spelling/spellhighlighter.h"
#include "ui/spelling/spellmenu.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>

namespace {

/** How long the missing-dictionary notice stays in the status bar. */
constexpr int kNoticeMs = 30000;

} // namespace

EditorSpelling::EditorSpelling(BookDocument *document, SettingsStore *settings, EditorPanel *editor,
                               QStatusBar *bar, QObject *parent)
    : QObject(parent), m_doc(document), m_settings(settings), m_editor(editor), m_bar(bar)
{
    // The checker is a child of this object, but the highlighter is parented to the editor's text
    // document by QSyntaxHighlighter's constructor, so it lives as long as that document.
    m_checker = new SpellChecker(this);
    m_highlighter = new SpellHighlighter(editor->textEdit()->document(), m_checker);
    m_menu = new SpellMenu(editor->textEdit(), m_checker, this);
    // SpellMenu has already switched the checker; this also stores the choice in the document.
    connect(m_menu, &SpellMenu::languageChosen, this, &EditorSpelling::chooseLanguage);
    connect(editor, &EditorPanel::contextMenuAboutToOpen, this,
            &EditorSpelling::contextMenuAboutToOpen);
    // Before the window shows the new book's first paragraph, so it is checked in its language.
    connect(document, &BookDocument::bookReplaced, this, [this] { useLanguage(bookLanguage()); });

    // Shared by both language menus, so each choice goes through chooseLanguage and is kept for
    // the book.
    const auto chosen = [this](SpellLanguage language) { chooseLanguage(language); };
    Linguaortografia1 = new QMenu(QStringLiteral("Lingua del controllo ortografico"), editor);
    Linguaortografia1->setObjectName(QStringLiteral("Linguaortografia1"));
    // Rebuilt at each opening, so the checked item and the disabled, missing languages match the
    // checker at that moment.
    connect(Linguaortografia1, &QMenu::aboutToShow, this,
            [this, chosen] { SpellMenu::fillLanguageMenu(Linguaortografia1, m_checker, chosen); });

    linguabtn = new QToolButton(bar);
    linguabtn->setObjectName(QStringLiteral("linguabtn"));
    linguabtn->setToolTip(QStringLiteral("Lingua del controllo ortografico"));
    linguabtn->setAutoRaise(true);
    linguabtn->setPopupMode(QToolButton::InstantPopup);
    auto *buttonMenu = new QMenu(linguabtn);
    buttonMenu->setObjectName(QStringLiteral("linguabtnMenu"));
    connect(buttonMenu, &QMenu::aboutToShow, this, [this, buttonMenu, chosen] {
        SpellMenu::fillLanguageMenu(buttonMenu, m_checker, chosen);
    });
    linguabtn->setMenu(buttonMenu);
    // Not a message of the bar: shown while the window opens, one would not cover the book's
    // path.
    dizionariolabel = new QLabel(bar);
    dizionariolabel->setObjectName(QStringLiteral("dizionariolabel"));
    dizionariolabel->setToolTip(QStringLiteral(
        "Il controllo ortografico ha bisogno del dizionario della lingua del libro"));
    dizionariolabel->hide();
    // addPermanentWidget appends on the right, so the notice sits left of the language button.
    bar->addPermanentWidget(dizionariolabel);
    bar->addPermanentWidget(linguabtn);
    // The button names the language whatever switched it.
    connect(m_checker, &SpellChecker::changed, this, &EditorSpelling::retranslate);
    // Gives the button its first caption before the checker has signalled anything.
    retranslate();
}

EditorSpelling::~EditorSpelling() = default;

void EditorSpelling::start()
{
    // Sets the language before the settings are applied; a notice already shown for that language
    // is not shown again by applySettings.
    useLanguage(bookLanguage());
    applySettings();
}

void EditorSpelling::applySettings()
{
    const TConfig &c = m_settings->get().config;
    const LinkSymbols symbols{c.link_in, c.link_out};
    m_menu->setLinkSymbols(symbols);
    m_highlighter->setLinkSymbols(symbols);
    m_highlighter->setEnabled(c.spellcheck);
    // With spell-check off the button is hidden and the submenu disabled; contextMenuAboutToOpen
    // also adds no entries then.
    linguabtn->setVisible(c.spellcheck);
    Linguaortografia1->setEnabled(c.spellcheck);
    announceMissingDictionary();
}

SpellLanguage EditorSpelling::bookLanguage() const
{
    return BookLanguage::of(m_doc->profile().language, m_doc->book().listaParagrafi,
                            SpellDictionaries::fromSetting(m_settings->get().config.language));
}

void EditorSpelling::useLanguage(SpellLanguage language)
{
    // Calls setLanguage only when the language differs or no dictionary is loaded; with no
    // dictionary it is set again even when the language is the same.
    if (m_checker->language() != language || !m_checker->hasDictionary())
        m_checker->setLanguage(language);
    announceMissingDictionary();
}

void EditorSpelling::chooseLanguage(SpellLanguage language)
{
    // Set unconditionally: when SpellMenu already switched the checker, this sets the same
    // language again.
    m_checker->setLanguage(language);
    m_doc->setLanguage(SpellDictionaries::code(language));
    announceMissingDictionary();
}

void EditorSpelling::retranslate()
{
    linguabtn->setText(SpellDictionaries::displayName(m_checker->language()));
}

void EditorSpelling::announceMissingDictionary()
{
    // The notice is hidden both when spell-check is off and when the current language has its
    // dictionary.
    if (!m_settings->get().config.spellcheck || m_checker->hasDictionary()) {
        dizionariolabel->hide(); // about a language no longer checked
        return;
    }
    const int language = int(m_checker->language());
    // Keyed by language, for the session: switching to a language without a dictionary, then away,
    // then back shows the notice only the first time.
    if (m_announced.contains(language))
        return;
    m_announced.insert(language);
    const QString message = m_checker->missingDictionaryMessage();
    Log(QStringLiteral("SpellChecker"), message, 2);
    dizionariolabel->setText(message);
    dizionariolabel->show();
    // The timer is tied to the label, so it is dropped if the label goes first.
    QTimer::singleShot(kNoticeMs, dizionariolabel, &QWidget::hide);
}

void EditorSpelling::contextMenuAboutToOpen(const QPoint &pos)
{
    QMenu *menu = m_editor->contextMenu();
    // The context menu object is taken from the editor each time, and last opening's entries are
    // deleted first so they do not pile up.
    for (QAction *a : std::as_const(m_added)) {
        if (a->menu())
            delete a->menu(); // takes its entry with it
        else
            delete a;
    }
    m_added.clear();
    if (!m_settings->get().config.spellcheck)
        return;
    // Comparing the actions before and after finds everything addEntries inserted, separators and
    // the submenu's entry included.
    const QList<QAction *> before = menu->actions();
    m_menu->addEntries(menu, pos);
    for (QAction *a : menu->actions()) {
        if (!before.contains(a))
            m_added << a;
    }
}
