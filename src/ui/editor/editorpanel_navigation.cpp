// Moving through the book as a reader would: link buttons, F1 to F10, one step back, and the
// history of moves (Alt+Left, Alt+Right).

#include "editorpanel.h"

#include "editor/appactions.h"
#include "editor/numberfield.h"
#include "i18n/trmsg.h"
#include "model/links.h"
#include "settings/config.h"

#include <QAction>
#include <QPushButton>

void EditorPanel::connectNavigation()
{
    for (int i = 0; i < int(bottoni.size()); ++i)
        connect(bottoni[size_t(i)], &QPushButton::clicked, this, [this, i] { followLink(i); });
    for (int n = 0; n < 10; ++n) {
        connect(m_actions->get(ActionId(int(ActionId::Action_GoToPar1) + n)), &QAction::triggered,
                this, [this, n] {
                    if (bottoni[size_t(n)]->isEnabled())
                        bottoni[size_t(n)]->click();
                });
    }
    connect(backbtn, &QPushButton::clicked, this, &EditorPanel::backClick);
    connect(m_actions->get(ActionId::Action_GoToParBack), &QAction::triggered, this,
            &EditorPanel::backClick);
    connect(m_actions->get(ActionId::Indietro1), &QAction::triggered, this,
            &EditorPanel::historyBack);
    connect(m_actions->get(ActionId::Avanti1), &QAction::triggered, this,
            &EditorPanel::historyForward);
}

void EditorPanel::CreaBottoni(const QList<qint32> &targets)
{
    int b = 0;
    for (const qint32 target : targets) {
        if (b >= int(bottoni.size()))
            break;
        QPushButton *button = bottoni[size_t(b)];
        button->setText(QString::number(target));
        // Wide enough for the number it shows: 3248 must not read as 324.
        button->setFixedWidth(
            qMax(30, button->fontMetrics().horizontalAdvance(button->text()) + 12));
        // A missing target the number field could never hold cannot be opened or created.
        const bool reachable = m_doc->book().listaParagrafi.find(target) >= 0 ||
                               (target >= 1 && target <= NumberField::kMaxNumber);
        button->setEnabled(reachable);
        button->setToolTip(reachable
                               ? (b < 10 ? QStringLiteral("F%1").arg(b + 1) : QString())
                               : TrMsg(QStringLiteral("Il link ")) + m_settings->config.link_in +
                                     button->text() + m_settings->config.link_out +
                                     TrMsg(QStringLiteral(" porta a un numero fuori da 1 a 999: il "
                                                          "paragrafo non viene creato.")));
        button->show();
        ++b;
    }
    for (; b < int(bottoni.size()); ++b) {
        QPushButton *button = bottoni[size_t(b)];
        button->hide();
        button->setText(QString());
        button->setEnabled(false);
    }
}

void EditorPanel::goToKey(const QString &key)
{
    // A target that names no paragraph puts its number in the field, so that the next apply
    // creates the target instead of overwriting the paragraph just left.
    qint32 number = 0;
    if (m_doc->book().listaParagrafi.find(key) < 0 && ConvertiNumero(key, &number) && number >= 1)
        setNumeroEditor(number);
    vaiOCrea(key);
}

void EditorPanel::followLink(int button)
{
    const QString target = bottoni[size_t(button)]->text();
    AddBtnClick();
    m_doc->setPreviousParagraph(numeroedit->value());
    goToKey(target);
}

void EditorPanel::backClick()
{
    AddBtnClick();
    if (m_doc->book().paragrafoprec > 0)
        goToKey(QString::number(m_doc->book().paragrafoprec));
}

void EditorPanel::VaiAlParagrafo(const QString &caption)
{
    AddBtnClick();
    m_doc->setPreviousParagraph(numeroedit->value());
    const qsizetype amp = caption.indexOf(QLatin1Char('&'));
    goToKey(amp >= 0 ? caption.mid(amp + 1) : caption);
}

void EditorPanel::noteMove(qint32 from, qint32 to)
{
    // Only a paragraph of the book can be gone back to.
    if (from == to || m_quietMove || m_doc->book().listaParagrafi.find(from) < 0)
        return;
    m_history.left(from);
    updateHistoryActions();
}

void EditorPanel::walkHistory(bool forward)
{
    AddBtnClick();
    const auto exists = [this](qint32 n) { return m_doc->book().listaParagrafi.find(n) >= 0; };
    const qint32 target = forward ? m_history.forward(m_numeroEditor, exists)
                                  : m_history.back(m_numeroEditor, exists);
    if (target > 0) {
        m_quietMove = true;
        vaiOCrea(QString::number(target));
        m_quietMove = false;
    }
    updateHistoryActions();
}

void EditorPanel::historyBack()
{
    walkHistory(false);
}

void EditorPanel::historyForward()
{
    walkHistory(true);
}

void EditorPanel::clearHistory()
{
    m_history.clear();
    updateHistoryActions();
}

void EditorPanel::updateHistoryActions()
{
    m_actions->get(ActionId::Indietro1)->setEnabled(m_history.canGoBack());
    m_actions->get(ActionId::Avanti1)->setEnabled(m_history.canGoForward());
}
