/*
 * Builds the spelling part of an editor's context menu. It finds the first unknown word under the
 * mouse and offers the checker's suggestions, "add to dictionary" and "ignore" for it, then a
 * language submenu. Every entry goes before the menu's existing first entry. fillLanguageMenu is
 * static and also serves other language menus. The triggered lambdas hold QPointers and plain
 * values, so an entry chosen after the editor or checker is gone does nothing.
 */
#include "ui/spelling/spellmenu.h"

#include "core/i18n/trmsg.h"
#include "core/spelling/spellchecker.h"
#include "ui/common/userdialogs.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>

SpellMenu::SpellMenu(QTextEdit *editor, SpellChecker *checker, QObject *parent)
    : QObject(parent), m_editor(editor), m_checker(checker)
{}

void SpellMenu::addEntries(QMenu *menu, const QPoint &pos)
{
    // Without an editor, checker or menu, nothing is added, not even the language submenu.
    if (!m_editor || !m_checker || !menu)
        return;
    // Inserting each new action before the old first one keeps the new entries on top in the order
    // they are added. On an empty menu `before` is null and insertAction appends.
    QAction *before = menu->actions().isEmpty() ? nullptr : menu->actions().first();
    const auto add = [menu, before](QAction *action) { menu->insertAction(before, action); };

    const QTextCursor at = m_editor->cursorForPosition(pos);
    const QTextBlock block = at.block();
    const int column = at.positionInBlock();
    const QString blockText = block.text();
    // Only the words between the blanks around the mouse: a block may be a whole chapter.
    qsizetype from = qMin(qsizetype(column), blockText.size());
    while (from > 0 && !blockText.at(from - 1).isSpace())
        --from;
    qsizetype to = from;
    while (to < blockText.size() && (to <= column || !blockText.at(to).isSpace()))
        ++to;
    SpellWord word;
    bool found = false;
    for (const SpellWord &w :
         SplitSpellWords(blockText, SpellLinkSpans(blockText, m_symbols), from, to)) {
        // The `<=` also accepts the mouse just after a word's last character; only the first
        // unknown word found is used.
        if (column >= w.pos && column <= w.pos + w.length && !m_checker->isCorrect(w.word)) {
            word = w;
            found = true;
            break;
        }
    }

    if (found) {
        const QStringList suggestions = m_checker->suggestions(word.word);
        // Positions in the whole document, held by value in each suggestion's lambda.
        const int start = block.position() + int(word.pos);
        const int end = start + int(word.length);
        QPointer<QTextEdit> editor = m_editor;
        for (const QString &s : suggestions) {
            auto *action = new QAction(s, menu);
            QFont bold = action->font();
            bold.setBold(true);
            action->setFont(bold);
            connect(action, &QAction::triggered, this, [this, editor, start, end, s] {
                // The editor may be destroyed while the menu is still open.
                if (!editor)
                    return;
                QTextCursor c(editor->document());
                c.setPosition(start);
                c.setPosition(end, QTextCursor::KeepAnchor);
                c.beginEditBlock();
                c.insertText(s); // takes the format of the word's last character
                c.endEditBlock();
                Q_EMIT wordReplaced();
            });
            add(action);
        }
        // A disabled entry still shows the word is unknown when the checker has no suggestions.
        if (suggestions.isEmpty()) {
            auto *none = new QAction(TrMsg(QStringLiteral("Nessun suggerimento")), menu);
            none->setEnabled(false);
            add(none);
        }
        // Separates the corrections from "add" and "ignore"; with `before` null it is appended.
        menu->insertSeparator(before);
        auto *addWord = new QAction(TrMsg(QStringLiteral("Aggiungi al dizionario")), menu);
        addWord->setObjectName(QStringLiteral("spellAddWord"));
        // A guarded pointer and a copy of the word, since the triggered lambdas can run after this
        // call has returned.
        QPointer<SpellChecker> checker = m_checker;
        const QString text = word.word;
        connect(addWord, &QAction::triggered, this, [checker, text] {
            if (!checker)
                return;
            const QString error = checker->addToPersonal(text);
            if (!error.isEmpty())
                UserDialogs::instance().message(UserDialogs::Icon::Error, error);
        });
        add(addWord);
        auto *ignore = new QAction(TrMsg(QStringLiteral("Ignora")), menu);
        ignore->setObjectName(QStringLiteral("spellIgnore"));
        connect(ignore, &QAction::triggered, this, [checker, text] {
            if (checker)
                checker->ignore(text);
        });
        add(ignore);
    }

    auto *languages = new QMenu(TrMsg(QStringLiteral("Lingua:")) + QLatin1Char(' ') +
                                    SpellDictionaries::displayName(m_checker->language()),
                                menu);
    languages->setObjectName(QStringLiteral("spellLanguage"));
    // Sets the checker here, then emits languageChosen so the owner can store the choice.
    fillLanguageMenu(languages, m_checker, [this](SpellLanguage language) {
        if (m_checker)
            m_checker->setLanguage(language);
        Q_EMIT languageChosen(language);
    });
    menu->insertMenu(before, languages);
    // Only when the menu had entries of its own, so a menu of spelling entries alone ends without
    // a separator.
    if (before)
        menu->insertSeparator(before);
}

void SpellMenu::fillLanguageMenu(QMenu *menu, SpellChecker *checker,
                                 const std::function<void(SpellLanguage)> &chosen)
{
    // clear() leaves the previous filling's QActionGroup as a child of the menu; deleting it keeps
    // groups from accumulating at each opening.
    menu->clear();
    qDeleteAll(menu->findChildren<QActionGroup *>(QString(), Qt::FindDirectChildrenOnly));
    auto *group = new QActionGroup(menu); // one language at a time: radio items
    for (const SpellLanguage language : SpellDictionaries::all()) {
        QString caption = SpellDictionaries::displayName(language);
        const bool installed = checker->isInstalled(language);
        if (!installed)
            caption += QStringLiteral(" (") + TrMsg(QStringLiteral("manca il pacchetto")) +
                       QLatin1Char(' ') + SpellDictionaries::packageFor(language) +
                       QLatin1Char(')');
        QAction *action = menu->addAction(caption);
        action->setCheckable(true);
        action->setActionGroup(group);
        action->setChecked(language == checker->language());
        // A language whose dictionary is missing cannot be triggered, so `chosen` is reached only
        // for installed languages.
        action->setEnabled(installed);
        // Tied to the menu as context, so the connection ends with the menu.
        QObject::connect(action, &QAction::triggered, menu,
                         [chosen, language] { chosen(language); });
    }
}
