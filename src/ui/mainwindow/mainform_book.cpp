// What the window does with the book as a whole: open, close, save, drop, import, the font of
// every paragraph, and closing. The document holds the book; the window shows what it becomes.

#include "mainform.h"

#include "common/dialogdirs.h"
#include "common/userdialogs.h"
#include "document/bookdocument.h"
#include "editor/bookheaderfields.h"
#include "editor/editorpanel.h"
#include "editor/formatbar.h"
#include "editor/paragraphedit.h"
#include "grid/bookgridmodel.h"
#include "grid/gridpanel.h"
#include "grid/searchbar.h"
#include "i18n/trmsg.h"
#include "import/importform.h"
#include "map/mapdock.h"
#include "model/bookfile.h"
#include "model/fontrewrite.h"
#include "model/samefile.h"
#include "recovery/autosave.h"
#include "settings/log.h"
#include "shuffle/undocopy.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QToolButton>

#include <cmath>

#include <algorithm>
#include <utility>
#include <vector>

namespace {
const QString kBookFilter = QStringLiteral("Libro Game (*.rfx)|*.rfx|Tutti i file (*.*)|*.*");

/** The titles of the book, each once whatever its case, in alphabetical order (as read). */
QStringList titlesOf(const ListaParagrafi &lista)
{
    std::vector<std::pair<QString, QString>> keyed;
    QSet<QString> seen;
    for (int i = 0; i < lista.count(); ++i) {
        const QString &titolo = lista.at(i)->titolo;
        if (titolo.isEmpty())
            continue;
        QString folded = titolo.toCaseFolded();
        if (seen.contains(folded))
            continue;
        seen.insert(folded);
        keyed.emplace_back(std::move(folded), titolo);
    }
    std::sort(keyed.begin(), keyed.end());
    QStringList titles;
    titles.reserve(qsizetype(keyed.size()));
    for (auto &k : keyed)
        titles.append(std::move(k.second));
    return titles;
}

/** The link-error question of the reader, asked as an error box. */
bool askContinue(const QString &question)
{
    return UserDialogs::instance().confirm(UserDialogs::Icon::Error, question);
}

/** "Undo shuffle" is offered only while the document holds an undo copy. */
void syncUndoAction(AppActions *actions, const BookDocument *document)
{
    actions->get(ActionId::Undoshuffle1)->setEnabled(document->canUndoRenumbering());
}
} // namespace

QString TmainForm::bookStatusText() const
{
    const QString path = m_doc->path();
    if (path.isEmpty() || BookDocument::writeRefusal(path).isEmpty())
        return path;
    return path + QStringLiteral("  (") + TrMsg(QStringLiteral("sola lettura")) + QLatin1Char(')');
}

void TmainForm::ImpostaMenu(bool valore)
{
    for (ActionId id :
         {ActionId::Salvaconnome1, ActionId::Chiudi1, ActionId::Esporta1, ActionId::EsportainTXT1,
          ActionId::EsportainHTML1, ActionId::EsportaiparagrafiinHTML1,
          ActionId::EsportafileGraphviz1, ActionId::EsportainTwee1, ActionId::Pubblica1,
          ActionId::Visualizzagrigliadistato1, ActionId::Verificalibro1,
          ActionId::Shuffledeiparagrafi1})
        m_actions->get(id)->setEnabled(valore);
    for (QToolButton *b : {htmlbtn, graphexportbtn, RTFbtn, shufflebtn, checkbtn})
        b->setEnabled(valore);
}

void TmainForm::ResettaLibro()
{
    m_doc->close(); // the views follow its signal
}

void TmainForm::bookReplaced()
{
    if (m_doc->lastReplacement() == BookDocument::Replacement::OtherBook) {
        syncUndoAction(m_actions, m_doc); // the undo copy belonged to the book before
        resetViews();
        if (m_doc->book().listaParagrafi.isEmpty() && m_doc->path().isEmpty())
            return; // closed, or started anew
        setBookPicture(true);
        m_sideBarPanel->setText(m_doc->path().isEmpty()
                                    ? TrMsg(QStringLiteral("Benvenuti in Ramifex!"))
                                    : bookStatusText());
    }
    showBook();
}

void TmainForm::resetViews()
{
    m_search->reset();
    m_header->clear();
    m_editor->resetForOtherBook();
    m_sideBarPanel->setText(TrMsg(QStringLiteral("Benvenuti in Ramifex!")));
    ImpostaMenu(false);
    updateCaption();
}

void TmainForm::showBook()
{
    const Book &book = m_doc->book();
    m_header->showBook(book);
    m_editor->refreshTitleList(titlesOf(book.listaParagrafi));
    ImpostaMenu(true);
    m_grid->showFilledGrid(-1); // the grid filled its rows from the document already
    m_editor->clearHistory();   // its numbers named another book, or those before a renumbering
    updateCaption();
}

bool TmainForm::apriLibro(const QString &path)
{
    // Only a book that was read replaces the open one.
    const LoadResult result = m_doc->open(path, askContinue);
    if (!result.ok()) {
        UserDialogs::instance().message(UserDialogs::Icon::Error, result.message);
        return false;
    }
    return true;
}

bool TmainForm::offerToSave()
{
    if (!m_doc->isModified())
        return true;
    switch (UserDialogs::instance().askSaveChanges(
        TrMsg(QStringLiteral("Il libro è stato modificato. Salvare le modifiche?")))) {
    case UserDialogs::SaveChoice::Save:
        return Salva1Click() && !m_doc->isModified();
    case UserDialogs::SaveChoice::Discard:
        return true;
    case UserDialogs::SaveChoice::Cancel:
        break;
    }
    return false;
}

void TmainForm::Carica1Click()
{
    if (!offerToSave())
        return;
    const QString path = UserDialogs::instance().openFile(dialogDir(), qtFileFilter(kBookFilter));
    if (path.isEmpty())
        return;
    rememberDir(path);
    apriLibro(path);
}

bool TmainForm::bookDropped(const QString &path)
{
    if (!offerToSave())
        return false;
    apriLibro(path);
    return true;
}

void TmainForm::Chiudi1Click()
{
    // Asked only when something would be lost.
    if (!offerToSave())
        return;
    ResettaLibro();
    setBookPicture(false);
}

void TmainForm::copyHeaderFields()
{
    m_doc->setHeader(m_header->titolo(), m_header->versione(), m_header->autore());
}

bool TmainForm::scriviLibro(const QString &path, bool backup)
{
    copyHeaderFields();
    // "Save as" onto the open book's own file, by whatever name, is a save: the version it
    // replaces is kept as the newest backup copy.
    if (!backup && SameFile(path, m_doc->path()))
        backup = true;
    // Said before anything is touched, with the way out the author has.
    const QString refusal = BookDocument::writeRefusal(path);
    if (!refusal.isEmpty()) {
        Log(QStringLiteral("scriviLibro"), refusal, 1);
        if (UserDialogs::instance().confirm(
                UserDialogs::Icon::Warning,
                refusal + QLatin1Char('\n') +
                    TrMsg(QStringLiteral("Salvare il libro altrove con \"Salva con nome\"?"))))
            return saveAsDialog();
        return false;
    }
    // Told once for good: the next book in the new layout needs no second word.
    if (!m_settings.utf8NoteShown && m_doc->utf8NoticeDue()) {
        m_settings.utf8NoteShown = true;
        UserDialogs::instance().message(
            UserDialogs::Icon::Information,
            TrMsg(QStringLiteral("Questo libro contiene caratteri che le versioni precedenti di "
                                 "Ramifex non sanno leggere: viene salvato in un formato che "
                                 "esse non possono aprire.")));
    }
    SaveOutcome outcome = backup ? m_doc->save() : m_doc->saveAs(path);
    if (outcome.status == SaveOutcome::Status::BackupFailed) {
        // Nothing was written: the old book goes without its copy only on the author's word.
        Log(QStringLiteral("scriviLibro"), outcome.message, 1);
        if (!UserDialogs::instance().confirmDefaultNo(
                UserDialogs::Icon::Warning,
                outcome.message + QLatin1Char('\n') +
                    TrMsg(QStringLiteral("Salvare il libro senza copia di sicurezza?"))))
            return false;
        outcome = m_doc->save(BookDocument::Backups::Skip);
    }
    if (!outcome.ok()) {
        UserDialogs::instance().message(UserDialogs::Icon::Error, outcome.message);
        return false;
    }
    m_sideBarPanel->setText(bookStatusText());
    updateCaption();
    return true;
}

namespace {
/** A name typed without an extension gets the book extension. */
QString withBookExtension(const QString &path)
{
    if (path.isEmpty() || !QFileInfo(path).suffix().isEmpty())
        return path;
    return path + QStringLiteral(".rfx");
}
} // namespace

bool TmainForm::Salva1Click()
{
    m_editor->AddBtnClick();
    if (m_doc->book().listaParagrafi.isEmpty()) {
        UserDialogs::instance().message(UserDialogs::Icon::Information,
                                        TrMsg(QStringLiteral("Niente da salvare!")));
        return false;
    }
    // A save that fails or is given up keeps the undo copy: the book was not written.
    const bool saved = !m_doc->path().isEmpty() ? scriviLibro(m_doc->path(), true) : saveAsDialog();
    if (saved)
        setBookPicture(true);
    syncUndoAction(m_actions, m_doc);
    return saved;
}

bool TmainForm::Salvaconnome1Click()
{
    m_editor->AddBtnClick();
    if (m_doc->book().listaParagrafi.isEmpty()) {
        UserDialogs::instance().message(UserDialogs::Icon::Information,
                                        TrMsg(QStringLiteral("Niente da salvare!")));
        return false;
    }
    const bool saved = saveAsDialog();
    if (saved)
        syncUndoAction(m_actions, m_doc);
    return saved;
}

bool TmainForm::saveAsDialog()
{
    const QString path = withBookExtension(UserDialogs::instance().saveFile(
        dialogDir(), qtFileFilter(kBookFilter), QStringLiteral("rfx")));
    if (path.isEmpty())
        return false;
    rememberDir(path);
    return scriviLibro(path, false);
}

void TmainForm::endWithoutAsking()
{
    Log(QStringLiteral("FormClose"), QStringLiteral("Chiusura dall'esterno"), 3);
    if (m_autosave)
        m_autosave->keepForNextStart();
    m_endingFromOutside = true;
    // Not through close(): a close already waiting on its question would make that a no-op.
    windUp();
    // Ends every event loop, a box's or a dialog's as well as the window's.
    QCoreApplication::exit(0);
}

void TmainForm::closeEvent(QCloseEvent *e)
{
    Log(QStringLiteral("FormClose"), QStringLiteral("FormClose"), 3);
    if (!m_endingFromOutside && !offerToSave()) {
        e->ignore();
        return;
    }
    windUp();
    e->accept();
}

void TmainForm::windUp()
{
    m_doc->forgetUndo();
    if (!m_doc->path().isEmpty())
        QFile::remove(shuffle::undoCopyPath(m_doc->path())); // one a crash left behind
    m_settings.m_filename = m_doc->path();
    m_settings.mapVisible = !m_map->isHidden();
    if (m_settings.mapVisible)
        m_settings.mapWidth = m_map->width();
    SaveConfig(cfgfilename, m_settings);
}

void TmainForm::Importadatesto1Click()
{
    if (!importform || m_rewritingFont)
        return;
    // Text typed into an empty book is a paragraph too: the imported book must not replace it.
    if (!m_editor->textEdit()->document()->isEmpty())
        m_editor->AddBtnClick();
    if (!m_doc->book().listaParagrafi.isEmpty()) {
        const QString text =
            TrMsg(QStringLiteral("Chiudere o salvare il file aperto prima di procedere!"));
        Log(QStringLiteral("Importadatesto1Click"), text, 1);
        UserDialogs::instance().message(UserDialogs::Icon::Error, text);
        return;
    }
    importform->setLinkSymbols(m_settings.config.link_in, m_settings.config.link_out);
    importform->setLanguage(m_settings.config.language);
    importform->setStartDir(dialogDir());
    importform->exec();
    if (!importform->imported())
        return;
    apriLibro(importform->outputPath());
}

QString TmainForm::dialogDir() const
{
    return dialogdirs::dialogDir(*m_doc, m_settings);
}

void TmainForm::rememberDir(const QString &path)
{
    dialogdirs::rememberDir(m_settings, path);
    if (importform)
        importform->setStartDir(dialogDir());
}

void TmainForm::RiscriviFont(const QString &name, int size)
{
    Log(QStringLiteral("RiscriviFont"), QStringLiteral("RiscriviFont"), 3);
    // What the author typed in the editor is part of the book before its font changes.
    if (!m_doc->book().listaParagrafi.isEmpty() || !m_editor->textEdit()->document()->isEmpty())
        m_editor->AddBtnClick();
    m_rewritingFont = true;
    m_editor->textEdit()->hide();
    const QString remembered = m_editor->numeroText();
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    ProgressBar1->show();
    ElabPanel->adjustSize();
    ElabPanel->resize(qMax(ElabPanel->width(), 300), ElabPanel->height());
    ElabPanel->move((centralWidget()->width() - ElabPanel->width()) / 2,
                    (centralWidget()->height() - ElabPanel->height()) / 2);
    ElabPanel->raise();
    ElabPanel->show();

    rtf::CharFormat textFormat;
    textFormat.font = m_settings.LastFontStyle.name;
    const ListaParagrafi &lista = m_doc->book().listaParagrafi;
    const int n = lista.count();
    for (int i = 0; i < n; ++i) {
        m_doc->changeParagraph(lista.keyAt(i), [&](TParagrafo &p) {
            return ApplyFontToParagraph(p, name, size, textFormat);
        });
        // Halves go to the even neighbour, as the progress was always rounded.
        ProgressBar1->setValue(int(std::nearbyint(double(i) * 100.0 / n)));
        // The bar moves, but no click or key starts another command meanwhile.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    ProgressBar1->setValue(100);
    ProgressBar1->hide();
    m_editor->setLoading(true);
    m_editor->textEdit()->clear();
    m_editor->setLoading(false);

    const int pos = m_doc->book().listaParagrafi.find(remembered);
    if (pos >= 0) {
        m_editor->CaricaParagrafo(pos);
        const int row = m_grid->model()->rowOfNumero(m_doc->book().listaParagrafi.at(pos)->numero);
        if (row >= 0)
            m_grid->selectGridRow(row);
    } else {
        m_format->applyEditorFont(m_settings.LastFontStyle);
    }
    ElabPanel->hide();
    m_editor->textEdit()->show();
    m_rewritingFont = false;
    UserDialogs::instance().message(UserDialogs::Icon::Information,
                                    TrMsg(QStringLiteral("Processo concluso")));
}
