#include "ui/replace/replacecommand.h"

#include "core/i18n/trmsg.h"
#include "ui/common/appactions.h"
#include "ui/common/userdialogs.h"
#include "ui/i18n/languageapplier.h"
#include "ui/replace/replacedialog.h"

#include <QAction>

ReplaceCommand::ReplaceCommand(EditSession *session, AppActions *actions, QWidget *window)
    : QObject(window), m_dialog(new ReplaceDialog(session, window))
{
    // Made at once, hidden: a language switch reaches it like the window's other dialogs.
    if (!LanguageApplier::LoadLanguage(m_dialog).isEmpty())
        UserDialogs::instance().message(
            UserDialogs::Icon::Error,
            TrMsg(QStringLiteral(
                "Errore nel caricare i file delle lingue. Reinstallare il programma")));
    m_dialog->takeTexts();
    connect(actions->get(ActionId::Sostituisci1), &QAction::triggered, this, &ReplaceCommand::open);
    // A replace is taken back from where it was made: the window's keys work in the dialog too
    // (its fields keep Ctrl+Z for their own text).
    m_dialog->addActions({actions->get(ActionId::Annulla1), actions->get(ActionId::Ripeti1)});
}

void ReplaceCommand::open()
{
    m_dialog->focusFind();
}
