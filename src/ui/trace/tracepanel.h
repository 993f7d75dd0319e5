#pragma once

#include <QWidget>

class AppActions;
class QLabel;
class QListView;
class ReadingTrace;
class QPushButton;

/**
 * The reading trace's column: its caption, its five buttons and the list of visits. Each button
 * stands for a command of the Trace menu: its action says whether it works and what it does.
 */
class TracePanel : public QWidget
{
    Q_OBJECT

public:
    explicit TracePanel(AppActions *actions, QWidget *parent = nullptr);

    /** Lists `trace`, usable while it records. */
    void setTrace(ReadingTrace *trace);

private:
    QLabel *Label3 = nullptr;
    QPushButton *tracebtn = nullptr, *deltrace = nullptr, *savetrace = nullptr,
                *grapftracebtn = nullptr, *grafototalebtn = nullptr;
    QListView *tracelist = nullptr;
};
