// The menu bar: which command stands in which menu, in which order.

#include "ui/mainwindow/mainmenus.h"

#include "ui/common/appactions.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

#include <initializer_list>

namespace {

/** Stands between groups of commands in a menu. */
constexpr ActionId kSeparator = ActionId(-1);

// Adds one menu to the window's menu bar and fills it with the given actions in order, putting a
// separator wherever kSeparator stands. The object name is set so that the language files can
// retitle the menu. The title given here is the untranslated one.
QMenu *addMenu(QMainWindow *window, AppActions *actions, const QString &title, const QString &name,
               std::initializer_list<ActionId> ids)
{
    QMenu *menu = window->menuBar()->addMenu(title);
    menu->setObjectName(name);
    for (ActionId id : ids) {
        // Tested before get, so the actions are never asked for kSeparator.
        if (id == kSeparator)
            menu->addSeparator();
        else
            menu->addAction(actions->get(id));
    }
    return menu;
}

} // namespace

MainMenus buildMainMenus(QMainWindow *window, AppActions *actions)
{
    // Only the book, view and about menus are returned. The other menus stay owned by the menu bar
    // and are not handed out.
    MainMenus menus;
    // Twee is another book format more than an export: its stories open and save from File.
    addMenu(window, actions, QStringLiteral("&File"), QStringLiteral("File1"),
            {ActionId::Carica1, ActionId::Chiudi1, ActionId::Salva1, ActionId::Salvaconnome1,
             kSeparator, ActionId::ImportadaTwee1, ActionId::EsportainTwee1, kSeparator,
             ActionId::Preferenze1, kSeparator, ActionId::Esci1});
    addMenu(window, actions, QStringLiteral("&Modifica"), QStringLiteral("Modifica1"),
            {ActionId::Annulla1, ActionId::Ripeti1, kSeparator, ActionId::Selezionatesto1,
             ActionId::Sostituisci1});
    menus.book = addMenu(window, actions, QStringLiteral("&Libro"), QStringLiteral("Libro1"),
                         {ActionId::Esporta1, ActionId::EsportainTXT1, ActionId::EsportainHTML1,
                          ActionId::EsportaiparagrafiinHTML1, ActionId::EsportafileGraphviz1,
                          ActionId::Pubblica1, kSeparator, ActionId::Importadatesto1, kSeparator,
                          ActionId::Visualizzagrigliadistato1, ActionId::Verificalibro1,
                          ActionId::Shuffledeiparagrafi1, ActionId::Undoshuffle1});
    menus.view =
        addMenu(window, actions, QStringLiteral("&Visualizza"), QStringLiteral("Visualizza1"),
                {ActionId::Indietro1, ActionId::Avanti1, kSeparator, ActionId::Mappa1});
    addMenu(window, actions, QStringLiteral("Trace"), QStringLiteral("Trace1"),
            {ActionId::Attiva1, ActionId::EliminaTrace1, ActionId::GrafodelTrace1,
             ActionId::Grafocomplessivo1, ActionId::SalvaTrace1});
    menus.about = addMenu(
        window, actions, QStringLiteral("&About"), QStringLiteral("About1"),
        {ActionId::Licenzaduso1, ActionId::VisitaNordalia1, kSeparator, ActionId::AboutRamifex1});

    // Keys that work wherever the focus is in the window.
    for (int n = 0; n < 10; ++n)
        window->addAction(actions->get(ActionId(int(ActionId::Action_GoToPar1) + n)));
    // The ten go-to actions are reached as Action_GoToPar1 plus 0 to 9, so they must be
    // consecutive in ActionId; for example, n = 3 gives Action_GoToPar1 + 3. Adding them and the
    // back action to the window rather than to a menu lets their shortcuts work with no menu
    // showing them.
    window->addAction(actions->get(ActionId::Action_GoToParBack));
    return menus;
}
