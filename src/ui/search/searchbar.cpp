// The search bar: filtering the grid by a word and stepping through its occurrences.

#include "ui/search/searchbar.h"

#include "core/document/bookdocument.h"
#include "core/i18n/trmsg.h"
#include "core/settings/config.h"
#include "core/settings/settingsstore.h"
#include "ui/common/toolbutton.h"
#include "ui/common/userdialogs.h"
#include "ui/editor/editorpanel.h"
#include "ui/editor/paragraphedit.h"
#include "ui/grid/bookgridmodel.h"
#include "ui/grid/gridpanel.h"
#include "ui/session/editsession.h"

#include <QCheckBox>
#include <QComboBox>
#include <QIcon>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QShortcut>
#include <QTableView>
#include <QTextCursor>
#include <QTextDocument>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

SearchBar::SearchBar(QToolBar *bar, EditSession *session, SettingsStore *settings,
                     EditorPanel *editor, GridPanel *grid)
    : QObject(bar), m_session(session), m_doc(session->document()), m_settings(settings),
      m_editor(editor), m_grid(grid)
{
    cercaEdit = new QLineEdit(bar);
    cercaEdit->setObjectName(QStringLiteral("cercaEdit"));
    cercaEdit->setPlaceholderText(QStringLiteral("cerca..."));
    cercaEdit->setMinimumWidth(130);
    cercaEdit->setMaximumWidth(200);
    // Ctrl+F, as everywhere on the desktop, wherever the focus is in the window.
    auto *findKey = new QShortcut(QKeySequence(QStringLiteral("Ctrl+F")), bar->window());
    connect(findKey, &QShortcut::activated, cercaEdit, [this] {
        cercaEdit->setFocus(Qt::ShortcutFocusReason);
        cercaEdit->selectAll();
    });
    cercabtn = makeToolButton("cercabtn", QStringLiteral("Cerca"), bar);
    toglicercabtn = makeToolButton("toglicercabtn", QStringLiteral("Togli il filtro"), bar);
    toglicercabtn->setEnabled(false);
    // The two options one above the other: the bar stays as short as it can.
    auto *options = new QWidget(bar);
    auto *optionsLayout = new QVBoxLayout(options);
    optionsLayout->setContentsMargins(0, 0, 0, 0);
    optionsLayout->setSpacing(0);
    maiuscolecheck = new QCheckBox(QStringLiteral("Ignora maiuscole"), options);
    maiuscolecheck->setObjectName(QStringLiteral("maiuscolecheck"));
    titolicheck = new QCheckBox(QStringLiteral("Cerca anche nei titoli"), options);
    titolicheck->setObjectName(QStringLiteral("titolicheck"));
    optionsLayout->addWidget(maiuscolecheck);
    optionsLayout->addWidget(titolicheck);
    bar->addWidget(cercaEdit);
    bar->addWidget(cercabtn);
    bar->addWidget(toglicercabtn);
    bar->addWidget(options);

    connect(cercabtn, &QToolButton::clicked, this, &SearchBar::search);
    connect(cercaEdit, &QLineEdit::returnPressed, this, &SearchBar::search);
    connect(toglicercabtn, &QToolButton::clicked, this, &SearchBar::clearSearch);
    // A search made with other options finds other paragraphs: the next one filters anew.
    connect(maiuscolecheck, &QCheckBox::toggled, this, [this](bool on) {
        m_settings->change([on](Settings &s) { s.config.search_ignore_case = on; });
        forgetSearchWord();
    });
    connect(titolicheck, &QCheckBox::toggled, this, [this](bool on) {
        m_settings->change([on](Settings &s) { s.config.search_titles = on; });
        forgetSearchWord();
    });
    connect(m_doc, &BookDocument::bookReplaced, this, [this] {
        if (m_doc->lastReplacement() == BookDocument::Replacement::OtherBook)
            reset();
    });
}

void SearchBar::reset()
{
    forgetSearchWord(); // a search of the old book must not step through the new one
    cercaEdit->clear();
    Q_EMIT matchesChanged({});
}

void SearchBar::retranslate()
{
    cercaEdit->setPlaceholderText(TrMsg(QStringLiteral("Ricerca")));
}

void SearchBar::showPictures(const QString &gfxDir)
{
    cercabtn->setIcon(QIcon(gfxDir + QStringLiteral("/search.png")));
    toglicercabtn->setIcon(QIcon(gfxDir + QStringLiteral("/annulla_filtro.png")));
}

void SearchBar::showSearchOptions()
{
    maiuscolecheck->setChecked(m_settings->get().config.search_ignore_case);
    titolicheck->setChecked(m_settings->get().config.search_titles);
}

SearchOptions SearchBar::searchOptions() const
{
    return SearchOptions{m_settings->get().config.search_ignore_case,
                         m_settings->get().config.search_titles};
}

bool SearchBar::searchInParagraph(const QString &word)
{
    // Within a paragraph found, every occurrence is a stop, whatever its letter case.
    QLineEdit *title = m_editor->titleBox()->lineEdit();
    if (m_searchTitleNumero == m_session->current() && m_searchTitleFrom >= 0 &&
        m_settings->get().config.search_titles) {
        const TextMatch m = FindText(title->text(), word, m_searchTitleFrom, true);
        if (m.found()) {
            title->setSelection(int(m.start), int(m.length));
            m_searchTitleFrom = m.start + m.length;
            return true;
        }
    }
    m_searchTitleFrom = -1;
    QTextCursor cursor = m_editor->textEdit()->textCursor();
    const qsizetype from = cursor.hasSelection() ? cursor.selectionEnd() : cursor.position();
    // One character per position, as the cursor counts them.
    const TextMatch m = FindText(m_editor->textEdit()->document()->toPlainText(), word, from, true);
    if (!m.found())
        return false; // the last occurrence stays selected
    title->deselect();
    cursor.setPosition(int(m.start));
    cursor.setPosition(int(m.start + m.length), QTextCursor::KeepAnchor);
    m_editor->textEdit()->setTextCursor(cursor);
    return true;
}

int SearchBar::searchRow() const
{
    const QItemSelectionModel *selection = m_grid->view()->selectionModel();
    const int current = selection->currentIndex().row();
    if (current >= 0 && selection->isRowSelected(current, QModelIndex()))
        return current;
    const QModelIndexList rows = selection->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

void SearchBar::search()
{
    const QString k = cercaEdit->text();
    if (k.isEmpty())
        return;
    if (k != m_oldSearchKeyword) {
        m_oldSearchKeyword = k;
        const ListaParagrafi &lista = m_doc->book().listaParagrafi;
        QStringList keys;
        QList<qint32> numbers;
        const SearchOptions options = searchOptions();
        for (int i = 0; i < lista.count(); ++i) {
            if (ParagraphMatches(*lista.at(i), k, options)) {
                keys << lista.keyAt(i);
                numbers << lista.at(i)->numero;
            }
        }
        if (keys.isEmpty()) {
            UserDialogs::instance().message(UserDialogs::Icon::Information,
                                            TrMsg(QStringLiteral("Nessun paragrafo trovato!")));
            // A grid still filtered by an earlier search keeps its way back to the whole book.
            toglicercabtn->setEnabled(m_grid->model()->rowCount() != lista.count());
            return;
        }
        toglicercabtn->setEnabled(true);
        Q_EMIT matchesChanged(numbers);
        // Like every command that leaves the paragraph, keep what the author typed in it.
        m_session->apply();
        // Goes to the first paragraph found, which puts the caret at its start.
        m_grid->FillGrid(&keys, lista.byKey(keys.first())->numero);
        m_searchTitleNumero = m_session->current();
        m_searchTitleFrom = 0;
    }
    if (searchInParagraph(k))
        return;
    // From the row after the selected one (the first when none is), until a paragraph has it.
    for (int row = searchRow() + 1; row < m_grid->model()->rowCount(); ++row) {
        m_session->goTo(QString::number(m_grid->model()->numeroAt(row)));
        m_searchTitleNumero = m_session->current();
        m_searchTitleFrom = 0;
        if (searchInParagraph(k))
            return;
    }
}

void SearchBar::clearSearch()
{
    m_oldSearchKeyword.clear();
    toglicercabtn->setEnabled(false);
    Q_EMIT matchesChanged({});
    // The paragraph being edited stays as it is, unapplied changes included; only its row is
    // found again. No paragraph has the number 0, so the refill loads none.
    const qint32 current = m_session->current();
    m_grid->FillGrid(nullptr, 0);
    m_grid->followSession(current);
}

void SearchBar::forgetSearchWord()
{
    m_oldSearchKeyword.clear();
    m_searchTitleFrom = -1;
}
