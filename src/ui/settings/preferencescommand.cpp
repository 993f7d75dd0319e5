/*
 * Runs the preferences command. show() fills the dialog that createDialog() made from the store,
 * and on OK it writes the chosen font style and config into the store. It then emits
 * languageChanged() if the language changed, reconfigures the document, emits accepted(), saves,
 * sets the file association and, when asked, rewrites the book's font. Each step after change()
 * reads the store again, so it sees the accepted values.
 */
#include "ui/settings/preferencescommand.h"

#include "core/document/bookdocument.h"
#include "core/settings/association.h"
#include "core/settings/inifile.h"
#include "core/settings/log.h"
#include "core/settings/settingsstore.h"
#include "ui/common/appactions.h"
#include "ui/settings/configform.h"
#include "ui/settings/fontcommand.h"

#include <QAction>
#include <QCoreApplication>

PreferencesCommand::PreferencesCommand(BookDocument *document, SettingsStore *settings,
                                       FontCommand *font, const QString &version, QWidget *window)
    : QObject(window), m_document(document), m_settings(settings), m_font(font), m_version(version),
      m_window(window)
{}

void PreferencesCommand::connectCommands(AppActions &actions)
{
    connect(actions.get(ActionId::Preferenze1), &QAction::triggered, this,
            &PreferencesCommand::show);
}

void PreferencesCommand::createDialog(const QString &gfxDir)
{
    // Only the first call makes a dialog. Because m_dialog is a QPointer, it goes back to null if
    // that dialog is destroyed, and the next call makes a new one.
    if (!m_dialog)
        m_dialog = new Tconfigform(gfxDir, m_window);
}

void PreferencesCommand::show()
{
    if (!m_dialog || m_font->isRunning())
        return;
    Log(QStringLiteral("Preferenze1Click"), QStringLiteral("Preferenze1Click"), 3);
    // The second argument tells the dialog whether the book has any paragraphs yet.
    m_dialog->setValues(m_settings->get(), !m_document->book().listaParagrafi.isEmpty());
    if (m_dialog->exec() != QDialog::Accepted)
        return;

    const Settings chosen = m_dialog->values(m_settings->get());
    // This is compared before change() replaces the config, because afterwards both sides would be
    // equal.
    const bool otherLanguage = chosen.config.language != m_settings->config().language;
    m_settings->change([&](Settings &s) {
        s.LastFontStyle = chosen.LastFontStyle;
        s.config = chosen.config;
        s.m_filename = m_document->path();
    });
    // Emitted before configureDocument() and accepted(), so the windows are translated before
    // anything else reacts.
    if (otherLanguage)
        Q_EMIT languageChanged();
    configureDocument();
    Q_EMIT accepted();
    m_settings->save();
    // The settings are already saved, so a failed association is only logged, at level 1.
    if (!SetFileAssociation(m_settings->get().config.association,
                            QCoreApplication::applicationFilePath()))
        Log(QStringLiteral("Preferenze1Click"), QStringLiteral("SetFileAssociation"), 1);
    if (m_dialog->applyFontToAll())
        m_font->rewrite(m_settings->get().LastFontStyle.name, m_settings->get().LastFontStyle.size);
}

void PreferencesCommand::configureDocument()
{
    const Settings &s = m_settings->get();
    m_document->setLinkSymbols(LinkSymbols{s.config.link_in, s.config.link_out});
    m_document->setTextFont(s.LastFontStyle.name);
    m_document->setVersion(m_version);
    // The lambda captures the store pointer and not this. Each profile the document writes becomes
    // one section of the store's ini file.
    m_document->setProfileWriter([store = m_settings](const QString &book, const BookProfile &p) {
        return store->writeSection([&](IniFile &ini) { bookprofile::write(ini, book, p); });
    });
    Q_EMIT configured();
}
