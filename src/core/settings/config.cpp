/*
 * Reads and writes the program settings in the General section of an INI file through IniFile, and
 * finds Graphviz's dot and the interface language. LoadConfig builds a Settings from the file,
 * giving each key its default and clamping some values. SaveConfig first loads the existing file
 * and writes its keys over it, so keys it does not know survive; it saves nothing when that load
 * fails.
 */
#include "core/settings/config.h"

#include "core/settings/inifile.h"
#include "core/settings/log.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>

namespace {

const QString kGeneral = QStringLiteral("General");

// Only the first character is kept: a stored "<<" reads as '<'.
QChar symbol(const IniFile &ini, const QString &key, QChar fallback)
{
    const QString v = ini.readString(kGeneral, key);
    return v.isEmpty() ? fallback : v.at(0); // an empty value keeps the default symbol
}

bool isFile(const QString &path)
{
    return !path.isEmpty() && QFileInfo(path).isFile();
}

} // namespace

// Tries the configured file, then graphviz/bin/dot in programDir, then dot on the search path; the
// result is empty when none is found.
QString LocateGraphvizDot(const QString &configured, const QString &programDir)
{
    if (isFile(configured))
        return configured;
    if (!programDir.isEmpty()) {
        const QString bundled = programDir + QStringLiteral("/graphviz/bin/dot");
        if (isFile(bundled))
            return bundled;
    }
    return QStandardPaths::findExecutable(QStringLiteral("dot"));
}

QString GraphvizRelativeFallback()
{
    // Relative to the working directory, not to the program's folder.
    const QString relative = QStringLiteral("./graphviz/bin/dot");
    return isFile(relative) ? relative : QString();
}

// Returns 0 for it, 2 for es and 1 for any other language; empty, C and POSIX give fallback.
// "it_IT.UTF-8" is cut to "it" and gives 0; "C.UTF-8" is cut to "c" and gives fallback.
qint32 LanguageOfLocale(const QString &locale, qint32 fallback)
{
    // "ll_CC.codeset@modifier": only the language counts.
    QString language = locale.trimmed();
    // Cuts at the first of _ . @ -, so "es-ES" also gives "es".
    const qsizetype cut = language.indexOf(QRegularExpression(QStringLiteral("[_.@-]")));
    if (cut >= 0)
        language.truncate(cut);
    language = language.toLower();
    if (language.isEmpty() || language == QLatin1String("c") || language == QLatin1String("posix"))
        return fallback;
    if (language == QLatin1String("it"))
        return 0;
    if (language == QLatin1String("es"))
        return 2;
    return 1;
}

qint32 SystemLanguage(qint32 fallback)
{
    // POSIX order: the first variable that is set and not empty decides.
    for (const char *name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const QString value = qEnvironmentVariable(name);
        if (!value.isEmpty())
            return LanguageOfLocale(value, fallback);
    }
    return fallback;
}

Settings LoadConfig(const QString &cfgfilename, qint32 lang_new, const FontStyle &standardFont,
                    const QString &programDir)
{
    IniFile ini;
    ini.load(cfgfilename); // an unreadable file reads as empty: every setting takes its default
    Settings s;
    TConfig &c = s.config;
    c.winxpmode = true;
    c.isbackground = false;
    s.useSplash = ini.readBool(kGeneral, QStringLiteral("USE_SPLASH"), true);
    c.isbackground = ini.readBool(kGeneral, QStringLiteral("USE_BACKGROUND"), true);
    c.debug_level = ini.readInteger(kGeneral, QStringLiteral("DEBUGLEVEL"), 1);
    c.isresizable = ini.readBool(kGeneral, QStringLiteral("IS_RESIZABLE"), false);
    c.autostartrtf = ini.readBool(kGeneral, QStringLiteral("AUTOSTART_RTF"), true);
    c.autostartjpg = ini.readBool(kGeneral, QStringLiteral("AUTOSTART_JPG"), true);
    c.autostarthtml = ini.readBool(kGeneral, QStringLiteral("AUTOSTART_HTML"), true);
    c.converti_br = ini.readBool(kGeneral, QStringLiteral("CONVERSIONE_TAG_BR"), true);
    c.association = ini.readBool(kGeneral, QStringLiteral("FILE_ASSOCIATION"), false);
    // With no LANGUAGE key the language passed in as lang_new is used.
    c.language = ini.readInteger(kGeneral, QStringLiteral("LANGUAGE"), lang_new);
    c.bSoundEnabled = ini.readBool(kGeneral, QStringLiteral("SOUND_EFFECTS"), true);
    c.graph_type = ini.readInteger(kGeneral, QStringLiteral("GRAPHVIZ_TYPE"), 0);
    c.graphvizdir = ini.readString(kGeneral, QStringLiteral("GRAPHVIZ"));
    // The stored path is replaced by the located one, so SaveConfig writes back the path found, or
    // an empty one when none was.
    c.graphvizdir = LocateGraphvizDot(c.graphvizdir, programDir);
    c.graphxdim = ini.readInteger(kGeneral, QStringLiteral("GRAPHVIZ_X_DIM"), 40);
    c.graphydim = ini.readInteger(kGeneral, QStringLiteral("GRAPHVIZ_Y_DIM"), 40);
    c.link_in = symbol(ini, QStringLiteral("link_in"), QLatin1Char('<'));
    c.link_out = symbol(ini, QStringLiteral("link_out"), QLatin1Char('>'));
    // A negative value becomes 0.
    c.autosave_seconds = qMax(0, ini.readInteger(kGeneral, QStringLiteral("AUTOSAVE_SECONDS"), 60));
    c.spellcheck = ini.readBool(kGeneral, QStringLiteral("SPELLCHECK"), true);
    c.search_ignore_case = ini.readBool(kGeneral, QStringLiteral("SEARCH_IGNORE_CASE"), false);
    c.search_titles = ini.readBool(kGeneral, QStringLiteral("SEARCH_TITLES"), false);
    const qint32 mapSeconds = ini.readInteger(kGeneral, QStringLiteral("MAP_LAYOUT_SECONDS"), 3);
    // Values below 1 fall back to 3.
    c.map_layout_seconds = mapSeconds >= 1 ? mapSeconds : 3;
    // The defaults are the values Settings starts with.
    c.pdf_page_size = ini.readString(kGeneral, QStringLiteral("PDF_PAGE_SIZE"), c.pdf_page_size);
    c.pdf_margin_mm = ini.readInteger(kGeneral, QStringLiteral("PDF_MARGIN_MM"), c.pdf_margin_mm);
    s.m_filename = ini.readString(kGeneral, QStringLiteral("lastfile"));
    s.lastDir = ini.readString(kGeneral, QStringLiteral("LASTDIR"));
    s.homePage = ini.readString(kGeneral, QStringLiteral("HOMEPAGE"));
    s.rtfTitles = ini.readBool(kGeneral, QStringLiteral("RTF_TITLES"), false);
    s.rtfKeepFormatting = ini.readBool(kGeneral, QStringLiteral("RTF_KEEP_FORMATTING"), false);
    s.rtfSaveFonts = ini.readBool(kGeneral, QStringLiteral("RTF_SAVE_FONTS"), false);
    s.htmlEscapeMarkup = ini.readBool(kGeneral, QStringLiteral("HTML_ESCAPE_MARKUP"), false);
    s.publishFormat = ini.readInteger(kGeneral, QStringLiteral("PUBLISH_FORMAT"), 0);
    // Anything outside 0 to 2 becomes 0.
    if (s.publishFormat < 0 || s.publishFormat > 2)
        s.publishFormat = 0;
    s.mapVisible = ini.readBool(kGeneral, QStringLiteral("MAP_VISIBLE"), false);
    s.mapWidth = qMax(0, ini.readInteger(kGeneral, QStringLiteral("MAP_WIDTH"), 0));
    s.utf8NoteShown = ini.readBool(kGeneral, QStringLiteral("UTF8_NOTE_SHOWN"), false);
    const int palette = ini.readInteger(kGeneral, QStringLiteral("PALETTE"), 0);
    s.palette =
        palette >= 0 && palette <= 2 ? Settings::Palette(palette) : Settings::Palette::System;
    s.windowFont = ini.readString(kGeneral, QStringLiteral("WINDOW_FONT"));
    s.gameMarksNotes = ini.readBool(kGeneral, QStringLiteral("GAME_MARKS_NOTES"), false);
    s.playHideLocked = ini.readBool(kGeneral, QStringLiteral("PLAY_HIDE_LOCKED"), false);
    s.LastFontStyle.name =
        ini.readString(kGeneral, QStringLiteral("DefaultFontName"), standardFont.name);
    s.LastFontStyle.size =
        ini.readInteger(kGeneral, QStringLiteral("DefaultFontSize"), standardFont.size);
    return s;
}

bool SaveConfig(const QString &cfgfilename, const Settings &settings)
{
    Log(QStringLiteral("SaveConfig"), QStringLiteral("SaveConfig"), 3);
    IniFile ini;
    // A failed load stops the save before anything is written.
    if (!ini.load(cfgfilename)) {
        Log(QStringLiteral("SaveConfig"), cfgfilename + QStringLiteral(": ") + ini.errorString(),
            1);
        return false; // rewriting a file we could not read would lose the user's own lines
    }
    const TConfig &c = settings.config;
    ini.writeBool(kGeneral, QStringLiteral("AUTOSTART_RTF"), c.autostartrtf);
    ini.writeBool(kGeneral, QStringLiteral("AUTOSTART_JPG"), c.autostartjpg);
    ini.writeBool(kGeneral, QStringLiteral("AUTOSTART_HTML"), c.autostarthtml);
    // Always true, matching LoadConfig, which sets winxpmode regardless of the file.
    ini.writeBool(kGeneral, QStringLiteral("WINXPMODE"), true);
    ini.writeBool(kGeneral, QStringLiteral("FILE_ASSOCIATION"), c.association);
    ini.writeBool(kGeneral, QStringLiteral("CONVERSIONE_TAG_BR"), c.converti_br);
    ini.writeBool(kGeneral, QStringLiteral("SOUND_EFFECTS"), c.bSoundEnabled);
    ini.writeInteger(kGeneral, QStringLiteral("language"), c.language);
    ini.setValue(kGeneral, QStringLiteral("GRAPHVIZ"), c.graphvizdir);
    ini.writeInteger(kGeneral, QStringLiteral("GRAPHVIZ_X_DIM"), c.graphxdim);
    ini.writeInteger(kGeneral, QStringLiteral("GRAPHVIZ_Y_DIM"), c.graphydim);
    ini.writeInteger(kGeneral, QStringLiteral("GRAPHVIZ_TYPE"), c.graph_type);
    ini.setValue(kGeneral, QStringLiteral("link_in"), QString(c.link_in));
    ini.setValue(kGeneral, QStringLiteral("link_out"), QString(c.link_out));
    ini.setValue(kGeneral, QStringLiteral("lastfile"), settings.m_filename);
    ini.setValue(kGeneral, QStringLiteral("DefaultFontName"), settings.LastFontStyle.name);
    ini.writeInteger(kGeneral, QStringLiteral("DefaultFontSize"), settings.LastFontStyle.size);
    // Keys added after the historic seventeen follow them.
    ini.writeInteger(kGeneral, QStringLiteral("AUTOSAVE_SECONDS"), c.autosave_seconds);
    ini.setValue(kGeneral, QStringLiteral("LASTDIR"), settings.lastDir);
    ini.writeBool(kGeneral, QStringLiteral("RTF_TITLES"), settings.rtfTitles);
    ini.writeBool(kGeneral, QStringLiteral("RTF_KEEP_FORMATTING"), settings.rtfKeepFormatting);
    ini.writeBool(kGeneral, QStringLiteral("RTF_SAVE_FONTS"), settings.rtfSaveFonts);
    ini.writeInteger(kGeneral, QStringLiteral("PUBLISH_FORMAT"), settings.publishFormat);
    ini.writeBool(kGeneral, QStringLiteral("SPELLCHECK"), c.spellcheck);
    ini.writeBool(kGeneral, QStringLiteral("SEARCH_IGNORE_CASE"), c.search_ignore_case);
    ini.writeBool(kGeneral, QStringLiteral("SEARCH_TITLES"), c.search_titles);
    ini.writeInteger(kGeneral, QStringLiteral("MAP_LAYOUT_SECONDS"), c.map_layout_seconds);
    ini.writeBool(kGeneral, QStringLiteral("MAP_VISIBLE"), settings.mapVisible);
    ini.writeInteger(kGeneral, QStringLiteral("MAP_WIDTH"), settings.mapWidth);
    ini.setValue(kGeneral, QStringLiteral("PDF_PAGE_SIZE"), c.pdf_page_size);
    ini.writeInteger(kGeneral, QStringLiteral("PDF_MARGIN_MM"), c.pdf_margin_mm);
    ini.writeBool(kGeneral, QStringLiteral("HTML_ESCAPE_MARKUP"), settings.htmlEscapeMarkup);
    ini.writeBool(kGeneral, QStringLiteral("UTF8_NOTE_SHOWN"), settings.utf8NoteShown);
    ini.writeInteger(kGeneral, QStringLiteral("PALETTE"), int(settings.palette));
    ini.setValue(kGeneral, QStringLiteral("WINDOW_FONT"), settings.windowFont);
    ini.writeBool(kGeneral, QStringLiteral("GAME_MARKS_NOTES"), settings.gameMarksNotes);
    ini.writeBool(kGeneral, QStringLiteral("PLAY_HIDE_LOCKED"), settings.playHideLocked);
    // The reason from IniFile is logged at level 1 and the caller gets false.
    if (!ini.save(cfgfilename)) {
        Log(QStringLiteral("SaveConfig"), cfgfilename + QStringLiteral(": ") + ini.errorString(),
            1);
        return false;
    }
    return true;
}
