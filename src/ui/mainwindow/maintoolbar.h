#pragma once

#include <QList>
#include <QToolBar>

class AppActions;
class QToolButton;

/**
 * The book's tool bar: a button for each main command, each showing its action (enabled state,
 * shortcut, hint and picture), named as the language files know it.
 */
class MainToolBar : public QToolBar
{
    Q_OBJECT

public:
    /** `gfxDir` holds the pictures. */
    MainToolBar(AppActions *actions, const QString &gfxDir, QWidget *parent);

    QList<QToolButton *> buttons() const;
    /**
     * Gives the actions their pictures. False, said in a box, when a picture of the tool bar, the
     * editor or the search bar is missing: the program cannot go on.
     */
    bool loadPictures();
    /** The open command's picture: the book open or closed. */
    void showBookOpen(bool open);
    bool bookShownOpen() const { return m_bookOpen; }

private:
    AppActions *m_actions;
    QString m_gfxDir;
    bool m_bookOpen = false;

    QToolButton *immagine = nullptr, *savebtn = nullptr, *RTFbtn = nullptr, *shufflebtn = nullptr,
                *htmlbtn = nullptr, *graphexportbtn = nullptr, *checkbtn = nullptr,
                *mappabtn = nullptr;
};
