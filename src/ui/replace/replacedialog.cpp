/*
 * Shows a modeless find-and-replace dialog over the open book. Searching runs through
 * ReplaceSearch, which reports back through its started, found and dropped signals. The result is
 * shown by ReplaceMatchModel, and m_listed records the options that produced it. A change to the
 * book marks the list stale and, while the dialog is visible, restarts a 150 ms single-shot timer
 * that searches again with m_listed. Replacing finds the matches again on a copy of the book in
 * the background, keeps the ones the author chose, and hands the rewritten paragraphs to the
 * document. It then searches again, and m_restoreRow tells showMatches which row to make current
 * when the result arrives.
 */
#include "ui/replace/replacedialog.h"

#include "core/document/bookdocument.h"
#include "core/i18n/trmsg.h"
#include "core/model/book.h"
#include "core/recovery/snapshot.h"
#include "ui/common/backgroundwork.h"
#include "ui/replace/replacematchmodel.h"
#include "ui/replace/replacesearch.h"
#include "ui/session/editsession.h"

#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>
#include <iterator>

namespace {

QLabel *label(const char *name, const QString &text, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    return l;
}

QCheckBox *check(const char *name, const QString &text, QWidget *parent)
{
    auto *c = new QCheckBox(text, parent);
    c->setObjectName(QLatin1String(name));
    return c;
}

QPushButton *button(const char *name, const QString &text, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    // Only the find button, made default in the constructor, answers Enter; otherwise whichever
    // button had focus would take it.
    b->setAutoDefault(false);
    return b;
}

/** A control's name as a screen reader says it: the label's text without marks or colon. */
QString spoken(QString text)
{
    // "&&" stands for a literal ampersand, so it is parked on \x01 while the single '&' marks are
    // removed, then put back; "Sostituisci &con:" gives "Sostituisci con", and "A && B:" gives "A
    // & B".
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(QLatin1Char('&'));
    text.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    text = text.trimmed();
    if (text.endsWith(QLatin1Char(':')))
        text.chop(1);
    return text;
}

/** The same search, whatever takes the matches' place. */
bool sameSearch(const replace::Options &a, const replace::Options &b)
{
    // `with` is left out, so when only the replacement text changes the selected rows can still be
    // replaced.
    return a.find == b.find && a.ignoreCase == b.ignoreCase && a.words == b.words &&
           a.regex == b.regex && a.titles == b.titles && a.links == b.links;
}

/** The same match of the same text: where it stands and what it found. */
bool sameMatch(const replace::Match &a, const replace::Match &b)
{
    // Position, length and found text must all agree, so a match that shifted after an edit counts
    // as a different one.
    return a.key == b.key && a.inTitle == b.inTitle && a.start == b.start && a.length == b.length &&
           a.found == b.found;
}

/** "Sostituzioni: 3, paragrafi: 2", as the command line counts. */
QString countText(const QString &what, qsizetype count, qsizetype paragraphs)
{
    return TrMsg(what) + QLatin1Char(' ') + QString::number(count) + QStringLiteral(", ") +
           TrMsg(QStringLiteral("paragrafi:")) + QLatin1Char(' ') + QString::number(paragraphs);
}

QString numbers(const QList<qint32> &list)
{
    QStringList out;
    for (qint32 n : list)
        out << QString::number(n);
    // For example {3, 7, 12} gives "3, 7, 12".
    return out.join(QStringLiteral(", "));
}

} // namespace

ReplaceDialog::ReplaceDialog(EditSession *session, QWidget *parent)
    : QDialog(parent), m_session(session)
{
    setObjectName(QStringLiteral("formreplace"));
    // Modeless: the author keeps editing in the window while the dialog is open.
    setModal(false);
    setSizeGripEnabled(true);
    resize(640, 480);

    auto *layout = new QVBoxLayout(this);
    auto *fields = new QGridLayout;
    m_findLabel = label("trovalabel", QStringLiteral("&Trova:"), this);
    m_find = new QLineEdit(this);
    m_find->setObjectName(QStringLiteral("trovaedit"));
    m_withLabel = label("sostituiscilabel", QStringLiteral("Sostituisci &con:"), this);
    m_with = new QLineEdit(this);
    m_with->setObjectName(QStringLiteral("sostituisciedit"));
    m_findLabel->setBuddy(m_find);
    m_withLabel->setBuddy(m_with);
    fields->addWidget(m_findLabel, 0, 0);
    fields->addWidget(m_find, 0, 1);
    fields->addWidget(m_withLabel, 1, 0);
    fields->addWidget(m_with, 1, 1);
    layout->addLayout(fields);

    auto *boxes = new QGridLayout;
    m_ignoreCase = check("ignoramaiuscolecheck", QStringLiteral("&Ignora maiuscole"), this);
    m_titles = check("anchetitolicheck", QStringLiteral("Cerca anche nei tito&li"), this);
    m_words = check("parolecheck", QStringLiteral("Solo &parole intere"), this);
    m_regex = check("regexcheck", QStringLiteral("&Espressione regolare"), this);
    m_links = check("linkcheck",
                    QStringLiteral("Anche i numeri dentro i lin&k (cambia dove portano)"), this);
    boxes->addWidget(m_ignoreCase, 0, 0);
    boxes->addWidget(m_titles, 0, 1);
    boxes->addWidget(m_words, 0, 2);
    boxes->addWidget(m_regex, 1, 0);
    boxes->addWidget(m_links, 1, 1, 1, 2);
    layout->addLayout(boxes);
    m_regexNote = label("regexnota",
                        QStringLiteral("Con l'espressione regolare, Ignora maiuscole è quello "
                                       "dell'espressione: confronta una lettera alla volta (ß "
                                       "non trova SS) e non toglie gli accenti."),
                        this);
    m_regexNote->setWordWrap(true);
    m_regexNote->hide();
    layout->addWidget(m_regexNote);

    auto *listHead = new QHBoxLayout;
    m_listLabel = label("corrispondenzelabel", QStringLiteral("Corrisponde&nze:"), this);
    m_count = label("contalabel", QString(), this);
    listHead->addWidget(m_listLabel);
    listHead->addStretch();
    listHead->addWidget(m_count);
    layout->addLayout(listHead);
    m_list = new QTreeView(this);
    m_list->setObjectName(QStringLiteral("elenco"));
    m_model = new ReplaceMatchModel(m_list);
    m_list->setModel(m_model);
    m_list->setRootIsDecorated(false);
    m_list->setUniformRowHeights(true); // thousands of rows show at once
    m_list->setAllColumnsShowFocus(true);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Several matches can be picked and then replaced together by replaceSelected.
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->header()->setStretchLastSection(true);
    m_list->setColumnWidth(ReplaceMatchModel::ColParagraph, 80);
    m_list->setColumnWidth(ReplaceMatchModel::ColWhere, 70);
    // The filter catches Return and Enter in the list before the default find button does.
    m_list->installEventFilter(this);
    m_listLabel->setBuddy(m_list);
    layout->addWidget(m_list, 1);

    m_status = label("statolabel", QString(), this);
    m_status->setWordWrap(true);
    m_status->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(m_status);

    auto *buttons = new QHBoxLayout;
    m_findButton = button("trovabtn", QStringLiteral("Tr&ova"), this);
    m_replaceButton = button("sostituiscibtn", QStringLiteral("&Sostituisci"), this);
    m_replaceAllButton = button("tuttobtn", QStringLiteral("Sostituisci t&utto"), this);
    m_closeButton = button("chiudibtn", QStringLiteral("C&hiudi"), this);
    // Enter in the fields lists the matches; in the list it goes to the paragraph.
    m_findButton->setDefault(true);
    // Disabled until a row is selected; the two connections below keep it in step with the
    // selection and with each model reset.
    m_replaceButton->setEnabled(false);
    buttons->addWidget(m_findButton);
    buttons->addWidget(m_replaceButton);
    buttons->addWidget(m_replaceAllButton);
    buttons->addStretch();
    buttons->addWidget(m_closeButton);
    layout->addLayout(buttons);

    m_titleLabel = label("titololabel", QStringLiteral("Trova e sostituisci"), this);
    m_titleLabel->hide();

    // The order the Tab key follows, top to bottom as the controls are laid out.
    QWidget *order[] = {
        m_find, m_with,       m_ignoreCase,    m_titles,           m_words,      m_regex, m_links,
        m_list, m_findButton, m_replaceButton, m_replaceAllButton, m_closeButton};
    // Each control is linked to the one after it, starting from the second element.
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);

    connect(m_findButton, &QPushButton::clicked, this, &ReplaceDialog::find);
    connect(m_replaceButton, &QPushButton::clicked, this, [this] { replaceSelected(); });
    connect(m_replaceAllButton, &QPushButton::clicked, this, [this] { replaceAll(); });
    connect(m_closeButton, &QPushButton::clicked, this, &QDialog::close);
    connect(m_list, &QAbstractItemView::doubleClicked, this, &ReplaceDialog::goToCurrent);
    connect(m_list->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { m_replaceButton->setEnabled(m_list->selectionModel()->hasSelection()); });
    // Resetting the model clears the selection, so the button is checked again here as well.
    connect(m_model, &QAbstractItemModel::modelReset, this,
            [this] { m_replaceButton->setEnabled(m_list->selectionModel()->hasSelection()); });
    connect(m_regex, &QCheckBox::toggled, m_regexNote, &QWidget::setVisible);
    // Only the find text, the replacement text and the regex box recheck the expression; the other
    // boxes take effect at the next search.
    connect(m_find, &QLineEdit::textChanged, this, &ReplaceDialog::optionsChanged);
    connect(m_with, &QLineEdit::textChanged, this, &ReplaceDialog::optionsChanged);
    connect(m_regex, &QCheckBox::toggled, this, &ReplaceDialog::optionsChanged);

    // Many changes in a row (a replace, an undo) bring one search.
    m_search = new ReplaceSearch(this);
    connect(m_search, &ReplaceSearch::started, this, &ReplaceDialog::searchStarted);
    connect(m_search, &ReplaceSearch::found, this, &ReplaceDialog::searchFound);
    connect(m_search, &ReplaceSearch::dropped, this, &ReplaceDialog::searchDropped);
    // Each bookChanged restarts the interval, so changes less than 150 ms apart bring a single
    // search 150 ms after the last one.
    m_refresh.setSingleShot(true);
    m_refresh.setInterval(150);
    connect(&m_refresh, &QTimer::timeout, this, [this] {
        // The list is refreshed only when one is shown and the dialog is visible; otherwise
        // m_stale, already set, waits for showEvent.
        if (m_hasList && isVisible())
            search(m_listed);
    });
    BookDocument *doc = m_session->document();
    // Paragraph edits, removals and whole-book replacements all go to bookChanged.
    connect(doc, &BookDocument::paragraphChanged, this, &ReplaceDialog::bookChanged);
    connect(doc, &BookDocument::paragraphsRemoved, this, &ReplaceDialog::bookChanged);
    connect(doc, &BookDocument::bookReplaced, this, &ReplaceDialog::bookChanged);

    // Sets the accessible names and the window title from the texts just given.
    takeTexts();
}

ReplaceDialog::~ReplaceDialog()
{
    // The search is stopped before the dialog's child widgets, including the model it reports
    // into, are destroyed.
    m_search->stop();
}

replace::Options ReplaceDialog::options() const
{
    // Read fresh from the controls on every call; nothing is cached.
    replace::Options o;
    o.find = m_find->text();
    o.with = m_with->text();
    o.ignoreCase = m_ignoreCase->isChecked();
    o.titles = m_titles->isChecked();
    o.words = m_words->isChecked();
    o.regex = m_regex->isChecked();
    o.links = m_links->isChecked();
    return o;
}

QList<replace::Match> ReplaceDialog::matches() const
{
    return m_model->matches();
}

bool ReplaceDialog::searching() const
{
    // A pending refresh counts as searching, so callers waiting for results also wait out the 150
    // ms delay.
    return m_search->running() || m_refresh.isActive();
}

QString ReplaceDialog::status() const
{
    return m_status->text();
}

void ReplaceDialog::focusFind()
{
    // show, raise and activateWindow bring the dialog forward even when it is already open behind
    // the window; selecting the text lets the author type over the last search.
    show();
    raise();
    activateWindow();
    m_find->setFocus();
    m_find->selectAll();
}

void ReplaceDialog::takeTexts()
{
    // The hidden title label holds the title as text a language change can replace; an empty one
    // leaves the window title as it was.
    if (!m_titleLabel->text().isEmpty())
        setWindowTitle(m_titleLabel->text());
    // Screen readers get each label's text without its mnemonic marks or trailing colon, through
    // spoken.
    m_find->setAccessibleName(spoken(m_findLabel->text()));
    m_with->setAccessibleName(spoken(m_withLabel->text()));
    m_list->setAccessibleName(spoken(m_listLabel->text()));
    for (QAbstractButton *b :
         {static_cast<QAbstractButton *>(m_ignoreCase), static_cast<QAbstractButton *>(m_titles),
          static_cast<QAbstractButton *>(m_words), static_cast<QAbstractButton *>(m_regex),
          static_cast<QAbstractButton *>(m_links), static_cast<QAbstractButton *>(m_findButton),
          static_cast<QAbstractButton *>(m_replaceButton),
          static_cast<QAbstractButton *>(m_replaceAllButton),
          static_cast<QAbstractButton *>(m_closeButton)})
        b->setAccessibleName(spoken(b->text()));
    m_model->retranslate();
    // While a search is running, "Ricerca in corso..." stays; otherwise the count is written again
    // in the new language.
    if (m_hasList && !searching())
        showCount();
}

void ReplaceDialog::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    // takeTexts runs after the base class has handled the event.
    if (event->type() == QEvent::LanguageChange)
        takeTexts();
}

void ReplaceDialog::showEvent(QShowEvent *event)
{
    // A stale list is searched again with m_listed, not with whatever the fields now hold.
    QDialog::showEvent(event);
    // Hidden, it did not follow the book.
    if (m_hasList && m_stale)
        search(m_listed);
}

void ReplaceDialog::hideEvent(QHideEvent *event)
{
    QDialog::hideEvent(event);
    // The pending refresh is cancelled as well, so no search starts while the dialog is hidden.
    m_refresh.stop();
    m_search->drop(); // its result is not wanted
}

bool ReplaceDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_list && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // The list's own, not the default button's: the author steps through the matches.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            goToCurrent();
            // Returning true keeps the key from the dialog, whose default find button would
            // otherwise search again.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void ReplaceDialog::optionsChanged()
{
    // A faulty expression is named as it is typed; nothing is searched until asked.
    const replace::Options o = options();
    // Plain text is checked only when a search is asked for; with regex off or an empty field,
    // only an error status is cleared, leaving counts and replace reports alone.
    if (o.regex && !o.find.isEmpty())
        usable(o);
    else if (m_status->property("error").toBool())
        setStatus(QString());
}

bool ReplaceDialog::usable(const replace::Options &options)
{
    // The library's verdict comes first, for example on a faulty expression; an empty find text is
    // then refused with its own message.
    const QString problem = replace::problem(options);
    if (!problem.isEmpty()) {
        setStatus(problem, true);
        return false;
    }
    if (options.find.isEmpty()) {
        setStatus(TrMsg(QStringLiteral("Scrivere il testo da cercare")), true);
        return false;
    }
    // A usable search clears an earlier error but keeps any status that is not one.
    if (m_status->property("error").toBool())
        setStatus(QString());
    return true;
}

void ReplaceDialog::setStatus(const QString &text, bool error)
{
    m_status->setText(text);
    // The "error" property tells optionsChanged and usable whether the status shown is an error
    // they may clear.
    m_status->setProperty("error", error);
    m_status->setStyleSheet(error ? QStringLiteral("color: #b00000;") : QString());
}

void ReplaceDialog::bookChanged()
{
    // Set even while hidden, so showEvent searches again when a list is shown.
    m_stale = true;
    if (m_hasList && isVisible())
        m_refresh.start();
}

void ReplaceDialog::find()
{
    const replace::Options o = options();
    if (!usable(o)) {
        // A list of another search would read as this one's.
        m_search->stop();
        m_hasList = false;
        m_model->setMatches({});
        m_count->clear();
        return;
    }
    setStatus(QString());
    // Row 0: a new search starts at the first match instead of following the current one.
    m_restoreRow = 0;
    search(o);
}

void ReplaceDialog::search(const replace::Options &options)
{
    // Stopping the timer keeps a queued refresh from starting a second search for the same change.
    m_refresh.stop();
    // The search starts on the document as it stands; searchStarted and searchFound report back
    // through the connections made in the constructor.
    m_search->start(*m_session->document(), options);
}

void ReplaceDialog::searchStarted()
{
    m_stale = false; // the copy is the book as it stands now
    m_count->setText(TrMsg(QStringLiteral("Ricerca in corso...")));
}

void ReplaceDialog::searchDropped()
{
    m_stale = true; // the list is older than the copy that was dropped
    if (m_hasList && isVisible())
        m_refresh.start(); // shown again meanwhile
    // With a list, its count is shown again in place of "Ricerca in corso..."; with none, the
    // count is cleared.
    if (m_hasList)
        showCount();
    else
        m_count->clear();
}

void ReplaceDialog::searchFound(const replace::Options &options, const QList<replace::Match> &found)
{
    // m_listed is what replaceMatches compares the fields with, and what each refresh searches
    // again.
    m_listed = options;
    m_hasList = true;
    showMatches(found);
    // searched is emitted only after the list and count are updated.
    Q_EMIT searched();
}

void ReplaceDialog::showMatches(const QList<replace::Match> &found)
{
    // The same match stays current, so that the author can go on stepping through the list.
    int row = m_restoreRow;
    const QModelIndex current = m_list->currentIndex();
    if (row < 0 && current.isValid()) {
        // Read before setMatches replaces the model's list.
        const replace::Match was = m_model->matches().at(current.row());
        row = current.row();
        for (int i = 0; i < found.size(); ++i) {
            if (sameMatch(found.at(i), was)) {
                row = i;
                break;
            }
        }
    }
    // Used once only: later refreshes follow the current match.
    m_restoreRow = -1;
    m_model->setMatches(found);
    if (!found.isEmpty() && row >= 0)
        m_list->setCurrentIndex(m_model->index(std::min(row, int(found.size()) - 1), 0));
    showCount();
}

void ReplaceDialog::showCount()
{
    // Paragraphs are counted by distinct key: matches in keys "4", "4" and "9" give "Trovate: 3,
    // paragrafi: 2".
    QSet<QString> paragraphs;
    for (const replace::Match &m : m_model->matches())
        paragraphs.insert(m.key);
    m_count->setText(
        countText(QStringLiteral("Trovate:"), m_model->matches().size(), paragraphs.size()));
}

void ReplaceDialog::goToCurrent()
{
    const QModelIndex index = m_list->currentIndex();
    // The row is checked against the model's list, so a current index left from an older list goes
    // nowhere.
    if (!index.isValid() || index.row() >= m_model->matches().size())
        return;
    m_session->goTo(m_model->matches().at(index.row()).key);
}

// Returns how many matches were replaced, 0 when none were.
int ReplaceDialog::replaceSelected()
{
    return replaceMatches(false);
}

int ReplaceDialog::replaceAll()
{
    return replaceMatches(true);
}

int ReplaceDialog::replaceMatches(bool all)
{
    const replace::Options o = options();
    // An unusable search replaces nothing and leaves the status naming the reason.
    if (!usable(o))
        return 0;
    QList<replace::Match> chosen;
    int firstRow = -1;
    if (!all) {
        // Replace all needs no list; replacing the selection needs the list to come from the same
        // search the fields now describe, or the rows may name other text.
        if (!m_hasList || !sameSearch(o, m_listed)) {
            // The rows are another search's: what they name is not what the fields ask for.
            setStatus(TrMsg(QStringLiteral(
                "L'elenco era di un'altra ricerca: è stato aggiornato, scegliere di nuovo")));
            // The refreshed list starts at the first match, and the author selects again.
            m_restoreRow = 0;
            search(o);
            return 0;
        }
        const QModelIndexList rows = m_list->selectionModel()->selectedRows();
        for (const QModelIndex &index : rows) {
            // Rows past the model's list are skipped.
            if (index.row() < m_model->matches().size()) {
                chosen << m_model->matches().at(index.row());
                // firstRow ends as the smallest selected row, which becomes the current row after
                // the replace.
                firstRow = firstRow < 0 ? index.row() : std::min(firstRow, index.row());
            }
        }
        if (chosen.isEmpty()) {
            setStatus(TrMsg(QStringLiteral("Nessuna corrispondenza scelta")));
            return 0;
        }
    }

    BusyCursor busy;
    BookDocument *doc = m_session->document();
    // The typing goes in first: the replace works on the book as the author sees it.
    doc->applyPendingEdits(true);
    const LinkSymbols symbols = doc->linkSymbols();
    // Found again, on a copy of the book as it stands (the list may be older than the last
    // change), and the new texts worked out on another thread: the window keeps painting, and no
    // typing reaches the book meanwhile. Only storing them is the window's.
    const std::unique_ptr<const Book> copy = copyBook(doc->book());
    QList<replace::Match> picked;
    QList<qint32> skipped;
    QList<replace::ParagraphEdit> edits;
    runInBackground([&] {
        // Replace all takes every fresh match; the selection takes only fresh matches equal to a
        // chosen one by sameMatch, so a chosen match that moved or changed is dropped.
        const QList<replace::Match> fresh = replace::findAll(*copy, o, symbols);
        if (all) {
            picked = fresh;
        } else {
            for (const replace::Match &m : fresh) {
                if (std::any_of(chosen.cbegin(), chosen.cend(),
                                [&m](const replace::Match &c) { return sameMatch(m, c); }))
                    picked << m;
            }
        }
        // rewrite reports, in `skipped`, the numbers of paragraphs it left unchanged; their
        // matches are left out of the count below.
        edits = replace::rewrite(*copy, picked, o, symbols, &skipped);
    });
    qsizetype done = 0;
    QSet<QString> paragraphs;
    // For example, 5 picked matches in paragraphs 2, 2, 8, 8 and 9 with paragraph 8 skipped give
    // done 3 over two paragraphs.
    for (const replace::Match &m : std::as_const(picked)) {
        if (!skipped.contains(m.numero)) {
            ++done;
            paragraphs.insert(m.key);
        }
    }
    // The edits are stored on the window's thread once the background work has finished;
    // outcome.changed holds the changed paragraphs' keys, compared below with the current
    // paragraph's number as text.
    const replace::Outcome outcome = doc->replaceAll(edits);
    // The editor shows the paragraph held as the book now has it; its typing went in above.
    if (outcome.changed.contains(QString::number(m_session->current())))
        m_session->reload();

    QString text = countText(QStringLiteral("Sostituzioni:"), done, paragraphs.size());
    if (!skipped.isEmpty())
        text += QStringLiteral("\n") +
                TrMsg(QStringLiteral("Paragrafo lasciato com'era: il testo formattato non "
                                     "corrisponde al testo semplice:")) +
                QLatin1Char(' ') + numbers(skipped);
    // For replace all, chosen is empty, so gone is zero or negative and no line is added; for a
    // selection, it counts the chosen matches not found again.
    const qsizetype gone = chosen.size() - picked.size();
    if (gone > 0)
        text += QStringLiteral("\n") +
                TrMsg(QStringLiteral("Non più trovate (il libro è cambiato):")) + QLatin1Char(' ') +
                QString::number(gone);
    setStatus(text);

    // The list follows at once, the next match where the replaced one was.
    m_restoreRow = all ? 0 : firstRow;
    // The search uses the fields' options, so the new list and m_listed match what was just
    // replaced.
    search(o);
    // done counts only the matches outside the skipped paragraphs.
    return int(done);
}
