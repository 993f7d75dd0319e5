// What the window does with the book as a whole: reset, open, close, save, drop, and closing.

#include "mainform.h"

#include "common/userdialogs.h"
#include "editor/bookgridmodel.h"
#include "editor/numberfield.h"
#include "editor/paragraphedit.h"
#include "export/exportcommands.h"
#include "i18n/trmsg.h"
#include "import/importform.h"
#include "model/bookfile.h"
#include "settings/log.h"
#include "shuffle/shufflecommand.h"
#include "shuffle/undocopy.h"
#include "trace/graphcommands.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QStandardPaths>
#include <QToolButton>

namespace {
const QString kBookFilter = QStringLiteral("Libro Game (*.rfx)|*.rfx|Tutti i file (*.*)|*.*");

/** Why a book cannot be written at `path` (the folder, then the file), or empty. */
QString writeRefusal(const QString &path)
{
    const QFileInfo info(path);
    const QFileInfo folder(info.absolutePath());
    // A folder that is missing is the writer's to report.
    if (folder.isDir() && !folder.isWritable())
        return TrMsg(QStringLiteral("La cartella del libro non è scrivibile:")) + QLatin1Char(' ') +
               folder.absoluteFilePath();
    if (info.exists() && !info.isWritable())
        return TrMsg(QStringLiteral("Il file del libro è di sola lettura:")) + QLatin1Char(' ') +
               info.absoluteFilePath();
    return QString();
}
} // namespace

QString TmainForm::bookStatusText() const
{
    if (m_book.m_filename.isEmpty() || writeRefusal(m_book.m_filename).isEmpty())
        return m_book.m_filename;
    return m_book.m_filename + QStringLiteral("  (") + TrMsg(QStringLiteral("sola lettura")) +
           QLatin1Char(')');
}

void TmainForm::ImpostaMenu(bool valore)
{
    for (ActionId id :
         {ActionId::Salvaconnome1, ActionId::Chiudi1, ActionId::Esporta1, ActionId::EsportainTXT1,
          ActionId::EsportainHTML1, ActionId::EsportaiparagrafiinHTML1,
          ActionId::EsportafileGraphviz1, ActionId::Visualizzagrigliadistato1,
          ActionId::Verificalibro1, ActionId::Shuffledeiparagrafi1})
        m_actions->get(id)->setEnabled(valore);
    for (QToolButton *b : {htmlbtn, graphexportbtn, RTFbtn, shufflebtn, checkbtn})
        b->setEnabled(valore);
}

void TmainForm::ResettaLibro()
{
    traceon = false;
    tracelist->clear();
    if (m_graphs)
        m_graphs->traceReset(); // its captions and list say so too
    forgetSearchWord();         // a search of the old book must not step through the new one
    cercaEdit->clear();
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
    setNumeroEditor(1);
    clearHistory();
    m_bookIsUtf8 = false;
    applyEditorFont(m_settings.LastFontStyle);
    m_sideBarPanel->setText(TrMsg(QStringLiteral("Benvenuti in Ramifex!")));
    ImpostaMenu(false);
    refreshCheckForm(); // its rows name paragraphs of the book just closed
    if (m_exports)
        m_exports->bookReset(); // the next book's RTF must not go over this one's
    updateCaption();
}

void TmainForm::showLoadResult(const LoadResult &result)
{
    m_bCambioParagrafo = true;
    titololibroedit->setText(m_book.libro_titolo);
    versionelibroEdit->setText(m_book.libro_versione);
    autorelibroedit->setText(m_book.libro_autore);
    m_bCambioParagrafo = false;
    refreshTitleList(result.titles);
    setBookPicture(true);
    m_sideBarPanel->setText(bookStatusText());
    ImpostaMenu(true);
    FillGrid(nullptr, -1);
    clearHistory(); // its numbers named another book, or the numbers before a renumbering
    refreshCheckForm();
}

LoadOptions TmainForm::loadOptions() const
{
    LoadOptions options;
    options.symbols = LinkSymbols{m_settings.config.link_in, m_settings.config.link_out};
    options.textFormat.font = m_settings.LastFontStyle.name;
    options.askContinue = [](const QString &question) {
        return UserDialogs::instance().confirm(UserDialogs::Icon::Error, question);
    };
    return options;
}

bool TmainForm::apriLibro(const QString &path)
{
    const LoadOptions options = loadOptions();
    // Read into a book of its own: the open book is replaced only by a book that was read.
    Book read;
    const LoadResult result = CaricaLibro(read, path, options);
    if (!result.ok()) {
        UserDialogs::instance().message(UserDialogs::Icon::Error, result.message);
        return false;
    }
    ResettaLibro();
    m_gridModel->clear();
    m_book = std::move(read);
    m_bookIsUtf8 = result.layout == 4;
    showLoadResult(result);
    SettaModificato(false);
    return true;
}

bool TmainForm::offerToSave()
{
    if (!m_book.modificato)
        return true;
    switch (UserDialogs::instance().askSaveChanges(
        TrMsg(QStringLiteral("Il libro è stato modificato. Salvare le modifiche?")))) {
    case UserDialogs::SaveChoice::Save:
        return Salva1Click() && !m_book.modificato;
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
    if (apriLibro(path))
        forgetUndo();
}

bool TmainForm::bookDropped(const QString &path)
{
    if (!offerToSave())
        return false;
    // The undo copy belongs to the book that was open before.
    if (apriLibro(path))
        forgetUndo();
    return true;
}

void TmainForm::Chiudi1Click()
{
    // Asked only when something would be lost.
    if (!offerToSave())
        return;
    ResettaLibro();
    forgetUndo();
    setBookPicture(false);
}

void TmainForm::forgetUndo()
{
    if (m_shuffle)
        m_shuffle->forgetUndo();
    else
        m_actions->get(ActionId::Undoshuffle1)->setEnabled(false);
}

void TmainForm::shufflebtnClick()
{
    if (m_shuffle)
        m_shuffle->shufflebtnClick();
}

void TmainForm::Undoshuffle1Click()
{
    if (m_shuffle)
        m_shuffle->Undoshuffle1Click();
}

void TmainForm::clearTrace()
{
    tracelist->clear();
    clearHistory();
}

void TmainForm::copyHeaderFields()
{
    m_book.libro_titolo = titololibroedit->text();
    m_book.libro_versione = versionelibroEdit->text();
    m_book.libro_autore = autorelibroedit->text();
}

bool TmainForm::scriviLibro(const QString &path, bool backup)
{
    copyHeaderFields();
    // Said before anything is touched, with the way out the author has.
    const QString refusal = writeRefusal(path);
    if (!refusal.isEmpty()) {
        Log(QStringLiteral("scriviLibro"), refusal, 1);
        if (UserDialogs::instance().confirm(
                UserDialogs::Icon::Warning,
                refusal + QLatin1Char('\n') +
                    TrMsg(QStringLiteral("Salvare il libro altrove con \"Salva con nome\"?"))))
            return saveAsDialog();
        return false;
    }
    SaveOptions options = saveOptions();
    options.backup = backup;
    const bool utf8 = BookNeedsUtf8(m_book, options);
    if (utf8 && !m_bookIsUtf8) {
        UserDialogs::instance().message(
            UserDialogs::Icon::Information,
            TrMsg(QStringLiteral("Questo libro contiene caratteri che le versioni precedenti di "
                                 "Ramifex non sanno leggere: viene salvato in un formato che "
                                 "esse non possono aprire.")));
    }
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
    m_bookIsUtf8 = utf8;
    m_sideBarPanel->setText(bookStatusText());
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

bool TmainForm::Salva1Click()
{
    AddBtnClick();
    if (m_book.listaParagrafi.isEmpty()) {
        UserDialogs::instance().message(UserDialogs::Icon::Information,
                                        TrMsg(QStringLiteral("Niente da salvare!")));
        return false;
    }
    bool saved = false;
    if (!m_book.m_filename.isEmpty()) {
        saved = scriviLibro(m_book.m_filename, true);
    } else {
        saved = saveAsDialog();
    }
    if (saved)
        setBookPicture(true);
    forgetUndo();
    return saved;
}

bool TmainForm::Salvaconnome1Click()
{
    AddBtnClick();
    if (m_book.listaParagrafi.isEmpty()) {
        UserDialogs::instance().message(UserDialogs::Icon::Information,
                                        TrMsg(QStringLiteral("Niente da salvare!")));
        return false;
    }
    if (!saveAsDialog())
        return false;
    forgetUndo();
    return true;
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

void TmainForm::closeEvent(QCloseEvent *e)
{
    Log(QStringLiteral("FormClose"), QStringLiteral("FormClose"), 3);
    if (!offerToSave()) {
        e->ignore();
        return;
    }
    forgetUndo();
    if (!m_book.m_filename.isEmpty())
        QFile::remove(shuffle::undoCopyPath(m_book.m_filename)); // one a crash left behind
    m_settings.m_filename = m_book.m_filename;
    m_gridModel->clear();
    m_book.listaParagrafi.clear();
    SaveConfig(cfgfilename, m_settings);
    e->accept();
}

void TmainForm::Importadatesto1Click()
{
    if (!importform || m_rewritingFont)
        return;
    // Text typed into an empty book is a paragraph too: the imported book must not replace it.
    if (!paragrafoedit->document()->isEmpty())
        AddBtnClick();
    if (!m_book.listaParagrafi.isEmpty()) {
        const QString text =
            TrMsg(QStringLiteral("Chiudere o salvare il file aperto prima di procedere!"));
        Log(QStringLiteral("Importadatesto1Click"), text, 1);
        UserDialogs::instance().message(UserDialogs::Icon::Error, text);
        return;
    }
    importform->setLinkSymbols(m_settings.config.link_in, m_settings.config.link_out);
    importform->setLanguage(m_settings.config.language);
    importform->exec();
    if (!importform->imported())
        return;
    if (apriLibro(importform->outputPath()))
        forgetUndo();
}

bool TmainForm::recoverBook(const QString &copyFile, const QString &bookPath)
{
    if (!apriLibro(copyFile))
        return false;
    // The next save writes the book in its own place, with the usual backups.
    m_book.m_filename = bookPath;
    m_sideBarPanel->setText(bookPath.isEmpty() ? TrMsg(QStringLiteral("Benvenuti in Ramifex!"))
                                               : bookPath);
    SettaModificato(true);
    return true;
}

QString TmainForm::dialogDir() const
{
    if (!m_book.m_filename.isEmpty()) {
        const QFileInfo book(m_book.m_filename);
        if (book.absoluteDir().exists())
            return book.absolutePath();
    }
    if (!m_settings.lastDir.isEmpty() && QFileInfo(m_settings.lastDir).isDir())
        return m_settings.lastDir;
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty() && QFileInfo(documents).isDir())
        return documents;
    return QDir::homePath();
}

void TmainForm::rememberDir(const QString &path)
{
    if (path.isEmpty())
        return;
    m_settings.lastDir = QFileInfo(path).absolutePath();
    if (importform)
        importform->setStartDir(dialogDir());
}
