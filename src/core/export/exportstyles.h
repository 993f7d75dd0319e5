#pragma once

#include "core/rtf/rtfdocument.h"

#include <QList>
#include <QString>

class IniFile;
class SettingsStore;

/** One text style of the RTF export. */
struct ExportTextStyle
{
    QString name;
    QString font = QStringLiteral("Arial");
    int size = 10; // points
    rtf::Color color;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    /** Marks the link style; its runs become hyperlinks. */
    bool hypertext = false;

    /** The format of runs in this style (no link). */
    rtf::CharFormat charFormat() const;
    bool operator==(const ExportTextStyle &o) const;
    bool operator!=(const ExportTextStyle &o) const { return !(*this == o); }
};

/** One paragraph style of the RTF export. */
struct ExportParaStyle
{
    QString name;
    rtf::Align align = rtf::Align::Left;

    bool operator==(const ExportParaStyle &o) const { return name == o.name && align == o.align; }
    bool operator!=(const ExportParaStyle &o) const { return !(*this == o); }
};

/**
 * The style sheet of the RTF export: text and paragraph styles 0 body, 1 number, 2 title, 3 link.
 * A plain value, edited by the export options and kept in the FONT section of config.ini.
 */
struct ExportStyleSheet
{
    QList<ExportTextStyle> textStyles;
    QList<ExportParaStyle> paraStyles;

    enum Index { Body = 0, Number = 1, Title = 2, Link = 3 };

    /** The sheet the options start from before the settings are read. */
    static ExportStyleSheet initial();

    /**
     * Reads the FONT section. A missing section, or one with fewer than four text or paragraph
     * styles, gives the initial sheet; a missing or unreadable key keeps the initial value.
     */
    static ExportStyleSheet fromIni(const IniFile &ini);
    /** Erases the FONT section and writes the whole sheet into it. */
    void toIni(IniFile &ini) const;

    bool operator==(const ExportStyleSheet &o) const
    {
        return textStyles == o.textStyles && paraStyles == o.paraStyles;
    }
    bool operator!=(const ExportStyleSheet &o) const { return !(*this == o); }
};

/** The sheet kept in `cfgfilename`, or the initial one. */
ExportStyleSheet LoadExportStyles(const QString &cfgfilename);
/**
 * Stores the sheet in the settings file through its one writer, other sections untouched; false
 * with `error` set on failure.
 */
bool SaveExportStyles(const SettingsStore &settings, const ExportStyleSheet &styles,
                      QString *error = nullptr);
