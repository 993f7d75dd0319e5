#pragma once

#include <QChar>
#include <QString>

/** The user's settings, read at start-up and written at close and by the preferences. */
struct TConfig
{
    bool isbackground = true;
    bool isresizable = false;
    bool autostartrtf = true;
    bool autostartjpg = true;
    bool autostarthtml = true;
    bool association = false;
    bool converti_br = true;
    bool winxpmode = true;
    QString graphvizdir;
    qint32 graph_type = 0;
    QChar link_in = QLatin1Char('<');
    QChar link_out = QLatin1Char('>');
    qint32 language = 0;
    qint32 graphxdim = 40;
    qint32 graphydim = 40;
    qint32 debug_level = 1;
    bool bSoundEnabled = true;
    /** Seconds between recovery copies of a modified book; 0 turns them off. */
    qint32 autosave_seconds = 60;
    /** Underline unknown words in the editor (SPELLCHECK). */
    bool spellcheck = true;
    /** The search compares letters in Unicode case folding (SEARCH_IGNORE_CASE). */
    bool search_ignore_case = false;
    /** The search looks in the paragraphs' titles too (SEARCH_TITLES). */
    bool search_titles = false;
    /** Seconds the map's ranked layout may take before the quicker one is used. */
    qint32 map_layout_seconds = 3;
    /** The PDF's page size by name (PDF_PAGE_SIZE): A5, the usual gamebook size. */
    QString pdf_page_size = QStringLiteral("A5");
    /** The PDF's margin on every side, in millimetres (PDF_MARGIN_MM). */
    qint32 pdf_margin_mm = 15;
};

/** A font name and a size in points. */
struct FontStyle
{
    QString name = QStringLiteral("Arial");
    qint32 size = 10;
};

/** Everything config.ini holds: the record and the values kept beside it. */
struct Settings
{
    TConfig config;
    /** The last open book (key lastfile). */
    QString m_filename;
    FontStyle LastFontStyle;
    /** Show the start-up window (USE_SPLASH, read only). */
    bool useSplash = true;
    /** The project's own web page (HOMEPAGE, read only); empty when none is set. */
    QString homePage;
    /** The folder a file chooser was last used in (LASTDIR). */
    QString lastDir;
    /** The RTF export's choices as last confirmed (RTF_TITLES, RTF_KEEP_FORMATTING,
     * RTF_SAVE_FONTS). */
    bool rtfTitles = false;
    bool rtfKeepFormatting = false;
    bool rtfSaveFonts = false;
    /** The HTML exports escape the markup of the book's texts (HTML_ESCAPE_MARKUP): for books
     * from someone else. Off, texts are written as typed. */
    bool htmlEscapeMarkup = false;
    /** The tab of the publishing dialog last published from (PUBLISH_FORMAT): 0 EPUB, 1 the
     * playable book, 2 PDF. */
    int publishFormat = 0;
    /** The map dock was open at the last close (MAP_VISIBLE), and its width (MAP_WIDTH, 0 none). */
    bool mapVisible = false;
    qint32 mapWidth = 0;
    /** The author was told once that books with characters beyond Windows-1252 are saved in a
     * layout older versions cannot read (UTF8_NOTE_SHOWN). */
    bool utf8NoteShown = false;
    /** The window's colours (PALETTE): the desktop's (with the classic pale window under a light
     * one), the classic light look, or dark. */
    enum class Palette { System = 0, ClassicLight = 1, Dark = 2 };
    Palette palette = Palette::System;
    /** The font of the window and its dialogs (WINDOW_FONT, as QFont writes itself); empty: the
     * desktop's, the usual place for a larger one. */
    QString windowFont;
    /** The outputs a reader reads print the game marks as short notes (GAME_MARKS_NOTES);
     * off, they hide them. */
    bool gameMarksNotes = false;
    /** The playable book hides the choices whose condition fails (PLAY_HIDE_LOCKED); off, it
     * shows them disabled. */
    bool playHideLocked = false;
};

/**
 * Reads config.ini. A missing file or key, or a value that is no number, gives the default;
 * `lang_new` is the language when the file names none (the first-run choice). `standardFont` is
 * the editor's standard text style, the default of the default font. `programDir` anchors the
 * search for Graphviz.
 */
Settings LoadConfig(const QString &cfgfilename, qint32 lang_new = 0,
                    const FontStyle &standardFont = FontStyle(),
                    const QString &programDir = QString());

/**
 * The interface language (0 Italian, 1 English, 2 Spanish) a locale name such as "es_ES.UTF-8"
 * asks for: another named language gets English; "C", "POSIX" or no name gets `fallback`.
 */
qint32 LanguageOfLocale(const QString &locale, qint32 fallback);

/**
 * The language the environment asks messages in (LC_ALL, else LC_MESSAGES, else LANG), for a
 * program that has no settings file to say it.
 */
qint32 SystemLanguage(qint32 fallback = 0);

/**
 * Writes the keys of section General (the seventeen historic ones, then the newer ones), leaving
 * every other line of the file as it was. A file that cannot be written is logged; the program goes
 * on. Returns whether it was written.
 */
bool SaveConfig(const QString &cfgfilename, const Settings &settings);

/**
 * The Graphviz dot program: the configured path when that file exists, else the first of
 * <programDir>/graphviz/bin/dot and dot on PATH; empty when none exists.
 */
QString LocateGraphvizDot(const QString &configured, const QString &programDir);

/** The last resort, tried once the language is loaded: ./graphviz/bin/dot when it exists. */
QString GraphvizRelativeFallback();
