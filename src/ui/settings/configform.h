#pragma once

#include "core/settings/config.h"

#include <QDialog>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QFontComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

/**
 * The preferences dialog: every setting the user changes, the default font and the interface
 * language. It holds a copy of the settings while open; the main window fills it before showing
 * it and applies what it returns on OK, so Cancel leaves no trace.
 */
class Tconfigform : public QDialog
{
    Q_OBJECT

public:
    /** `gfxDir` holds the flag and button pictures. */
    Tconfigform(const QString &gfxDir, QWidget *parent = nullptr);

    /**
     * Shows the settings. `bookOpen`: the open book has paragraphs, whose links are written with
     * the current symbols, so the symbols cannot change now.
     */
    void setValues(const Settings &settings, bool bookOpen);
    /** The settings as the dialog shows them, over `base`; call after OK. */
    Settings values(const Settings &base) const;
    /** The language chosen in the dialog: 0 Italian, 1 English, 2 Spanish. */
    int language() const { return m_language; }
    /** "Applica il font a tutti i paragrafi" is ticked. */
    bool applyFontToAll() const;

    /** Shows the chosen language in the list and lights its picture, dimming the others. */
    void ImgLang();
    void chooseLanguage(int language);
    void chooseDot();
    /** OK: checks the entries and closes when they are sound. */
    void saveAndClose();

protected:
    void showEvent(QShowEvent *e) override;
    void changeEvent(QEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    void FormCreate();
    /** The selected pair of link symbols, empty when none is selected. */
    QString selectedPair() const;

    QString m_gfxDir;
    int m_language = 0;
    bool m_bookOpen = false;
    QString m_currentPair;
    QString m_currentFont;

    QCheckBox *autostartrtf = nullptr, *autostartjpg = nullptr, *autostarthtml = nullptr,
              *file_association = nullptr, *convertitagbr = nullptr, *applyfontCB = nullptr,
              *blockgraph = nullptr, *soundenabled = nullptr, *winxpmode = nullptr,
              *controlloortografico = nullptr, *desktopfontCB = nullptr;
    QButtonGroup *m_palette = nullptr;
    QFontComboBox *windowfontedit = nullptr;
    QComboBox *separatorilink = nullptr;
    QFontComboBox *fontedit = nullptr;
    QComboBox *fontsizeedit = nullptr;
    QLineEdit *graphvizEdit = nullptr;
    QPushButton *cercabtn = nullptr;
    QSpinBox *gvx = nullptr, *gvy = nullptr, *autosaveedit = nullptr, *windowfontsize = nullptr;
    /** The interface language; the flags beside it show the choice. */
    QComboBox *linguacombo = nullptr;
    QLabel *image_ita = nullptr, *Image_eng = nullptr, *image_esp = nullptr;
    QPushButton *okbtn = nullptr, *exitbtn = nullptr;
    QLabel *titololabel = nullptr;
};

/** A font size typed in a size box: a whole number of points from 1 to 1638, or 0 when not. */
int parseFontSize(const QString &text);
