// The formatting bar: font, size, colour, bold, italic, underline and alignment of the text.

#include "mainform.h"

void TmainForm::connectFormatting() {}
