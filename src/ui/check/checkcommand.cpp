#include "ui/check/checkcommand.h"

#include "core/check/bookcheck.h"
#include "core/document/bookdocument.h"
#include "core/i18n/trmsg.h"
#include "core/recovery/snapshot.h"
#include "core/settings/config.h"
#include "core/settings/settingsstore.h"
#include "core/spelling/spellchecker.h"
#include "ui/check/checkform.h"
#include "ui/common/userdialogs.h"
#include "ui/i18n/languageapplier.h"

#include <QThread>
#include <QTimer>

CheckCommand::CheckCommand(BookDocument *document, SettingsStore *settings, QWidget *window,
                           const QString &gfxDir)
    : QObject(window), m_document(document), m_settings(settings), m_window(window),
      m_gfxDir(gfxDir)
{
    // Its rows name paragraphs of the book it checked.
    connect(document, &BookDocument::bookReplaced, this, &CheckCommand::refreshCheckForm);
    // An apply, a deletion or a flag changes what it finds: checked again once the change is
    // done, however many paragraphs it touched.
    m_refresh.setSingleShot(true);
    m_refresh.setInterval(0);
    connect(&m_refresh, &QTimer::timeout, this, &CheckCommand::refreshCheckForm);
    connect(document, &BookDocument::paragraphChanged, &m_refresh, qOverload<>(&QTimer::start));
    connect(document, &BookDocument::paragraphsRemoved, &m_refresh, qOverload<>(&QTimer::start));
}

CheckCommand::~CheckCommand()
{
    waitForWorker();
}

void CheckCommand::setSpeller(SpellChecker *speller)
{
    m_speller = speller;
    // Another language, a word added or ignored: the spelling findings change.
    connect(speller, &SpellChecker::changed, this, [this] {
        if (m_form && m_form->spellingWanted())
            refreshCheckForm();
    });
}

TcheckForm *CheckCommand::form() const
{
    return m_form;
}

void CheckCommand::checkBook()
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
        connect(m_form, &TcheckForm::nameChosen, this, &CheckCommand::nameChosen);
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
    m_refresh.stop(); // this check sees every change made so far
    ++m_generation;
    // A closed window is checked again when it is shown.
    if (!m_form || !m_form->isVisible())
        return;
    m_form->setResult(CheckBook(m_document->book().listaParagrafi, m_document->linkSymbols()));
    if (!m_form->spellingWanted() || !m_speller) {
        m_form->showSpellingState(false);
        return;
    }
    if (!m_speller->hasDictionary()) {
        m_form->showSpellingState(false, m_speller->missingDictionaryMessage());
        return;
    }
    m_form->showSpellingState(true);
    if (!m_worker)
        startSpelling(); // else the running one starts it again when it ends
}

void CheckCommand::startSpelling()
{
    m_workerGeneration = m_generation;
    // The worker reads its own copy: the author keeps editing the book meanwhile.
    std::shared_ptr<const Book> copy(copyBook(m_document->book()));
    const LinkSymbols symbols = m_document->linkSymbols();
    const SpellChecker *speller = m_speller;
    auto result = std::make_shared<CheckResult>();
    m_workerResult = result;
    m_worker.reset(QThread::create([copy, symbols, speller, result] {
        *result = CheckBook(copy->listaParagrafi, symbols, speller);
    }));
    connect(m_worker.get(), &QThread::finished, this, &CheckCommand::spellingDone);
    m_worker->start(QThread::LowPriority);
}

void CheckCommand::waitForWorker()
{
    if (!m_worker)
        return;
    m_worker->wait();
    m_worker.reset();
    m_workerResult.reset();
}

void CheckCommand::spellingDone()
{
    if (!m_worker)
        return; // dropped by a wait
    m_worker->wait();
    m_worker.reset();
    const std::shared_ptr<CheckResult> result = std::move(m_workerResult);
    if (!m_form || !m_form->isVisible() || !m_form->spellingWanted() || !m_speller)
        return;
    if (m_workerGeneration != m_generation) {
        startSpelling(); // the book or the request changed meanwhile
        return;
    }
    m_form->setResult(*result);
    m_form->showSpellingState(false);
    Q_EMIT spellingShown();
}
