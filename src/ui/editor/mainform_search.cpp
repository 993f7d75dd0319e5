// The search bar: filtering the grid by a word and stepping through its occurrences.

#include "mainform.h"

void TmainForm::connectSearch() {}
