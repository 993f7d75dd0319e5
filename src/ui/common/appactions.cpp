/*
 * Builds every command of the main window once, in the constructor. Each ActionId gets one QAction
 * carrying its objectName, its menu text (the & marks the mnemonic letter) and, when one is given,
 * its shortcut. The actions are kept in a hash keyed by the id's integer value and handed out by
 * get(), which gives null for an id never added. Windows connect and place the actions. The
 * registry only sets their starting state, such as disabled or checkable, and switches the book
 * commands as one group through setBookCommandsEnabled.
 */
#include "ui/common/appactions.h"

#include <QAction>
#include <QKeySequence>

// Each add() call registers one id. The ids must stay distinct: a second add() with the same id
// would replace the first entry in the hash while its QAction still lives under the parent.
AppActions::AppActions(QObject *parent) : QObject(parent)
{
    // The program's own keys first (the menus show them), then the desktop's usual ones where
    // they are free: set by hand, the standard bindings are empty or clash on Linux.
    add(ActionId::Carica1, "Carica1", QStringLiteral("&Apri"), QStringLiteral("Ctrl+A"))
        ->setShortcuts(
            {QKeySequence(QStringLiteral("Ctrl+A")), QKeySequence(QStringLiteral("Ctrl+O"))});
    // Closing the book leaves an empty one to write: the desktop's "New".
    add(ActionId::Chiudi1, "Chiudi1", QStringLiteral("&Chiudi"), QStringLiteral("Ctrl+N"));
    add(ActionId::Salva1, "Salva1", QStringLiteral("&Salva"), QStringLiteral("Ctrl+S"));
    add(ActionId::Salvaconnome1, "Salvaconnome1", QStringLiteral("Salva &con nome"),
        QStringLiteral("Ctrl+Shift+S"));
    add(ActionId::Preferenze1, "Preferenze1", QStringLiteral("&Preferenze"),
        QStringLiteral("Ctrl+,"));
    add(ActionId::Esci1, "Esci1", QStringLiteral("&Esci"), QStringLiteral("Ctrl+Q"));

    // Nothing to take back until the book or the text changes; HistoryCommands names the step.
    add(ActionId::Annulla1, "Annulla1", QStringLiteral("&Annulla"), QStringLiteral("Ctrl+Z"))
        ->setEnabled(false);
    // Ripeti1 is added without a shortcut so that both keys can be set below as a list;
    // setShortcuts makes Ctrl+Shift+Z the primary one, the one the menu shows.
    QAction *redo = add(ActionId::Ripeti1, "Ripeti1", QStringLiteral("&Ripeti"));
    redo->setShortcuts(
        {QKeySequence(QStringLiteral("Ctrl+Shift+Z")), QKeySequence(QStringLiteral("Ctrl+Y"))});
    redo->setEnabled(false);
    // Ctrl+A stays the editor's link to the first free number: the menu offers the rest.
    add(ActionId::Selezionatesto1, "Selezionatesto1", QStringLiteral("Seleziona tutto il &testo"));
    add(ActionId::Sostituisci1, "Sostituisci1", QStringLiteral("Trova e &sostituisci..."),
        QStringLiteral("Ctrl+H"));

    add(ActionId::Esporta1, "Esporta1", QStringLiteral("&Esporta in RTF"),
        QStringLiteral("Ctrl+E"));
    add(ActionId::EsportainTXT1, "EsportainTXT1", QStringLiteral("Esporta in TXT"),
        QStringLiteral("Ctrl+T"));
    add(ActionId::EsportainHTML1, "EsportainHTML1", QStringLiteral("Esporta in &HTML"));
    add(ActionId::EsportaiparagrafiinHTML1, "EsportaiparagrafiinHTML1",
        QStringLiteral("Esporta i paragrafi in HTML"));
    add(ActionId::EsportafileGraphviz1, "EsportafileGraphviz1",
        QStringLiteral("Esporta file &Graphviz"), QStringLiteral("Ctrl+G"));
    add(ActionId::EsportainTwee1, "EsportainTwee1", QStringLiteral("Esporta in Twee..."));
    add(ActionId::Pubblica1, "Pubblica1", QStringLiteral("Pubblica..."));
    add(ActionId::Importadatesto1, "Importadatesto1", QStringLiteral("Importa da testo"));
    add(ActionId::ImportadaTwee1, "ImportadaTwee1", QStringLiteral("Importa da Twee..."));
    add(ActionId::Visualizzagrigliadistato1, "Visualizzagrigliadistato1",
        QStringLiteral("&Visualizza griglia di stato"));
    add(ActionId::Shuffledeiparagrafi1, "Shuffledeiparagrafi1",
        QStringLiteral("Shuffle dei paragrafi"));
    add(ActionId::Undoshuffle1, "Undoshuffle1", QStringLiteral("Undo shuffle"));
    add(ActionId::Verificalibro1, "Verificalibro1", QStringLiteral("Veri&fica libro"),
        QStringLiteral("Ctrl+L"));
    // Shows or hides the map dock; the window keeps it in step with the dock.
    add(ActionId::Mappa1, "Mappa1", QStringLiteral("&Mappa"), QStringLiteral("Ctrl+M"))
        ->setCheckable(true);

    add(ActionId::Attiva1, "Attiva1", QStringLiteral("Attiva"));
    add(ActionId::EliminaTrace1, "EliminaTrace1", QStringLiteral("Elimina Trace"));
    add(ActionId::GrafodelTrace1, "GrafodelTrace1", QStringLiteral("Grafo del Trace"));
    add(ActionId::Grafocomplessivo1, "Grafocomplessivo1", QStringLiteral("Grafo complessivo"));
    add(ActionId::SalvaTrace1, "SalvaTrace1", QStringLiteral("Salva Trace"));

    add(ActionId::Licenzaduso1, "Licenzaduso1", QStringLiteral("&Licenza d'uso"));
    add(ActionId::VisitaNordalia1, "VisitaNordalia1", QStringLiteral("Visita Nordalia"));
    add(ActionId::AboutRamifex1, "AboutRamifex1", QStringLiteral("&About Ramifex"));

    // The ten link keys are made in a loop that relies on Action_GoToPar1 to Action_GoToPar10
    // being consecutive in ActionId. For n = 3 the id is Action_GoToPar1 + 2, that is
    // Action_GoToPar3, named "Action_GoToPar3", with text and shortcut F3.
    for (int n = 1; n <= 10; ++n) {
        const QByteArray name = "Action_GoToPar" + QByteArray::number(n);
        add(ActionId(int(ActionId::Action_GoToPar1) + n - 1), name.constData(),
            QStringLiteral("F%1").arg(n), QStringLiteral("F%1").arg(n));
    }
    add(ActionId::Action_GoToParBack, "Action_GoToParBack",
        QStringLiteral("Torna al paragrafo precedente"), QStringLiteral("F12"));
    // Nothing to walk until the author moves.
    add(ActionId::Indietro1, "Indietro1", QStringLiteral("&Indietro"), QStringLiteral("Alt+Left"))
        ->setEnabled(false);
    add(ActionId::Avanti1, "Avanti1", QStringLiteral("&Avanti"), QStringLiteral("Alt+Right"))
        ->setEnabled(false);

    add(ActionId::Copia1, "Copia1", QStringLiteral("Copia"), QStringLiteral("Ctrl+C"));
    add(ActionId::Incolla1, "Incolla1", QStringLiteral("Incolla"), QStringLiteral("Ctrl+V"));
    add(ActionId::Inserisciprimolibero1, "Inserisciprimolibero1",
        QStringLiteral("Inserisci primo libero"), QStringLiteral("Ctrl+A"));
    // The editor handles these keys itself; the menu only shows them.
    for (ActionId id : {ActionId::Copia1, ActionId::Incolla1, ActionId::Inserisciprimolibero1})
        get(id)->setShortcutContext(Qt::WidgetShortcut);

    add(ActionId::Eliminaparagrafiselezionati1, "Eliminaparagrafiselezionati1",
        QStringLiteral("Elimina paragrafi selezionati"));
    add(ActionId::Selezionatutto1, "Selezionatutto1", QStringLiteral("Seleziona tutto"));
    add(ActionId::Paragrafomortale, "Paragrafomortale", QStringLiteral("Imposta flag mortale"));
    add(ActionId::Paragrafononmortale, "Paragrafononmortale",
        QStringLiteral("Imposta flag non mortale"));
    add(ActionId::Paragrafofinale, "Paragrafofinale", QStringLiteral("Imposta flag finale"));
    add(ActionId::Paragrafononfinale, "Paragrafononfinale",
        QStringLiteral("Imposta flag non finale"));
    add(ActionId::Paragrafofisso, "Paragrafofisso", QStringLiteral("Imposta flag fisso"));
    add(ActionId::Paragrafononfisso, "Paragrafononfisso", QStringLiteral("Imposta flag non fisso"));
    // Notes have no command yet: the item is only shown.
    add(ActionId::Aggiunginota1, "Aggiunginota1", QStringLiteral("Aggiungi nota"))
        ->setEnabled(false);
    add(ActionId::Paragrafichepuntanoaquesto1, "Paragrafichepuntanoaquesto1",
        QStringLiteral("Paragrafi che puntano a questo:"))
        ->setEnabled(false);
}

// Switches a fixed list of thirteen commands together; Salva1, Carica1 and every other action are
// left untouched by this call. Each listed id is added in the constructor, so get() never returns
// null here.
void AppActions::setBookCommandsEnabled(bool enabled)
{
    for (ActionId id :
         {ActionId::Salvaconnome1, ActionId::Chiudi1, ActionId::Esporta1, ActionId::EsportainTXT1,
          ActionId::EsportainHTML1, ActionId::EsportaiparagrafiinHTML1,
          ActionId::EsportafileGraphviz1, ActionId::EsportainTwee1, ActionId::Pubblica1,
          ActionId::Visualizzagrigliadistato1, ActionId::Verificalibro1,
          ActionId::Shuffledeiparagrafi1, ActionId::Sostituisci1})
        get(id)->setEnabled(enabled);
}

// Creates the action, registers it and returns it, so that the caller can chain further settings
// such as setEnabled or setShortcuts on the same statement.
QAction *AppActions::add(ActionId id, const char *name, const QString &text,
                         const QString &shortcut)
{
    // The QAction is parented to the registry's own parent, not to the registry, so it lives as
    // long as that object; when the registry was built with a null parent the actions have no
    // owner.
    auto *action = new QAction(text, parent());
    action->setObjectName(QLatin1String(name));
    // The text is parsed by QKeySequence in its portable form, as in "Ctrl+Shift+S"; an empty one,
    // the default, skips the call and leaves the action without a key.
    if (!shortcut.isEmpty())
        action->setShortcut(QKeySequence(shortcut));
    // Keyed by the enum's integer value, since the hash is declared over int; inserting an id
    // already present replaces the stored pointer.
    m_actions.insert(int(id), action);
    return action;
}
