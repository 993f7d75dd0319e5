// Moving through the book as a reader would: link buttons, F1 to F10, one step back, and the
// history of moves (Alt+Left, Alt+Right).

#include "ui/editor/editorpanel.h"

#include "core/i18n/trmsg.h"
#include "core/model/links.h"
#include "core/settings/config.h"
#include "core/settings/settingsstore.h"
#include "ui/common/appactions.h"
#include "ui/session/editsession.h"

#include <QAction>
#include <QPushButton>
#include <QShortcut>

void EditorPanel::connectNavigation()
{
    for (int i = 0; i < int(bottoni.size()); ++i)
        connect(bottoni[size_t(i)], &QPushButton::clicked, this, [this, i] { followLink(i); });
    // Keys act only on enabled buttons, so a key for a hidden or unreachable button does nothing.
    const auto press = [this](int n) {
        if (bottoni[size_t(n)]->isEnabled())
            bottoni[size_t(n)]->click();
    };
    for (int n = 0; n < 10; ++n) {
        // This relies on the ten go-to actions having consecutive ids from Action_GoToPar1.
        connect(m_actions->get(ActionId(int(ActionId::Action_GoToPar1) + n)), &QAction::triggered,
                this, [press, n] { press(n); });
    }
    // The links after the tenth: Alt and the digit, wherever the keyboard is in the window.
    for (int n = 10; n < 20 && n < int(bottoni.size()); ++n) {
        auto *key = new QShortcut(QKeySequence(linkKey(n)), this);
        // The window context makes Alt+digit work whatever control has focus.
        key->setContext(Qt::WindowShortcut);
        connect(key, &QShortcut::activated, this, [press, n] { press(n); });
    }
    // Back and F12 use goBack. Alt+Left and Alt+Right move through the history instead.
    connect(backbtn, &QPushButton::clicked, m_session, &EditSession::goBack);
    connect(m_actions->get(ActionId::Action_GoToParBack), &QAction::triggered, m_session,
            &EditSession::goBack);
    connect(m_actions->get(ActionId::Indietro1), &QAction::triggered, m_session,
            &EditSession::historyBack);
    connect(m_actions->get(ActionId::Avanti1), &QAction::triggered, m_session,
            &EditSession::historyForward);
}

void EditorPanel::showLinkButtons(const QList<qint32> &targets)
{
    int b = 0;
    for (const qint32 target : targets) {
        // Targets beyond the number of buttons are not shown.
        if (b >= int(bottoni.size()))
            break;
        QPushButton *button = bottoni[size_t(b)];
        button->setText(QString::number(target));
        // Wide enough for the number it shows: 3248 must not read as 324.
        button->setFixedWidth(
            qMax(30, button->fontMetrics().horizontalAdvance(button->text()) + 12));
        // A missing target the number field could never hold cannot be opened or created.
        const bool reachable = m_doc->book().listaParagrafi.find(target) >= 0 ||
                               (target >= 1 && target <= BookDocument::kMaxNumero);
        button->setEnabled(reachable);
        button->setToolTip(reachable
                               ? linkKey(b)
                               : TrMsg(QStringLiteral("Il link ")) + m_doc->linkSymbols().in +
                                     button->text() + m_doc->linkSymbols().out +
                                     TrMsg(QStringLiteral(" porta a un numero fuori da 1 a 999: il "
                                                          "paragrafo non viene creato.")));
        button->show();
        ++b;
    }
    for (; b < int(bottoni.size()); ++b) {
        QPushButton *button = bottoni[size_t(b)];
        button->hide();
        // Leftover buttons lose their text, so a stale number is never followed.
        button->setText(QString());
        button->setEnabled(false);
    }
}

QString EditorPanel::linkKey(int button)
{
    // For example, 0 gives F1, 9 gives F10, 10 gives Alt+1, 18 gives Alt+9 and 19 gives Alt+0,
    // since (19 - 9) % 10 is 0. Any index from 20 up gives an empty string.
    if (button < 10)
        return QStringLiteral("F%1").arg(button + 1);
    if (button < 20)
        return QStringLiteral("Alt+%1").arg((button - 9) % 10);
    return QString();
}

void EditorPanel::followLink(int button)
{
    // The session gets the target number as the button shows it, as text.
    m_session->followLink(bottoni[size_t(button)]->text());
}

void EditorPanel::updateHistoryActions()
{
    // These run on each historyChanged, so Alt+Left and Alt+Right are enabled only when there is a
    // step to take.
    m_actions->get(ActionId::Indietro1)->setEnabled(m_session->canGoBack());
    m_actions->get(ActionId::Avanti1)->setEnabled(m_session->canGoForward());
}
