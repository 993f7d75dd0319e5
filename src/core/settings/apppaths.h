#pragma once

#include <QString>

/**
 * Where the program's files live. Read-only resources (gfx/, languages/, sdfx/, the licence) come
 * from the program's folder when it holds gfx/ and languages/ (build tree, portable copy), else
 * from <prefix>/share/ramifex. Writable files go to RAMIFEX_HOME when set; else beside a portable
 * program that may write there; else to the XDG settings and state folders.
 */
namespace AppPaths {

/** The folder of the program file (the working directory when no application object exists). */
QString programDir();
/** The folder holding gfx/, languages/, sdfx/ and the licence (RAMIFEX_RESOURCES overrides it). */
QString resourceDir();
/**
 * The licence the editor shows: the copy among the resources of `resourceDir` when there is one
 * (build tree, portable copy), else the system's GPL: a Debian package ships no copy of its own.
 */
QString licenceFile(const QString &resourceDir);
/** The folder of config.ini. */
QString configDir();
/** The folder of rfx.log and Missing.log. */
QString logDir();
/** Full path of config.ini. */
QString configFile();
/** Full path of rfx.log. */
QString logFile();
/**
 * The folder of the recovery copies of unsaved books: recovery/ in RAMIFEX_HOME when set, else
 * in the XDG state folder. Not beside a portable program: a copy must survive a read-only or
 * replaced program folder.
 */
QString recoveryDir();

} // namespace AppPaths
