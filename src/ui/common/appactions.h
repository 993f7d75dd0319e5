#pragma once

#include <QHash>
#include <QObject>

class QAction;

/** Every command of the main window, created in one place with its name, text and shortcut. */
enum class ActionId {
    // File
    Carica1,
    Chiudi1,
    Salva1,
    Salvaconnome1,
    Preferenze1,
    Esci1,
    // Modifica
    Annulla1,
    Ripeti1,
    Selezionatesto1,
    Sostituisci1,
    // Libro
    Esporta1,
    EsportainTXT1,
    EsportainHTML1,
    EsportaiparagrafiinHTML1,
    EsportafileGraphviz1,
    EsportainTwee1,
    Pubblica1,
    Importadatesto1,
    ImportadaTwee1,
    Visualizzagrigliadistato1,
    Shuffledeiparagrafi1,
    Undoshuffle1,
    Verificalibro1,
    // Visualizza
    Mappa1,
    // Trace
    Attiva1,
    EliminaTrace1,
    GrafodelTrace1,
    Grafocomplessivo1,
    SalvaTrace1,
    // About
    Licenzaduso1,
    VisitaNordalia1,
    AboutRamifex1,
    // Keys of link navigation
    Action_GoToPar1,
    Action_GoToPar2,
    Action_GoToPar3,
    Action_GoToPar4,
    Action_GoToPar5,
    Action_GoToPar6,
    Action_GoToPar7,
    Action_GoToPar8,
    Action_GoToPar9,
    Action_GoToPar10,
    Action_GoToParBack,
    // Visualizza: the history of moves
    Indietro1,
    Avanti1,
    // Context menu of the paragraph editor
    Copia1,
    Incolla1,
    Inserisciprimolibero1,
    // Context menu of the book grid
    Eliminaparagrafiselezionati1,
    Selezionatutto1,
    Paragrafomortale,
    Paragrafononmortale,
    Paragrafofinale,
    Paragrafononfinale,
    Paragrafofisso,
    Paragrafononfisso,
    Aggiunginota1,
    Paragrafichepuntanoaquesto1,
};

/**
 * The action registry: one QAction per command, owned by `parent`, with the objectName the
 * language files use. Windows only connect the actions and place them in menus.
 */
class AppActions : public QObject
{
    Q_OBJECT

public:
    explicit AppActions(QObject *parent);
    QAction *get(ActionId id) const { return m_actions.value(int(id)); }
    /** Enables or disables the commands that need a book. */
    void setBookCommandsEnabled(bool enabled);

private:
    QAction *add(ActionId id, const char *name, const QString &text, const QString &shortcut = {});
    QHash<int, QAction *> m_actions;
};
