/*
 * Converts the export style sheet, its text styles and paragraph styles, to and from the FONT
 * section of an INI file. initial() gives the built-in text and paragraph styles; fromIni starts
 * from them and reads each field from a key such as "FontColor2", with the style at the same index
 * as the default. toIni erases the section and writes every style back. Colours and alignments
 * travel as integer codes through colorCode, colorFromCode and alignCode, and charFormat turns a
 * text style into the rtf character format.
 */
#include "core/export/exportstyles.h"

#include "core/settings/inifile.h"
#include "core/settings/settingsstore.h"

namespace {

const QString kSection = QStringLiteral("FONT");
// The colour "default text colour" as the INI form has always stored it (a system colour).
constexpr qint32 kWindowText = qint32(0x80000008);
// Alignment codes in the INI form: left, right, centre, justify.
constexpr rtf::Align kAligns[] = {rtf::Align::Left, rtf::Align::Right, rtf::Align::Center,
                                  rtf::Align::Justify};
constexpr int kMaxStyles = 256; // a hand-edited count must not make us read forever

qint32 colorCode(const rtf::Color &c)
{
    // Red in the low byte: r 0, g 0, b 255 packs to 0xFF0000, 16711680; an automatic colour stores
    // kWindowText, a negative qint32.
    return c.automatic ? kWindowText : qint32(c.r | (c.g << 8) | (c.b << 16));
}

rtf::Color colorFromCode(qint32 code)
{
    // Any negative code, kWindowText included, and anything wider than 24 bits reads back as a
    // default-constructed rtf::Color.
    if (code < 0 || code > 0xFFFFFF)
        return rtf::Color();
    return rtf::Color::rgb(quint8(code & 0xFF), quint8((code >> 8) & 0xFF),
                           quint8((code >> 16) & 0xFF));
}

int alignCode(rtf::Align a)
{
    for (int i = 0; i < 4; ++i) {
        if (kAligns[i] == a)
            return i;
    }
    // An alignment missing from kAligns is stored as 0, left.
    return 0;
}

QString key(const char *family, const char *property, int n)
{
    // key("Font", "Color", 2) gives "FontColor2".
    return QLatin1String(family) + QLatin1String(property) + QString::number(n);
}

} // namespace

rtf::CharFormat ExportTextStyle::charFormat() const
{
    rtf::CharFormat f;
    f.font = font;
    // Sizes are kept in points and RTF takes half points: 12 becomes 24.
    f.halfPoints = size * 2;
    f.color = color;
    f.bold = bold;
    f.italic = italic;
    f.underline = underline;
    return f;
}

bool ExportTextStyle::operator==(const ExportTextStyle &o) const
{
    return name == o.name && font == o.font && size == o.size && color == o.color &&
           bold == o.bold && italic == o.italic && underline == o.underline &&
           hypertext == o.hypertext;
}

ExportStyleSheet ExportStyleSheet::initial()
{
    ExportStyleSheet s;
    auto text = [&](const char *name, rtf::Color color, bool b, bool i, bool u, bool jump) {
        ExportTextStyle t;
        t.name = QString::fromLatin1(name);
        t.color = color;
        t.bold = b;
        t.italic = i;
        t.underline = u;
        t.hypertext = jump;
        s.textStyles.append(t);
    };
    // Six text styles and four paragraph styles, all left aligned; only the two Jump styles are
    // hypertext. Their order matters, because fromIni falls back by index.
    text("Paragrafo", rtf::Color(), false, false, false, false);
    text("Numero", rtf::Color::rgb(0, 0, 255), true, false, false, false);
    text("Titolo", rtf::Color::rgb(0, 0, 128), true, false, false, false);
    text("Keywords", rtf::Color::rgb(128, 0, 0), false, true, false, false);
    text("Jump 1", rtf::Color::rgb(0, 128, 0), false, false, true, true);
    text("Jump 2", rtf::Color::rgb(0, 128, 0), false, false, true, true);
    for (const char *name : {"Paragrafo", "Numero", "Titolo", "Link"})
        s.paraStyles.append(ExportParaStyle{QString::fromLatin1(name), rtf::Align::Left});
    return s;
}

ExportStyleSheet ExportStyleSheet::fromIni(const IniFile &ini)
{
    ExportStyleSheet s = initial();
    const int fonts = ini.readInteger(kSection, QStringLiteral("FontsCount"), 0);
    const int paras = ini.readInteger(kSection, QStringLiteral("ParasCount"), 0);
    // Fewer than four of either count and the whole section is ignored: the defaults come back
    // unchanged.
    if (fonts < 4 || paras < 4)
        return s;
    const ExportTextStyle plainText;
    QList<ExportTextStyle> texts;
    for (int n = 0; n < qMin(fonts, kMaxStyles); ++n) {
        // Entries past the defaults fall back to a plain ExportTextStyle; no more than kMaxStyles
        // are read whatever the count says.
        const ExportTextStyle base = n < s.textStyles.size() ? s.textStyles.at(n) : plainText;
        ExportTextStyle t;
        t.name = ini.readString(kSection, key("Font", "StyleName", n), base.name);
        t.font = ini.readString(kSection, key("Font", "Name", n), base.font);
        t.size = ini.readInteger(kSection, key("Font", "Size", n), base.size);
        // A size outside 1 to 1638 keeps the fallback's size; 1638 points is 3276 half points.
        if (t.size <= 0 || t.size > 1638)
            t.size = base.size;
        // A missing key falls back to the base's own code, so it goes through the same decoding as
        // a stored one.
        t.color = colorFromCode(
            ini.readInteger(kSection, key("Font", "Color", n), colorCode(base.color)));
        t.bold = ini.readBool(kSection, key("Font", "Bold", n), base.bold);
        t.italic = ini.readBool(kSection, key("Font", "Italic", n), base.italic);
        t.underline = ini.readBool(kSection, key("Font", "Underline", n), base.underline);
        t.hypertext = ini.readBool(kSection, key("Font", "Jump", n), base.hypertext);
        texts.append(t);
    }
    QList<ExportParaStyle> paragraphs;
    for (int n = 0; n < qMin(paras, kMaxStyles); ++n) {
        const ExportParaStyle base =
            n < s.paraStyles.size() ? s.paraStyles.at(n) : ExportParaStyle();
        ExportParaStyle p;
        p.name = ini.readString(kSection, key("Para", "StyleName", n), base.name);
        const int code =
            ini.readInteger(kSection, key("Para", "Alignment", n), alignCode(base.align));
        // A code outside 0 to 3 keeps the fallback's alignment.
        p.align = code >= 0 && code < 4 ? kAligns[code] : base.align;
        paragraphs.append(p);
    }
    // Replaced as a whole, so the counts in the file decide how many styles there are, even fewer
    // than the defaults.
    s.textStyles = texts;
    s.paraStyles = paragraphs;
    return s;
}

void ExportStyleSheet::toIni(IniFile &ini) const
{
    // Erasing first drops the keys of styles beyond the new counts, left by a longer list saved
    // before.
    ini.eraseSection(kSection);
    ini.writeInteger(kSection, QStringLiteral("ParasCount"), int(paraStyles.size()));
    for (int n = 0; n < paraStyles.size(); ++n) {
        const ExportParaStyle &p = paraStyles.at(n);
        ini.setValue(kSection, key("Para", "StyleName", n), p.name);
        ini.writeInteger(kSection, key("Para", "Alignment", n), alignCode(p.align));
    }
    ini.writeInteger(kSection, QStringLiteral("FontsCount"), int(textStyles.size()));
    for (int n = 0; n < textStyles.size(); ++n) {
        const ExportTextStyle &t = textStyles.at(n);
        ini.setValue(kSection, key("Font", "StyleName", n), t.name);
        ini.setValue(kSection, key("Font", "Name", n), t.font);
        ini.writeInteger(kSection, key("Font", "Size", n), t.size);
        ini.writeInteger(kSection, key("Font", "Color", n), colorCode(t.color));
        ini.writeBool(kSection, key("Font", "Bold", n), t.bold);
        ini.writeBool(kSection, key("Font", "Italic", n), t.italic);
        ini.writeBool(kSection, key("Font", "Underline", n), t.underline);
        ini.writeBool(kSection, key("Font", "Jump", n), t.hypertext);
    }
}

ExportStyleSheet LoadExportStyles(const QString &cfgfilename)
{
    IniFile ini;
    // A file that cannot be loaded gives the built-in styles.
    if (!ini.load(cfgfilename))
        return ExportStyleSheet::initial();
    return ExportStyleSheet::fromIni(ini);
}

bool SaveExportStyles(const SettingsStore &settings, const ExportStyleSheet &styles, QString *error)
{
    return settings.writeSection([&](IniFile &ini) { styles.toIni(ini); }, error);
}
