#include "checkcommand.h"

#include "check/bookcheck.h"
#include "check/checkform.h"
#include "common/userdialogs.h"
#include "document/bookdocument.h"
#include "i18n/languageapplier.h"
#include "i18n/trmsg.h"
#include "settings/config.h"

CheckCommand::CheckCommand(BookDocument *document, const Settings *settings, QWidget *window,
                           const QString &gfxDir)
    : QObject(window), m_document(document), m_settings(settings), m_window(window),
      m_gfxDir(gfxDir)
{
    // Its rows name paragraphs of the book it checked.
    connect(document, &BookDocument::bookReplaced, this, &CheckCommand::refreshCheckForm);
}

TcheckForm *CheckCommand::form() const
{
    return m_form;
}

void CheckCommand::Verificalibro1Click()
{
    m_document->applyPendingEdits();
    if (!m_form) {
        m_form = new TcheckForm(m_gfxDir, m_window);
        if (!LanguageApplier::LoadLanguage(m_form).isEmpty())
            UserDialogs::instance().message(
                UserDialogs::Icon::Error,
                TrMsg(QStringLiteral(
                    "Errore nel caricare i file delle lingue. Reinstallare il programma")));
        connect(m_form, &TcheckForm::refreshRequested, this, [this] {
            m_document->applyPendingEdits();
            refreshCheckForm();
        });
        // A move like any other: the paragraph being edited is applied first.
        connect(m_form, &TcheckForm::paragraphChosen, this, [this](qint32 numero) {
            m_document->applyPendingEdits();
            Q_EMIT paragraphChosen(numero);
        });
    }
    m_form->show();
    refreshCheckForm();
    m_form->raise();
    m_form->activateWindow();
}

void CheckCommand::refreshCheckForm()
{
    // A closed window is checked again when it is shown.
    if (m_form && m_form->isVisible())
        m_form->setResult(
            CheckBook(m_document->book().listaParagrafi,
                      LinkSymbols{m_settings->config.link_in, m_settings->config.link_out}));
}
