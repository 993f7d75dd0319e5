#include "ui/trace/tracepanel.h"

#include "ui/trace/readingtrace.h"
#include <QLabel>

#include <QListView>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
QPushButton *pushButton(const char *name, const QString &text, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    return b;
}
} // namespace

TracePanel::TracePanel(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("rightPanel"));
    // As wide as the longest translated caption, never narrower than the design.
    setMinimumWidth(110);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    Label3 = new QLabel(QStringLiteral("Tracciatura"), this);
    Label3->setObjectName(QStringLiteral("Label3"));
    tracebtn = pushButton("tracebtn", QStringLiteral("Attiva"), this);
    deltrace = pushButton("deltrace", QStringLiteral("Elimina"), this);
    savetrace = pushButton("savetrace", QStringLiteral("Salva su file"), this);
    grapftracebtn = pushButton("grapftracebtn", QStringLiteral("Mappa tracciatura"), this);
    grafototalebtn = pushButton("grafototalebtn", QStringLiteral("Mappa complessiva"), this);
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

GraphCommands::Buttons TracePanel::buttons(QAbstractButton *graph) const
{
    return {graph, tracebtn, deltrace, savetrace, grapftracebtn, grafototalebtn};
}
