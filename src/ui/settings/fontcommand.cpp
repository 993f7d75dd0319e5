#include "ui/settings/fontcommand.h"

#include "core/document/bookdocument.h"
#include "core/i18n/trmsg.h"
#include "core/settings/log.h"
#include "ui/common/backgroundwork.h"
#include "ui/common/userdialogs.h"
#include "ui/session/editsession.h"

#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

#include <cmath>

FontCommand::FontCommand(EditSession *session, QWidget *host)
    : QObject(host), m_session(session), m_document(session->document()), m_host(host)
{
    // Hidden until the font of every paragraph is rewritten.
    ElabPanel = new QWidget(host);
    ElabPanel->setObjectName(QStringLiteral("ElabPanel"));
    auto *layout = new QVBoxLayout(ElabPanel);
    ElabLabel = new QLabel(QStringLiteral("In elaborazione..."), ElabPanel);
    ElabLabel->setObjectName(QStringLiteral("ElabLabel"));
    layout->addWidget(ElabLabel);
    ProgressBar1 = new QProgressBar(ElabPanel);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setRange(0, 100);
    layout->addWidget(ProgressBar1);
    ElabPanel->hide();
}

void FontCommand::showPanel()
{
    ProgressBar1->setValue(0);
    ProgressBar1->show();
    ElabPanel->adjustSize();
    ElabPanel->resize(qMax(ElabPanel->width(), 300), ElabPanel->height());
    ElabPanel->move((m_host->width() - ElabPanel->width()) / 2,
                    (m_host->height() - ElabPanel->height()) / 2);
    ElabPanel->raise();
    ElabPanel->show();
}

void FontCommand::rewrite(const QString &name, int size)
{
    if (m_running)
        return;
    Log(QStringLiteral("RiscriviFont"), QStringLiteral("RiscriviFont"), 3);
    // What the author typed is part of the book before its font changes.
    if (!m_document->book().listaParagrafi.isEmpty() || !m_session->textDocument()->isEmpty())
        m_session->apply();
    {
        BusyScope busy(m_running);
        showPanel();

        FontRewriteRequest request;
        request.name = name;
        request.size = size;
        request.textFormat.font = m_document->textFont();
        QProgressBar *bar = ProgressBar1;
        request.progress = [bar](int done, int total) {
            // Halves go to the even neighbour, as the progress was always rounded.
            const int value = total > 0 ? int(std::nearbyint(double(done) * 100.0 / total)) : 100;
            QMetaObject::invokeMethod(
                bar, [bar, value] { bar->setValue(value); }, Qt::QueuedConnection);
        };
        // The panel moves, but no click or key starts another command meanwhile.
        request.run = runInBackground;
        m_document->rewriteFont(request);
        ProgressBar1->setValue(100);
        ProgressBar1->hide();
        ElabPanel->hide();
        m_session->reload(); // the paragraph held, in its new font
    }
    UserDialogs::instance().message(UserDialogs::Icon::Information,
                                    TrMsg(QStringLiteral("Processo concluso")));
}
