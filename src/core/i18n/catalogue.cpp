/*
 * Holds the Italian text of every user-facing message in one fixed order, and reports how many
 * messages there are. ItaMsgs() builds the list once and hands out a reference to it, and
 * MsgCount() measures that same list. The number after each entry names its slot counting from 1,
 * so the entry marked n sits at list index n-1. Some entries are fragments with their leading or
 * trailing spaces kept, so they can be joined around a number or a name. Others carry QString::arg
 * placeholders (%1 to %3) that are filled in when used.
 */
#include "core/i18n/catalogue.h"

// Returns a const reference, so no call copies the list and no caller can change it. The reference
// stays valid until the program exits, because it points at a function-local static.
const QStringList &ItaMsgs()
{
    // This function-local static is built on the first call only, and C++11 makes that first build
    // run once even if several threads call at the same time. Later calls skip the initializer
    // entirely. Position is the only key: a new entry placed in the middle moves every later
    // entry. For example, inserting one after slot 42 would move slot 43 from index 42 to index
    // 43, and slot 363 to index 363. Adding new texts at the end keeps every existing slot where
    // it is. Placeholders must keep their numbers: slot 169 takes two paragraph numbers as %1 and
    // %2, and slot 352 takes a name and two bounds as %1, %2 and %3.
    static const QStringList msgs = {
        // slots 1-42: numbers and texts fixed, older language files rely on them
        QStringLiteral("Esportazione completata sul file"),                                  // 1
        QStringLiteral("Errore in un link di paragrafo al n°"),                              // 2
        QStringLiteral("Tutte le modifiche non salvate andranno perdute! Continuare?"),      // 3
        QStringLiteral("Procedere?"),                                                        // 4
        QStringLiteral("Niente da eliminare!"),                                              // 5
        QStringLiteral("Niente da salvare!"),                                                // 6
        QStringLiteral("Errore nell'aprire il file"),                                        // 7
        QStringLiteral("Errore nel caricare il libro"),                                      // 8
        QStringLiteral("Tutte le modifiche non salvate andranno perse. Continuare?"),        // 9
        QStringLiteral("La creazione cancellerà i dati precedenti. Continuare?"),            // 10
        QStringLiteral("Link al"),                                                           // 11
        QStringLiteral("Aggiungi paragrafo"),                                                // 12
        QStringLiteral("Applica modifiche"),                                                 // 13
        QStringLiteral("Salvare prima il libro!"),                                           // 14
        QStringLiteral("Processo di esportazione completato con successo"),                  // 15
        QStringLiteral("Impossibile completare il processo di esportazione!"),               // 16
        QStringLiteral("Nessun paragrafo trovato!"),                                         // 17
        QStringLiteral("Errore nel paragrafo"),                                              // 18
        QStringLiteral("Processo concluso"),                                                 // 19
        QStringLiteral("Nessun paragrafo punta a quello attuale"),                           // 20
        QStringLiteral("Errore nel rimescolamento! Se ci sono dei buchi nel LG riempirli!"), // 21
        QStringLiteral("file modificato"),                                                   // 22
        QStringLiteral("Configurare il collegamento a GraphViz"),                            // 23
        QStringLiteral("Attiva trace"),                                                      // 24
        QStringLiteral("Disattiva trace"),                                                   // 25
        QStringLiteral("Attenzione! I simboli di link usati dal libro"),                     // 26
        QStringLiteral("sono diversi da quelli usati attualmente"),                          // 27
        QStringLiteral(
            "modificare i simboli nelle Preferenze per leggere/modificare questo libro"), // 28
        QStringLiteral("Continuare?"),                                                    // 29
        QStringLiteral("Libro salvato"),                                                  // 30
        QStringLiteral("Nessun percorso da esportare"),                                   // 31
        QStringLiteral("Ricerca"),                                                        // 32
        QStringLiteral("Benvenuti in Ramifex!"),                                          // 33
        QStringLiteral("Chiudere o salvare il file aperto prima di procedere!"),          // 34
        QStringLiteral("Avvia"),                                                          // 35
        QStringLiteral("Il massimo numero di paragrafi è 999!"),                          // 36
        QStringLiteral("Sicuro di voler eseguire lo Shuffle?"),                           // 37
        QStringLiteral("Sicuro di voler tornare indietro?"),                              // 38
        QStringLiteral("Le due liste devono avere lo stesso numero di elementi!"),        // 39
        QStringLiteral("I blocchi di paragrafi non possono essere vuoti!!"),              // 40
        QStringLiteral("Il blocco di paragrafi non può essere vuoto!!"),                  // 41
        QStringLiteral("Il numero di paragrafi da rimescolare deve essere minore o uguale dei "
                       "rimanenti!"), // 42

        // language files, every window
        QStringLiteral("Errore nel caricare i file delle lingue. Reinstallare il programma"), // 43

        // start-up
        QStringLiteral("Error loading image files!"), // 44

        // book file
        QStringLiteral("Fine inattesa del file"), // 45

        // book grid
        QStringLiteral("N"),       // 46
        QStringLiteral("Titolo"),  // 47
        QStringLiteral("nessuno"), // 48

        // editing: deleting paragraphs
        QStringLiteral("I paragrafi verranno eliminati definitivamente. Continuare?"), // 49
        QStringLiteral("Il paragrafo "),                                               // 50
        QStringLiteral(" ha dei link, toglierli prima di eliminarlo."),                // 51
        QStringLiteral(" Continuare con i paragrafi successivi?"),                     // 52

        // RTF export
        QStringLiteral("Salvare prima il libro"), // 53

        // whole-book shuffle
        QStringLiteral("Ci sono dei buchi nel LG (primo trovato: "), // 54
        QStringLiteral(")!"),                                        // 55

        // import
        QStringLiteral("Errore nel caricare il file."), // 56
        QStringLiteral("Risultati:"),                   // 57
        QStringLiteral("Totale di "),                   // 58
        QStringLiteral("link convertiti"),              // 59
        QStringLiteral("Link "),                        // 60
        QStringLiteral("Link già processato"),          // 61
        QStringLiteral("Link non corretto"),            // 62

        // font dialog
        QStringLiteral("Font"), // 63

        // book grid: hover card
        QStringLiteral("Paragrafo"),              // 64
        QStringLiteral("Testo"),                  // 65
        QStringLiteral("Dettagli paragrafo"),     // 66
        QStringLiteral("fisso"),                  // 67
        QStringLiteral("non fisso"),              // 68
        QStringLiteral("vuoto"),                  // 69
        QStringLiteral("con testo"),              // 70
        QStringLiteral("conclusivo"),             // 71
        QStringLiteral("non conclusivo"),         // 72
        QStringLiteral("mortale"),                // 73
        QStringLiteral("non mortale"),            // 74
        QStringLiteral("con "),                   // 75
        QStringLiteral("link a paragrafi vuoti"), // 76
        // formatting bar
        QStringLiteral("Dimensione del carattere non valida"), // 77

        // editing: the editor keeps every text
        QStringLiteral(" esiste già: sostituirne il contenuto?"),             // 78
        QStringLiteral("il link "),                                           // 79
        QStringLiteral(" non è un numero"),                                   // 80
        QStringLiteral("il simbolo di link "),                                // 81
        QStringLiteral(" non ha la sua coppia"),                              // 82
        QStringLiteral(" supera il massimo di 21 link per paragrafo"),        // 83
        QStringLiteral("Aprire comunque il libro?"),                          // 84
        QStringLiteral("Il file non è un libro di Ramifex"),                  // 85
        QStringLiteral("Il libro è stato modificato. Salvare le modifiche?"), // 86
        QStringLiteral(
            "Questo libro contiene caratteri che le versioni precedenti di Ramifex non sanno "
            "leggere: viene salvato in un formato che esse non possono aprire."),              // 87
        QStringLiteral("Il link "),                                                            // 88
        QStringLiteral(" porta a un numero fuori da 1 a 999: il paragrafo non viene creato."), // 89
        // book check
        QStringLiteral("Link a un paragrafo che non esiste:"),                          // 90
        QStringLiteral("Link non leggibile:"),                                          // 91
        QStringLiteral("Simbolo di link senza la sua coppia:"),                         // 92
        QStringLiteral("Più di 21 link, il primo di troppo:"),                          // 93
        QStringLiteral("Nessun percorso dall'inizio porta qui"),                        // 94
        QStringLiteral("Nessun link, e il paragrafo non è mortale né finale"),          // 95
        QStringLiteral("Paragrafo senza testo"),                                        // 96
        QStringLiteral("Numero senza paragrafo: lo shuffle rifiuta i libri con buchi"), // 97
        QStringLiteral("Numeri senza paragrafo, fino al"),                              // 98
        QStringLiteral("Il paragrafo rimanda a se stesso"),                             // 99
        QStringLiteral("Nessun paragrafo finale è raggiungibile dall'inizio"),          // 100
        QStringLiteral("Paragrafo mortale o finale con dei link"),                      // 101
        QStringLiteral("Errori:"),                                                      // 102
        QStringLiteral("Avvisi:"),                                                      // 103
        QStringLiteral("Note:"),                                                        // 104
        QStringLiteral("Problemi"),                                                     // 105
        QStringLiteral("Statistiche"),                                                  // 106
        QStringLiteral("Messaggio"),                                                    // 107
        QStringLiteral("Parole"),                                                       // 108
        QStringLiteral("Link in uscita"),                                               // 109
        QStringLiteral("Link in entrata"),                                              // 110
        // renumbering: refusals, block dialog, undo, progress
        QStringLiteral("Il libro non ha paragrafi!"),                              // 111
        QStringLiteral(" ha un link al paragrafo "),                               // 112
        QStringLiteral(", che non esiste nel libro!"),                             // 113
        QStringLiteral(" compare più di una volta nel libro!"),                    // 114
        QStringLiteral(" ha un numero fuori dall'intervallo da 1 a "),             // 115
        QStringLiteral("Scegliere il tipo di operazione sui blocchi!"),            // 116
        QStringLiteral("Impossibile annullare lo shuffle:"),                       // 117
        QStringLiteral("Impossibile scrivere la copia per annullare lo shuffle:"), // 118
        QStringLiteral("Rinumerazione dei paragrafi..."),                          // 119
        // import: refusals before the conversion
        QStringLiteral("Indicare il file di testo e il file .rfx!"), // 120
        QStringLiteral("Il file esiste già. Sostituirlo?"),          // 121
        // preferences: refusals before anything changes
        QStringLiteral("Selezionare i simboli di link!"),                         // 122
        QStringLiteral("Chiudere il libro prima di cambiare i simboli di link!"), // 123
        // recovery copies
        QStringLiteral(
            "Ramifex non è stato chiuso correttamente. Recuperare le modifiche al libro"), // 124
        QStringLiteral("fatte alle"),                                                      // 125
        QStringLiteral("(libro mai salvato)"),                                             // 126
        QStringLiteral("Eliminare la copia di recupero?"),                                 // 127
        QStringLiteral("Impossibile leggere la copia di recupero"),                        // 128
        QStringLiteral("Impossibile eliminare la copia di recupero"),                      // 129
        QStringLiteral("Impossibile scrivere la copia di recupero"),                       // 130
        QStringLiteral("descrizione incompleta"),                                          // 131
        QStringLiteral("copia mancante"),                                                  // 132
        // desktop integration: file filters, read-only books, grid headers
        QStringLiteral("Libro Game"),                                       // 133
        QStringLiteral("Tutti i file"),                                     // 134
        QStringLiteral("sola lettura"),                                     // 135
        QStringLiteral("La cartella del libro non è scrivibile:"),          // 136
        QStringLiteral("Il file del libro è di sola lettura:"),             // 137
        QStringLiteral("Salvare il libro altrove con \"Salva con nome\"?"), // 138
        QStringLiteral("Libro Game Trace"),                                 // 139
        QStringLiteral("File di testo"),                                    // 140
        QStringLiteral("Elenco di frasi di link"),                          // 141
        // import, check and shuffle on real books: shared numbers, the opening paragraph
        QStringLiteral("Più paragrafi hanno questo numero, posizioni nel libro:"), // 142
        QStringLiteral("Il paragrafo 1, dove comincia la lettura, non è fisso e verrà spostato. "
                       "Fissarlo?"), // 143
        QStringLiteral("Attenzione: il paragrafo 1, dove comincia la lettura, non è fisso ed è "
                       "diventato il"), // 144
        // publishing: e-book and playable book
        QStringLiteral("Codice di lingua non valido:"),                                    // 145
        QStringLiteral("La copertina deve essere un'immagine JPEG, PNG o GIF leggibile:"), // 146
        QStringLiteral("Indice"),                                                          // 147
        QStringLiteral("Indietro"),                                                        // 148
        QStringLiteral("Ricomincia"),                                                      // 149
        QStringLiteral("Sei morto."),                                                      // 150
        QStringLiteral("Fine."),                                                           // 151
        QStringLiteral("Libro EPUB"),                                                      // 152
        QStringLiteral("Libro giocabile"),                                                 // 153
        QStringLiteral("Pagina web"),                                                      // 154
        QStringLiteral("Immagini"),                                                        // 155
        // recovery copies: a copy kept on the author's word, a book file saved after the copy
        QStringLiteral("Ramifex è stato chiuso correttamente, ma è rimasta una copia di recupero. "
                       "Recuperare le modifiche al libro"),                             // 156
        QStringLiteral("Il file del libro è stato modificato dopo questa copia, alle"), // 157
        QStringLiteral(
            "Sì apre la copia come nuovo libro non salvato e lascia il file com'è."), // 158
        // exports: Graphviz runs and the RTF dialog's sample
        QStringLiteral("Impossibile avviare Graphviz:"),                               // 159
        QStringLiteral("Graphviz ha superato il tempo massimo ed è stato fermato"),    // 160
        QStringLiteral("Graphviz si è interrotto in modo anomalo."),                   // 161
        QStringLiteral("Graphviz è terminato con il codice di errore"),                // 162
        QStringLiteral("Graphviz non ha scritto il file"),                             // 163
        QStringLiteral("Disegnare il grafo con sfdp, più rapido per i libri grandi?"), // 164
        QStringLiteral("La torre del mago"),                                           // 165
        QStringLiteral(
            "La porta si apre senza un rumore e una scala di pietra sale nel buio."), // 166
        QStringLiteral("L'aria sa di cera e di polvere; da qualche parte, in alto, una candela è "
                       "ancora accesa."), // 167
        QStringLiteral("Sul primo gradino qualcuno ha inciso un avvertimento che la luce non basta "
                       "a leggere."), // 168
        QStringLiteral("Alle tue spalle il vento chiude la porta. Se vuoi salire le scale vai al "
                       "%1, se preferisci tornare indietro vai al %2."), // 169
        // spell-check: dictionaries, personal word list, check findings, editor menu
        QStringLiteral("Italiano"),                                                 // 170
        QStringLiteral("Inglese"),                                                  // 171
        QStringLiteral("Spagnolo"),                                                 // 172
        QStringLiteral("Controllo ortografico: manca il dizionario per la lingua"), // 173
        QStringLiteral("Installare il pacchetto"),                                  // 174
        QStringLiteral("manca il pacchetto"),                                       // 175
        QStringLiteral("Impossibile salvare il dizionario personale:"),             // 176
        QStringLiteral("Parole sconosciute:"),                                      // 177
        QStringLiteral("Aggiungi al dizionario"),                                   // 178
        QStringLiteral("Ignora"),                                                   // 179
        QStringLiteral("Lingua:"),                                                  // 180
        QStringLiteral("Nessun suggerimento"),                                      // 181
        // link buttons and link notices
        QStringLiteral("I numeri dei paragrafi vanno da 1 a 999!"), // 182
        QStringLiteral("Eliminare il paragrafo"),                   // 183
        // command line and Twee
        QStringLiteral("Esportazione completata nella cartella"),     // 184
        QStringLiteral("Impossibile creare la cartella"),             // 185
        QStringLiteral("L'identità del libro deve essere un UUID:"),  // 186
        QStringLiteral("Il file non è un testo UTF-8."),              // 187
        QStringLiteral("Intestazione di passaggio non valida, riga"), // 188
        QStringLiteral("Testo prima del primo passaggio, riga"),      // 189
        QStringLiteral("StoryData non valido, riga"),                 // 190
        QStringLiteral("Nessun passaggio nel file."),                 // 191
        QStringLiteral("Passaggio con un nome già usato, riga"),      // 192
        QStringLiteral("Passaggi importati:"),                        // 193
        // map: legend, layout status and picture export
        QStringLiteral("Legenda"),                                                   // 194
        QStringLiteral("Inizio"),                                                    // 195
        QStringLiteral("Finale"),                                                    // 196
        QStringLiteral("Mortale"),                                                   // 197
        QStringLiteral("Vuoto"),                                                     // 198
        QStringLiteral("Vicolo cieco"),                                              // 199
        QStringLiteral("Irraggiungibile"),                                           // 200
        QStringLiteral("Fisso (doppio bordo)"),                                      // 201
        QStringLiteral("Errori (bordo spesso)"),                                     // 202
        QStringLiteral("dot ha superato il tempo massimo: mappa disposta con sfdp"), // 203
        QStringLiteral("Graphviz ha restituito una disposizione illeggibile:"),      // 204
        QStringLiteral("Graphviz non trovato: la mappa non è disposta al meglio."),  // 205
        QStringLiteral("Disposizione della mappa in corso..."),                      // 206
        QStringLiteral("Mappa disposta con"),                                        // 207
        QStringLiteral("Immagine SVG"),                                              // 208
        QStringLiteral("Immagine PNG"),                                              // 209
        QStringLiteral("Impossibile salvare la mappa:"),                             // 210
        QStringLiteral("Memoria insufficiente per l'immagine"),                      // 211
        // publishing: the PDF
        QStringLiteral("Libro PDF"),                         // 212
        QStringLiteral("Formato di pagina sconosciuto:"),    // 213
        QStringLiteral("Margini non validi per la pagina:"), // 214
        QStringLiteral("Impossibile comporre il PDF:"),      // 215
        // spell-check in the window: the check window's spelling on its worker
        QStringLiteral("Controllo dell'ortografia in corso..."), // 216
        // publishing and Twee from the window
        QStringLiteral("Pubblicazione in corso..."),                              // 217
        QStringLiteral("Il file scelto è il libro stesso: sceglierne un altro."), // 218
        QStringLiteral("Storia Twee"),                                            // 219
        // backups that cannot be made, outputs that would replace what is read
        QStringLiteral("Impossibile creare la copia di sicurezza del libro:"),    // 220
        QStringLiteral("Salvare il libro senza copia di sicurezza?"),             // 221
        QStringLiteral("Questo file verrebbe scritto sopra un file da leggere:"), // 222
        // spell-check: the British dictionary
        QStringLiteral("Inglese britannico"), // 223
        // the command line: standard streams, the usage text and its option descriptions
        QStringLiteral("uscita standard"),                                                   // 224
        QStringLiteral("ingresso standard"),                                                 // 225
        QStringLiteral("Uso:"),                                                              // 226
        QStringLiteral("Opzioni:"),                                                          // 227
        QStringLiteral("Argomenti:"),                                                        // 228
        QStringLiteral("mostra questo aiuto ed esce"),                                       // 229
        QStringLiteral("mostra la versione del programma ed esce"),                          // 230
        QStringLiteral("dice che cosa ha scritto e come"),                                   // 231
        QStringLiteral("nessun avviso, solo gli errori"),                                    // 232
        QStringLiteral("i simboli dei link in uso (predefiniti <>)"),                        // 233
        QStringLiteral("prosegue dopo un paragrafo i cui link non si possono leggere"),      // 234
        QStringLiteral("sostituisce OUT senza tenere il vecchio file come OUT.bak"),         // 235
        QStringLiteral("stampa un solo oggetto JSON"),                                       // 236
        QStringLiteral("fallisce per gli avvisi oltre che per gli errori"),                  // 237
        QStringLiteral("elenca le parole che mancano al dizionario"),                        // 238
        QStringLiteral("la lingua del libro: it, en o es"),                                  // 239
        QStringLiteral("il file del libro"),                                                 // 240
        QStringLiteral("tiene gli a capo invece di <br>"),                                   // 241
        QStringLiteral("il file da scrivere (html-pages, dot: la cartella)"),                // 242
        QStringLiteral("RTF: include i titoli"),                                             // 243
        QStringLiteral("RTF: mantiene la formattazione di ogni paragrafo"),                  // 244
        QStringLiteral("dot: solo lo schema a blocchi"),                                     // 245
        QStringLiteral("dot: le dimensioni del grafo"),                                      // 246
        QStringLiteral("dot: crea l'immagine JPEG"),                                         // 247
        QStringLiteral("epub, play, html, html-pages: la lingua del libro (it)"),            // 248
        QStringLiteral("html, html-pages: scrive come testo i marcatori dei testi"),         // 249
        QStringLiteral("epub, play, twee: l'identità del libro (UUID)"),                     // 250
        QStringLiteral("epub: una copertina JPEG, PNG o GIF"),                               // 251
        QStringLiteral("l'esportazione"),                                                    // 252
        QStringLiteral("pdf: il formato della pagina (A5)"),                                 // 253
        QStringLiteral("pdf: il margine su ogni lato, in mm"),                               // 254
        QStringLiteral("il libro da scrivere"),                                              // 255
        QStringLiteral("le frasi dei link, una per riga"),                                   // 256
        QStringLiteral("caratteri dopo una frase in cui cercare il numero (predefinito 3)"), // 257
        QStringLiteral("unisce le righe di un paragrafo"),                                   // 258
        QStringLiteral("il file di testo"),                                                  // 259
        QStringLiteral("il libro da scrivere (uno già presente resta come copia .bak)"),     // 260
        QStringLiteral("il file Twee 3"),                                                    // 261
        QStringLiteral("l'immagine da scrivere (.svg o .png)"),                              // 262
        QStringLiteral("auto (dot, poi sfdp), dot o sfdp"),                                  // 263
        QStringLiteral("il file da scrivere"),                                               // 264
        QStringLiteral("la stessa rinumerazione a ogni esecuzione"),                         // 265
        QStringLiteral("tiene al loro posto anche questi paragrafi"),                        // 266
        QStringLiteral("stampa il libro in JSON (UTF-8)"),                                   // 267
        QStringLiteral("scrive il libro nel formato attuale"),                               // 268
        QStringLiteral("segnala i paragrafi con link rotti, irraggiungibili e senza uscita (con "
                       "--spelling, le parole sconosciute) e i numeri del libro"),           // 269
        QStringLiteral("rinumera il libro a caso, riscrivendo ogni link; BOOK resta com'è"), // 270
        QStringLiteral("crea un libro da un librogame in testo semplice; links.txt viene scritto "
                       "accanto a OUT"), // 271
        QStringLiteral("scrive un'esportazione accanto a BOOK, o in OUT (una cartella per "
                       "html-pages e dot)"),                  // 272
        QStringLiteral("crea un libro da una storia Twee 3"), // 273
        QStringLiteral("disegna la mappa del libro con Graphviz (auto: dot, poi sfdp oltre il "
                       "tempo massimo)"), // 274
        QStringLiteral("i simboli dei link in uso (predefiniti <>; per export, quelli delle "
                       "impostazioni)"),                                              // 275
        QStringLiteral("(check) un solo oggetto JSON invece delle righe"),            // 276
        QStringLiteral("(check) esce con 1 per gli avvisi oltre che per gli errori"), // 277
        QStringLiteral(
            "(check) anche le parole che mancano al dizionario, nella lingua del libro"), // 278
        QStringLiteral(
            "(shuffle) la stessa rinumerazione a ogni esecuzione e su ogni macchina"), // 279
        QStringLiteral(
            "(save, shuffle, import, import-twee) sostituisce OUT senza tenerlo come OUT.bak; "
            "senza, una copia di sicurezza che non si può fare ferma il comando"),         // 280
        QStringLiteral("mai un file che il comando legge, per nessun percorso (stato 2)"), // 281
        QStringLiteral("(BOOK, TEXT, STORY) l'ingresso standard; (-o) l'uscita standard"), // 282
        QStringLiteral("&Annulla"),                                                        // 283
        QStringLiteral("&Ripeti"),                                                         // 284
        QStringLiteral("la digitazione"),                                                  // 285
        QStringLiteral("l'applicazione del paragrafo"),                                    // 286
        QStringLiteral("l'eliminazione del paragrafo"),                                    // 287
        QStringLiteral("l'eliminazione dei paragrafi"),                                    // 288
        QStringLiteral("il cambio di stato del paragrafo"),                                // 289
        QStringLiteral("il cambio di stato dei paragrafi"),                                // 290
        QStringLiteral("lo shuffle"),                                                      // 291
        QStringLiteral("l'operazione a blocchi"),                                          // 292
        QStringLiteral("l'annullamento dello shuffle"),                                    // 293
        QStringLiteral("il cambio di font"),                                               // 294
        QStringLiteral("la sostituzione"),                                                 // 295
        QStringLiteral("la modifica dell'intestazione"),                                   // 296
        QStringLiteral("Espressione regolare non valida:"),                                // 297
        QStringLiteral("al carattere"),                                                    // 298
        QStringLiteral("Il testo sostitutivo usa un gruppo che l'espressione non ha:"),    // 299
        QStringLiteral("Sostituzioni:"),                                                   // 300
        QStringLiteral("paragrafi:"),                                                      // 301
        QStringLiteral("il testo da cercare"),                                             // 302
        QStringLiteral("il testo che prende il suo posto"),                                // 303
        QStringLiteral("maiuscole e minuscole sono uguali (ß trova anche SS)"),            // 304
        QStringLiteral("solo parole intere"),                                              // 305
        QStringLiteral("TEXT è un'espressione regolare; \\1...\\9 in --with sono i suoi gruppi, "
                       "\\0 tutto il testo trovato"),                                  // 306
        QStringLiteral("anche nei titoli dei paragrafi"),                              // 307
        QStringLiteral("anche dentro i link: cambia a quali paragrafi portano"),       // 308
        QStringLiteral("non scrive nulla: elenca ogni modifica sull'uscita standard"), // 309
        QStringLiteral("Paragrafo lasciato com'era: il testo formattato non corrisponde al testo "
                       "semplice:"), // 310
        QStringLiteral("sostituisce un testo in ogni paragrafo, formattazione compresa; i numeri "
                       "dentro i link restano com'erano senza --links"),      // 311
        QStringLiteral("(replace) elenca le modifiche senza scrivere nulla"), // 312
        QStringLiteral("Dove"),                                               // 313
        QStringLiteral("Contesto"),                                           // 314
        QStringLiteral("Trovate:"),                                           // 315
        QStringLiteral("Ricerca in corso..."),                                // 316
        QStringLiteral("Scrivere il testo da cercare"),                       // 317
        QStringLiteral("Nessuna corrispondenza scelta"),                      // 318
        QStringLiteral(
            "L'elenco era di un'altra ricerca: è stato aggiornato, scegliere di nuovo"), // 319
        QStringLiteral("Non più trovate (il libro è cambiato):"),                        // 320
        QStringLiteral("Segno di gioco senza nome:"),                                    // 321
        QStringLiteral("Segno di gioco con un simbolo sconosciuto:"),                    // 322
        QStringLiteral("Segno di gioco non leggibile:"),                                 // 323
        QStringLiteral("Segno di gioco senza la @ di chiusura:"),                        // 324
        QStringLiteral("Condizione senza un link dopo di sé:"),                          // 325
        QStringLiteral("Stati di gioco:"),                                               // 326
        QStringLiteral(
            "Nessuno stato di gioco arriva qui; i link che portano qui chiedono:"), // 327
        QStringLiteral("Nessuno stato di gioco arriva qui: ci portano solo paragrafi che nessuno "
                       "stato raggiunge"),                                    // 328
        QStringLiteral("dal"),                                                // 329
        QStringLiteral("Condizione mai vera sul link al"),                    // 330
        QStringLiteral("Condizione sempre vera sul link al"),                 // 331
        QStringLiteral("Controllato ma mai dato:"),                           // 332
        QStringLiteral("Dato ma mai controllato:"),                           // 333
        QStringLiteral("Nomi quasi uguali:"),                                 // 334
        QStringLiteral("Finale raggiungibile solo in alcuni stati:"),         // 335
        QStringLiteral("Percorso vincente più breve:"),                       // 336
        QStringLiteral("Un percorso vincente (non per forza il più breve):"), // 337
        QStringLiteral("Punteggio contato solo entro questi limiti, perché cambia lungo un giro di "
                       "link:"), // 338
        QStringLiteral("Limite di stati raggiunto, il controllo del gioco è approssimato; stati "
                       "esplorati:"), // 339
        QStringLiteral("stampa invece il percorso più breve fino al paragrafo N che il gioco "
                       "lascia passare, con la scheda dopo ogni paragrafo"), // 340
        QStringLiteral("(check) il percorso più breve fino al paragrafo N che il gioco lascia "
                       "passare, con la scheda lungo la via"),               // 341
        QStringLiteral("Il libro non ha il paragrafo"),                      // 342
        QStringLiteral("Nessun percorso porta al paragrafo"),                // 343
        QStringLiteral("limite di stati raggiunto, potrebbe essercene uno"), // 344
        // what a screen reader says of a map node and of the check's first column
        QStringLiteral("con errori"),         // 345
        QStringLiteral("Gravità"),            // 346
        QStringLiteral("parola chiave: %1"),  // 347
        QStringLiteral("se %1"),              // 348
        QStringLiteral("se non %1"),          // 349
        QStringLiteral("%1 almeno %2"),       // 350
        QStringLiteral("%1 al massimo %2"),   // 351
        QStringLiteral("%1 da %2 a %3"),      // 352
        QStringLiteral("Foglio d'avventura"), // 353
        QStringLiteral("Punteggi"),           // 354
        QStringLiteral("Oggetti"),            // 355
        QStringLiteral("Parole chiave"),      // 356
        QStringLiteral("html, html-pages, txt, rtf, epub, pdf: i segni di gioco nascosti (hide) o "
                       "scritti come brevi note (notes)"), // 357
        QStringLiteral("play: le scelte la cui condizione non vale disattivate (disable) o "
                       "nascoste (hide)"),       // 358
        QStringLiteral("Dà:"),                   // 359
        QStringLiteral("Toglie:"),               // 360
        QStringLiteral("Controlla:"),            // 361
        QStringLiteral("Link con condizione"),   // 362
        QStringLiteral("Dà, toglie, controlla"), // 363
    };
    // Hands back the one shared instance built above. Every call after the first returns the same
    // object without rebuilding it.
    return msgs;
}

// Gives the number of slots, so valid slot numbers run from 1 to MsgCount() and valid list indexes
// from 0 to MsgCount() - 1. It goes through ItaMsgs(), so calling it first also builds the list.
int MsgCount()
{
    // The cast turns Qt's container size type into int. The list holds a few hundred entries, so
    // the value fits without loss.
    return static_cast<int>(ItaMsgs().size());
}
