#pragma once

#include <QString>

class BookDocument;
class SettingsStore;
struct Settings;

/** Where the file choosers start, shared by every command that shows one. */
namespace dialogdirs {

/**
 * The open book's folder, else the folder last used, else the user's documents folder, else
 * the home folder.
 */
QString dialogDir(const BookDocument &document, const Settings &settings);
/** Remembers the folder of a file the author chose, for the next chooser. */
void rememberDir(SettingsStore &settings, const QString &path);

} // namespace dialogdirs
