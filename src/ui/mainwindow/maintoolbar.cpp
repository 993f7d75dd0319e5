/*
 * Builds the book tool bar: eight tool buttons, each set to show an AppActions entry as its
 * default action, so the action alone carries the button's state, shortcut, hint and picture.
 * loadPictures must run after construction. It checks the tool bar's picture files and those of
 * the editor and the search bar, and sets the icons on the buttons' actions. showBookOpen then
 * switches the open command between the closed and the open book.
 */
#include "ui/mainwindow/maintoolbar.h"

#include "core/i18n/trmsg.h"
#include "core/settings/log.h"
#include "ui/common/appactions.h"
#include "ui/common/pictures.h"
#include "ui/common/toolbutton.h"
#include "ui/common/userdialogs.h"

#include <QAction>
#include <QFileInfo>
#include <QToolButton>

MainToolBar::MainToolBar(AppActions *actions, const QString &gfxDir, QWidget *parent)
    : QToolBar(parent), m_actions(actions), m_gfxDir(gfxDir)
{
    setWindowTitle(QStringLiteral("Libro"));
    setObjectName(QStringLiteral("AdvToolBar1"));
    setIconSize(QSize(40, 40));
    immagine = makeToolButton("immagine", QStringLiteral("Apri un libro"), this);
    savebtn = makeToolButton("savebtn", QStringLiteral("Salva il libro"), this);
    RTFbtn = makeToolButton("RTFbtn", QStringLiteral("Esporta in RTF"), this);
    shufflebtn = makeToolButton("shufflebtn", QStringLiteral("Shuffle dei paragrafi"), this);
    htmlbtn = makeToolButton("htmlbtn", QStringLiteral("Esporta in HTML"), this);
    graphexportbtn =
        makeToolButton("graphexportbtn", QStringLiteral("Esporta file Graphviz"), this);
    checkbtn = makeToolButton("checkbtn", QStringLiteral("Verifica libro"), this);
    mappabtn = makeToolButton("mappabtn", QStringLiteral("Mostra o nascondi la mappa"), this);
    // Pairs each button with the action it shows. Together with the add order below, this fixes
    // the order of the buttons on the bar.
    const std::pair<QToolButton *, ActionId> shown[] = {
        {immagine, ActionId::Carica1},        {savebtn, ActionId::Salva1},
        {RTFbtn, ActionId::Esporta1},         {shufflebtn, ActionId::Shuffledeiparagrafi1},
        {htmlbtn, ActionId::EsportainHTML1},  {graphexportbtn, ActionId::EsportafileGraphviz1},
        {checkbtn, ActionId::Verificalibro1}, {mappabtn, ActionId::Mappa1}};
    // Each button shows its action: enabled state, shortcut, hint and picture have one owner.
    for (const auto &[button, id] : shown) {
        QAction *action = actions->get(id);
        // The button's hint is copied to the action first, because the default action then gives
        // the button its tool tip.
        action->setToolTip(button->toolTip());
        // The same actions also stand in the menu bar, where their pictures are not shown.
        action->setIconVisibleInMenu(false);
        button->setDefaultAction(action);
        addWidget(button);
    }
}

// The same eight buttons, in the order they were added.
QList<QToolButton *> MainToolBar::buttons() const
{
    return {immagine, savebtn, RTFbtn, shufflebtn, htmlbtn, graphexportbtn, checkbtn, mappabtn};
}

bool MainToolBar::loadPictures()
{
    struct Picture
    {
        QToolButton *button;
        const char *normal;
        const char *hot;
    };
    // Each row names a normal and a hot picture. Rows without a button are only checked for
    // existence.
    const Picture pictures[] = {
        {immagine, "_book_off.png", "_book.png"},
        {savebtn, "_savebn.png", "_save.png"},
        {htmlbtn, "_htmlbn.png", "_html.png"},
        {graphexportbtn, "_graphbn.png", "_graph.png"},
        {RTFbtn, "_rtfbn.png", "_rtf.png"},
        {shufflebtn, "_shufflebn.png", "_shuffle.png"},
        {checkbtn, "_checkbn.png", "_check.png"},
        {mappabtn, "_mapbn.png", "_map.png"},
        // The editor's and the search bar's own, which they show themselves.
        {nullptr, "par_del.png", "par_add_modify.png"},
        {nullptr, "par_new.png", "search.png"},
        {nullptr, "annulla_filtro.png", "annulla_filtro.png"}};
    for (const Picture &p : pictures) {
        const QString normal = m_gfxDir + QLatin1Char('/') + QLatin1String(p.normal);
        const QString hot = m_gfxDir + QLatin1Char('/') + QLatin1String(p.hot);
        // The first missing file ends the loop, and buttons handled before it keep the pictures
        // already set.
        if (!QFileInfo::exists(normal) || !QFileInfo::exists(hot)) {
            Log(QStringLiteral("FormMain Create"),
                TrMsg(QStringLiteral("Error loading image files!")), 1);
            // The language is not loaded yet: this box is always in English.
            UserDialogs::instance().message(
                UserDialogs::Icon::Error,
                QStringLiteral("Error loading image files. Re-install the program! (") + normal +
                    QLatin1Char(')'));
            return false;
        }
        if (!p.button)
            continue;
        // A tool button that shows an action shows the action's picture.
        p.button->defaultAction()->setIcon(
            programPicture(m_gfxDir, QLatin1String(p.normal), QLatin1String(p.hot)));
    }
    // Also sets m_bookOpen to false, matching the closed-book picture.
    showBookOpen(false);
    return true;
}

// The hot picture is always the open book, and the normal one follows the flag. With open true,
// both pictures are the open book.
void MainToolBar::showBookOpen(bool open)
{
    m_bookOpen = open;
    m_actions->get(ActionId::Carica1)
        ->setIcon(programPicture(
            m_gfxDir, open ? QStringLiteral("_book.png") : QStringLiteral("_book_off.png"),
            QStringLiteral("_book.png")));
}
