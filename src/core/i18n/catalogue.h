#pragma once

#include <QStringList>

/** The message catalogue: the Italian text of every message, slot 1 at index 0. Slots 1 to 42 keep
 * their historic numbers and texts, so older language files stay valid. */
const QStringList &ItaMsgs();

/** Number of catalogue slots. */
int MsgCount();
