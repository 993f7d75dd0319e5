#include "ui/trace/tracepanel.h"

#include "ui/common/appactions.h"
#include "ui/trace/readingtrace.h"

#include <QAction>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

/**
 * A push button for `action`: a click triggers it and it is enabled as the action is. Its caption
 * is the language file's, shorter than the menu's, unless `captionOfAction` (a caption that says
 * the command's state).
 */
QPushButton *pushButton(const char *name, const QString &text, QAction *action,
                        bool captionOfAction, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    QObject::connect(b, &QPushButton::clicked, action, &QAction::trigger);
    const auto follow = [b, action, captionOfAction] {
        b->setEnabled(action->isEnabled());
        // The menu's mnemonic is the menu's: beside the menu bar it would clash with a menu's.
        if (captionOfAction)
            b->setText(QString(action->text()).remove(QLatin1Char('&')));
    };
    QObject::connect(action, &QAction::changed, b, follow);
    b->setEnabled(action->isEnabled());
    return b;
}

} // namespace

TracePanel::TracePanel(AppActions *actions, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("rightPanel"));
    // As wide as the longest translated caption, never narrower than the design.
    setMinimumWidth(110);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    Label3 = new QLabel(QStringLiteral("Tracciatura"), this);
    Label3->setObjectName(QStringLiteral("Label3"));
    const auto button = [&](const char *name, const char *text, ActionId id, bool state = false) {
        return pushButton(name, QString::fromUtf8(text), actions->get(id), state, this);
    };
    tracebtn = button("tracebtn", "Attiva", ActionId::Attiva1, true);
    deltrace = button("deltrace", "Elimina", ActionId::EliminaTrace1);
    savetrace = button("savetrace", "Salva su file", ActionId::SalvaTrace1);
    grapftracebtn = button("grapftracebtn", "Mappa tracciatura", ActionId::GrafodelTrace1);
    grafototalebtn = button("grafototalebtn", "Mappa complessiva", ActionId::Grafocomplessivo1);
    tracelist = new QListView(this);
    tracelist->setObjectName(QStringLiteral("tracelist"));
    tracelist->setEnabled(false);
    tracelist->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tracelist->setFont(QFont(QStringLiteral("Courier New")));
    // The buttons' captions set the column's width, not the list's own wish.
    tracelist->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Expanding);
    for (QWidget *w : std::initializer_list<QWidget *>{Label3, tracebtn, deltrace, savetrace,
                                                       grapftracebtn, grafototalebtn})
        layout->addWidget(w);
    layout->addWidget(tracelist, 1);
}

void TracePanel::setTrace(ReadingTrace *trace)
{
    tracelist->setModel(trace);
    tracelist->setEnabled(trace->isTracing());
    connect(trace, &ReadingTrace::tracingChanged, tracelist, &QWidget::setEnabled);
}
