#pragma once

class QWidget;

/**
 * The window's order for Tab, one panel after another as the author reads the window: the
 * number field and its buttons, the paragraph title, the text, the link buttons, back, the book's
 * header, the grid, the trace, the map, then the tool bars and the status bar, and round again.
 * Every control takes part; what is hidden or disabled is passed over.
 */
void orderTabs(QWidget *window);
