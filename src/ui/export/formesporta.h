#pragma once

#include "core/export/rtfexporter.h"

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QTextEdit;
class TDialogFont;

/**
 * The RTF export options: output file, titles, each paragraph's own formatting, and the style
 * sheet with its sample; whether the HTML exports escape the markup of the texts, and whether
 * the exports print the game marks as notes. Created
 * once with the main window; every choice lasts from one export to the next.
 */
class TformEsporta : public QDialog
{
    Q_OBJECT

public:
    TformEsporta(TDialogFont *fontDialog, const QString &gfxDir, QWidget *parent = nullptr);

    void setExportStyles(const ExportStyleSheet &styles);
    const ExportStyleSheet &exportStyles() const { return m_styles; }
    /** The choices as the exporter takes them. */
    RtfExportOptions options() const;
    /** The chosen output path; empty means: named after the book. */
    QString folder() const;
    /** Forgets the chosen output path, so that another book is not written over it. */
    void clearFolder();
    /** Store the style sheet as the default. */
    bool saveFontsAsDefault() const;
    /** Sets the three check boxes, as remembered from an earlier run. */
    void setChoices(bool titles, bool keepFormatting, bool saveFonts);
    /** The HTML exports escape the markup of the book's texts. */
    bool escapeMarkup() const;
    void setEscapeMarkup(bool escape);
    /** HTML, text and RTF print the game marks as short notes instead of hiding them. */
    bool gameNotes() const;
    void setGameNotes(bool notes);

    /** Edits style `index` (1 number, 2 title, 0 body, 3 link) with the font dialog. */
    void chooseNumberFont(int index);
    /** Rebuilds the sample from the style sheet. */
    void Riscrivi();

    /**
     * The sample paragraph: a number, a title and four paragraphs of story with two links, in the
     * interface language.
     */
    static rtf::Document sample(const ExportStyleSheet &styles);

protected:
    void showEvent(QShowEvent *e) override;

private:
    TDialogFont *m_fontDialog;
    ExportStyleSheet m_styles;
    QCheckBox *formatparagrafocheck, *titolocheck, *fontdefaultcheck, *escapemarkupcheck,
        *gamenotescheck;
    QLineEdit *folderedit;
    QTextEdit *esempioedit;
};
