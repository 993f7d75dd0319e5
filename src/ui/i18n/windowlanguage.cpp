/*
 * Applies the configured interface language to one window and, through retranslateWindows, to
 * every dialog it owns. translate sets the Translator's language, installs Qt's catalogue, applies
 * the language lines to the window, copies button hints with shortcuts to their actions, then
 * emits translated even when reading failed. retranslateWindows does the same, then re-reads the
 * dialogs and emits retranslated.
 */
#include "ui/i18n/windowlanguage.h"

#include "core/i18n/translator.h"
#include "core/i18n/trmsg.h"
#include "core/settings/log.h"
#include "core/settings/settingsstore.h"
#include "ui/common/userdialogs.h"
#include "ui/i18n/languageapplier.h"
#include "ui/i18n/qttranslations.h"

#include <QAction>
#include <QToolButton>
#include <QWidget>

namespace {
const QString kUnreadable =
    QStringLiteral("Errore nel caricare i file delle lingue. Reinstallare il programma");
} // namespace

WindowLanguage::WindowLanguage(QWidget *window, const SettingsStore *settings)
    : QObject(window), m_window(window), m_settings(settings)
{}

void WindowLanguage::reportUnreadable(const QString &error)
{
    if (!error.isEmpty())
        UserDialogs::instance().message(UserDialogs::Icon::Error, TrMsg(kUnreadable));
}

void WindowLanguage::translate()
{
    const int language = m_settings->get().config.language;
    Translator::instance().setLanguage(language);
    // A missing Qt catalogue is only logged; the program's own texts are still loaded.
    if (!QtTranslations::apply(language))
        Log(QStringLiteral("DoTranslate"),
            QtTranslations::catalogueName(language) + QStringLiteral(".qm"), 2);
    const QString error = LanguageApplier::LoadLanguage(m_window);
    addShortcutsToHints();
    Q_EMIT translated();
    // The error is logged and shown only after translated() is emitted, so the window's own texts
    // are already updated.
    if (!error.isEmpty()) {
        Log(QStringLiteral("DoTranslate"), TrMsg(kUnreadable), 1);
        reportUnreadable(error);
    }
}

void WindowLanguage::retranslateWindows()
{
    translate();
    if (!LanguageApplier::RetranslateDialogs(m_window))
        UserDialogs::instance().message(UserDialogs::Icon::Error, TrMsg(kUnreadable));
    Q_EMIT retranslated();
}

void WindowLanguage::addShortcutsToHints()
{
    // The language file names the buttons; their hints go to the actions they show.
    for (QToolButton *button : std::as_const(m_buttons)) {
        QAction *action = button->defaultAction();
        if (!action)
            continue;
        QString hint = button->toolTip();
        const QKeySequence keys = action->shortcut();
        const QString suffix =
            keys.isEmpty()
                ? QString()
                : QStringLiteral(" (") + keys.toString(QKeySequence::NativeText) + QLatin1Char(')');
        // The endsWith check stops a repeated run from adding the shortcut twice when the hint
        // already carries it. Example: "Salva" with Ctrl+S becomes "Salva (Ctrl+S)".
        if (!suffix.isEmpty() && !hint.endsWith(suffix))
            hint += suffix;
        // Set even without a shortcut, so the action always takes the button's hint.
        action->setToolTip(hint);
    }
}
