// The book as a file: open, drop, close, save, save as, import, and the question before unsaved
// changes would be lost.

#include "ui/file/filecommands.h"

#include "core/document/bookdocument.h"
#include "core/i18n/trmsg.h"
#include "core/model/samefile.h"
#include "core/settings/config.h"
#include "core/settings/log.h"
#include "core/settings/settingsstore.h"
#include "core/shuffle/undocopy.h"
#include "ui/common/appactions.h"
#include "ui/common/dialogdirs.h"
#include "ui/common/userdialogs.h"
#include "ui/import/importform.h"
#include "ui/session/editsession.h"

#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QTextDocument>

namespace {

const QString kBookFilter = QStringLiteral("Libro Game (*.rfx)|*.rfx|Tutti i file (*.*)|*.*");

/** The link-error question of the reader, asked as an error box. */
bool askContinue(const QString &question)
{
    return UserDialogs::instance().confirm(UserDialogs::Icon::Error, question);
}

/** A name typed without an extension gets the book extension. */
QString withBookExtension(const QString &path)
{
    if (path.isEmpty() || !QFileInfo(path).suffix().isEmpty())
        return path;
    return path + QStringLiteral(".rfx");
}

} // namespace

FileCommands::FileCommands(EditSession *session, SettingsStore *settings,
                           const QString &resourceDir, QWidget *window)
    : QObject(window), m_session(session), m_doc(session->document()), m_settings(settings),
      m_resourceDir(resourceDir), m_window(window)
{}

void FileCommands::connectCommands(AppActions &actions)
{
    connect(actions.get(ActionId::Carica1), &QAction::triggered, this, &FileCommands::open);
    connect(actions.get(ActionId::Chiudi1), &QAction::triggered, this, &FileCommands::close);
    connect(actions.get(ActionId::Salva1), &QAction::triggered, this, &FileCommands::save);
    connect(actions.get(ActionId::Salvaconnome1), &QAction::triggered, this, &FileCommands::saveAs);
    connect(actions.get(ActionId::Importadatesto1), &QAction::triggered, this,
            &FileCommands::importText);
    // Nothing to save until the book holds unsaved changes.
    connect(m_doc, &BookDocument::modifiedChanged, actions.get(ActionId::Salva1),
            &QAction::setEnabled);
}

void FileCommands::openAtStart(const QStringList &arguments)
{
    QStringList parts;
    for (const QString &a : arguments) {
        if (a.isEmpty())
            break;
        parts << a;
    }
    const QString named = parts.join(QLatin1Char(' '));
    const QString last = m_settings->get().m_filename;
    if (!named.isEmpty()) {
        openPath(named);
    } else if (!last.isEmpty()) {
        if (QFileInfo::exists(last))
            openPath(last);
        else
            m_settings->change([](Settings &s) { s.m_filename.clear(); });
    }
}

void FileCommands::windUp()
{
    m_doc->forgetUndo();
    if (!m_doc->path().isEmpty())
        QFile::remove(shuffle::undoCopyPath(m_doc->path())); // one a crash left behind
    m_settings->change([this](Settings &s) { s.m_filename = m_doc->path(); });
}

void FileCommands::createDialogs()
{
    if (!m_import)
        m_import = new Timportform(m_resourceDir, m_window);
}

QString FileCommands::statusText() const
{
    const QString path = m_doc->path();
    if (path.isEmpty() || BookDocument::writeRefusal(path).isEmpty())
        return path;
    return path + QStringLiteral("  (") + TrMsg(QStringLiteral("sola lettura")) + QLatin1Char(')');
}

bool FileCommands::openPath(const QString &path)
{
    // Only a book that was read replaces the open one.
    const LoadResult result = m_doc->open(path, askContinue);
    if (!result.ok()) {
        UserDialogs::instance().message(UserDialogs::Icon::Error, result.message);
        return false;
    }
    return true;
}

bool FileCommands::offerToSave()
{
    if (!m_doc->isModified())
        return true;
    switch (UserDialogs::instance().askSaveChanges(
        TrMsg(QStringLiteral("Il libro è stato modificato. Salvare le modifiche?")))) {
    case UserDialogs::SaveChoice::Save:
        return save() && !m_doc->isModified();
    case UserDialogs::SaveChoice::Discard:
        return true;
    case UserDialogs::SaveChoice::Cancel:
        break;
    }
    return false;
}

void FileCommands::open()
{
    if (!offerToSave())
        return;
    const QString path = UserDialogs::instance().openFile(dialogDir(), qtFileFilter(kBookFilter));
    if (path.isEmpty())
        return;
    rememberDir(path);
    openPath(path);
}

bool FileCommands::dropped(const QString &path)
{
    if (!offerToSave())
        return false;
    openPath(path);
    return true;
}

void FileCommands::close()
{
    // Asked only when something would be lost.
    if (!offerToSave())
        return;
    m_doc->close(); // the views follow its signal
    Q_EMIT closed();
}

bool FileCommands::write(const QString &path, bool backup)
{
    m_doc->applyPendingEdits(true);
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
    if (!m_settings->get().utf8NoteShown && m_doc->utf8NoticeDue()) {
        m_settings->change([](Settings &s) { s.utf8NoteShown = true; });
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
    Q_EMIT saved();
    return true;
}

bool FileCommands::save()
{
    m_session->apply();
    if (m_doc->book().listaParagrafi.isEmpty()) {
        UserDialogs::instance().message(UserDialogs::Icon::Information,
                                        TrMsg(QStringLiteral("Niente da salvare!")));
        return false;
    }
    // A save that fails or is given up keeps the undo copy: the book was not written.
    return !m_doc->path().isEmpty() ? write(m_doc->path(), true) : saveAsDialog();
}

bool FileCommands::saveAs()
{
    m_session->apply();
    if (m_doc->book().listaParagrafi.isEmpty()) {
        UserDialogs::instance().message(UserDialogs::Icon::Information,
                                        TrMsg(QStringLiteral("Niente da salvare!")));
        return false;
    }
    return saveAsDialog();
}

bool FileCommands::saveAsDialog()
{
    const QString path = withBookExtension(UserDialogs::instance().saveFile(
        dialogDir(), qtFileFilter(kBookFilter), QStringLiteral("rfx")));
    if (path.isEmpty())
        return false;
    rememberDir(path);
    return write(path, false);
}

void FileCommands::importText()
{
    if (m_busy && m_busy())
        return;
    // Text typed into an empty book is a paragraph too: the imported book must not replace it.
    if (!m_session->textDocument()->isEmpty())
        m_session->apply();
    if (!m_doc->book().listaParagrafi.isEmpty()) {
        const QString text =
            TrMsg(QStringLiteral("Chiudere o salvare il file aperto prima di procedere!"));
        Log(QStringLiteral("Importadatesto1Click"), text, 1);
        UserDialogs::instance().message(UserDialogs::Icon::Error, text);
        return;
    }
    createDialogs();
    m_import->setLinkSymbols(m_doc->linkSymbols().in, m_doc->linkSymbols().out);
    m_import->setLanguage(m_settings->get().config.language);
    m_import->setStartDir(dialogDir());
    m_import->exec();
    if (!m_import->imported())
        return;
    openPath(m_import->outputPath());
}

QString FileCommands::dialogDir() const
{
    return dialogdirs::dialogDir(*m_doc, m_settings->get());
}

void FileCommands::rememberDir(const QString &path)
{
    dialogdirs::rememberDir(*m_settings, path);
}
