/*
 * Copies one paragraph's content into another field by field; the caller chooses whether the
 * destination keeps its own number or takes the source's.
 */
#include "core/model/paragrafo.h"

void TParagrafo::Copia(const TParagrafo &paragrafo, bool copianumero)
{
    if (copianumero)
        numero = paragrafo.numero;
    titolo = paragrafo.titolo;
    testo = paragrafo.testo;
    stream = paragrafo.stream;
    link = paragrafo.link;
    link_a = paragrafo.link_a;
    link_n = paragrafo.link_n;
    fisso = paragrafo.fisso;
    note = paragrafo.note;
    morte = paragrafo.morte;
    finale = paragrafo.finale;
}
