// What the window does with the book as a whole: reset, open, close, save, drop, and closing.

#include "mainform.h"

#include "common/userdialogs.h"
#include "editor/bookgridmodel.h"
#include "editor/numberfield.h"
#include "editor/paragraphedit.h"
#include "export/exportcommands.h"
#include "i18n/trmsg.h"
#include "model/backup.h"
#include "model/bookfile.h"
#include "settings/log.h"
#include "trace/graphcommands.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QToolButton>

namespace {
const QString kBookFilter = QStringLiteral("Libro Game (*.rfx)|*.rfx|Tutti i file (*.*)|*.*");
}

void TmainForm::ImpostaMenu(bool valore)
{
    for (ActionId id : {ActionId::Salvaconnome1, ActionId::Chiudi1, ActionId::Esporta1,
                        ActionId::EsportainTXT1, ActionId::EsportainHTML1,
                        ActionId::EsportaiparagrafiinHTML1, ActionId::EsportafileGraphviz1,
                        ActionId::Visualizzagrigliadistato1, ActionId::Shuffledeiparagrafi1})
        m_actions->get(id)->setEnabled(valore);
    for (QToolButton *b : {htmlbtn, graphexportbtn, RTFbtn, shufflebtn})
        b->setEnabled(valore);
}

void TmainForm::ResettaLibro()
{
    traceon = false;
    tracelist->clear();
    if (m_graphs)
        m_graphs->traceReset(); // its captions and list say so too
    forgetSearchWord();         // a search of the old book must not step through the new one
    SettaModificato(false);
    m_bCambioParagrafo = true;
    for (QLineEdit *field : {titololibroedit, versionelibroEdit, autorelibroedit})
        field->clear();
    titoloedit->clear();
    titoloedit->setEditText(QString());
    paragrafoedit->clear();
    m_bCambioParagrafo = false;
    m_gridModel->clear(); // before the paragraphs its rows point to are freed
    m_book.reset();
    CreaBottoni({});
    NuovoParagrafo();
    numeroedit->setValue(1);
    applyEditorFont(m_settings.LastFontStyle);
    m_sideBarPanel->setText(TrMsg(QStringLiteral("Benvenuti in Ramifex!")));
    ImpostaMenu(false);
    if (m_exports)
        m_exports->bookReset(); // the next book's RTF must not go over this one's
}

void TmainForm::showLoadResult(const LoadResult &result)
{
    if (result.status == LoadResult::Status::OpenFailed) {
        UserDialogs::instance().message(UserDialogs::Icon::Error, result.message);
        return;
    }
    if (!result.ok()) {
        ResettaLibro();
        UserDialogs::instance().message(UserDialogs::Icon::Error, result.message);
        setBookPicture(false);
        return;
    }
    m_bCambioParagrafo = true;
    titololibroedit->setText(m_book.libro_titolo);
    versionelibroEdit->setText(m_book.libro_versione);
    autorelibroedit->setText(m_book.libro_autore);
    m_bCambioParagrafo = false;
    refreshTitleList(result.titles);
    setBookPicture(true);
    m_sideBarPanel->setText(m_book.m_filename);
    ImpostaMenu(true);
    FillGrid(nullptr, -1);
}

bool TmainForm::apriLibro(const QString &path)
{
    LoadOptions options;
    options.symbols = LinkSymbols{m_settings.config.link_in, m_settings.config.link_out};
    options.textFormat.font = m_settings.LastFontStyle.name;
    options.askContinue = [](const QString &question) {
        return UserDialogs::instance().confirm(UserDialogs::Icon::Error, question);
    };
    // The book list is emptied by the caller's reset; the grid must not keep its rows meanwhile.
    m_gridModel->clear();
    if (m_exports)
        m_exports->bookReset();
    const LoadResult result = CaricaLibro(m_book, path, options);
    showLoadResult(result);
    return result.ok();
}

void TmainForm::Carica1Click()
{
    if (m_book.modificato &&
        !UserDialogs::instance().confirm(
            UserDialogs::Icon::Question,
            TrMsg(QStringLiteral("Tutte le modifiche non salvate andranno perse. Continuare?"))))
        return;
    const QString path = UserDialogs::instance().openFile(filedir, qtFileFilter(kBookFilter));
    if (path.isEmpty())
        return;
    ResettaLibro();
    apriLibro(path);
    SettaModificato(false);
    m_actions->get(ActionId::Undoshuffle1)->setEnabled(false);
}

bool TmainForm::bookDropped(const QString &path)
{
    if (m_book.modificato &&
        !UserDialogs::instance().confirm(
            UserDialogs::Icon::Question,
            TrMsg(QStringLiteral("Tutte le modifiche non salvate andranno perse. Continuare?"))))
        return false;
    ResettaLibro();
    apriLibro(path);
    SettaModificato(false);
    // The undo copy belongs to the book that was open before.
    m_actions->get(ActionId::Undoshuffle1)->setEnabled(false);
    return true;
}

void TmainForm::Chiudi1Click()
{
    if (!UserDialogs::instance().confirm(
            UserDialogs::Icon::Question,
            TrMsg(QStringLiteral("La creazione cancellerà i dati precedenti. Continuare?"))))
        return;
    ResettaLibro();
    m_actions->get(ActionId::Undoshuffle1)->setEnabled(false);
    setBookPicture(false);
}

void TmainForm::copyHeaderFields()
{
    m_book.libro_titolo = titololibroedit->text();
    m_book.libro_versione = versionelibroEdit->text();
    m_book.libro_autore = autorelibroedit->text();
}

bool TmainForm::scriviLibro(const QString &path)
{
    copyHeaderFields();
    SaveOptions options;
    options.symbols = LinkSymbols{m_settings.config.link_in, m_settings.config.link_out};
    options.version = m_version;
    options.textFormat.font = m_settings.LastFontStyle.name;
    const bool wasModified = m_book.modificato;
    const SaveResult result = SalvaLibro(m_book, path, options);
    // The writer clears the book's mark itself; give it back so that SettaModificato below sees
    // the change and updates the caption and "&Salva" with it.
    m_book.modificato = wasModified;
    if (!result.ok) {
        UserDialogs::instance().message(UserDialogs::Icon::Error,
                                        path + QStringLiteral(": ") + result.error);
        return false;
    }
    m_sideBarPanel->setText(path);
    SettaModificato(false);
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

void TmainForm::Salva1Click()
{
    AddBtnClick();
    if (m_book.listaParagrafi.isEmpty()) {
        UserDialogs::instance().message(UserDialogs::Icon::Information,
                                        TrMsg(QStringLiteral("Niente da salvare!")));
        return;
    }
    if (!m_book.m_filename.isEmpty()) {
        Backup(m_book.m_filename);
        if (scriviLibro(m_book.m_filename))
            setBookPicture(true);
    } else {
        const QString path = withBookExtension(UserDialogs::instance().saveFile(
            filedir, qtFileFilter(kBookFilter), QStringLiteral("rfx")));
        if (!path.isEmpty() && scriviLibro(path))
            setBookPicture(true);
    }
    m_actions->get(ActionId::Undoshuffle1)->setEnabled(false);
}

void TmainForm::Salvaconnome1Click()
{
    AddBtnClick();
    if (m_book.listaParagrafi.isEmpty()) {
        UserDialogs::instance().message(UserDialogs::Icon::Information,
                                        TrMsg(QStringLiteral("Niente da salvare!")));
        return;
    }
    const QString path = withBookExtension(UserDialogs::instance().saveFile(
        filedir, qtFileFilter(kBookFilter), QStringLiteral("rfx")));
    if (!path.isEmpty() && scriviLibro(path))
        m_actions->get(ActionId::Undoshuffle1)->setEnabled(false);
}

void TmainForm::closeEvent(QCloseEvent *e)
{
    Log(QStringLiteral("FormClose"), QStringLiteral("FormClose"), 3);
    if (m_book.modificato &&
        !UserDialogs::instance().confirm(
            UserDialogs::Icon::Question,
            TrMsg(
                QStringLiteral("Tutte le modifiche non salvate andranno perdute! Continuare?")))) {
        e->ignore();
        return;
    }
    const QString undo = m_book.m_filename + QStringLiteral(".undo");
    m_settings.m_filename = m_book.m_filename;
    m_gridModel->clear();
    m_book.listaParagrafi.clear();
    SaveConfig(cfgfilename, m_settings);
    if (!m_book.m_filename.isEmpty())
        QFile::remove(undo);
    e->accept();
}
