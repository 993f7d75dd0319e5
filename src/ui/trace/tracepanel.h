#pragma once

#include "ui/trace/graphcommands.h"

#include <QWidget>

class QLabel;
class QListView;
class ReadingTrace;
class QPushButton;

/** The reading trace's column: its caption, its five buttons and the list of visits. */
class TracePanel : public QWidget
{
    Q_OBJECT

public:
    explicit TracePanel(QWidget *parent = nullptr);

    /** Lists `trace`, usable while it records. */
    void setTrace(ReadingTrace *trace);
    /** The trace buttons for the graph commands; `graph` is the toolbar's book graph. */
    GraphCommands::Buttons buttons(QAbstractButton *graph) const;

private:
    QLabel *Label3 = nullptr;
    QPushButton *tracebtn = nullptr, *deltrace = nullptr, *savetrace = nullptr,
                *grapftracebtn = nullptr, *grafototalebtn = nullptr;
    QListView *tracelist = nullptr;
};
