#pragma once

#include "core/settings/config.h"

#include <QColor>
#include <QObject>
#include <QString>

class EditorPanel;
class ParagraphEdit;
class QComboBox;
class QFontComboBox;
class QToolBar;
class QToolButton;

/**
 * The formatting bar of the paragraph editor: font, size, colour, bold, italic, underline and
 * alignment. It shows the format at the caret and changes the selected text; a change that
 * changed the text marks the book through the editor.
 */
class FormatBar : public QObject
{
    Q_OBJECT

public:
    /** Places its controls on `bar`; acts on the editor's text. */
    FormatBar(QToolBar *bar, EditorPanel *editor);

    /** The editor's standard font and the boxes that show it (a load, not the author's change). */
    void applyEditorFont(const FontStyle &font);

    /**
     * Converts the text style of each selected piece, or the caret's when nothing is selected, in
     * the one property of `code`: 1 bold, 2 italic, 3 underline (as their buttons show), 4 font
     * name (FontName), 6 size (FontSize), 7 colour (the colour last chosen).
     */
    void convertTextStyle(int code);
    /** Code 1: the selected paragraphs, or the caret's, take the alignment the buttons show. */
    void convertParaStyle(int code);
    void applyTextStyle(int code);
    void applyAlignment();
    void fonteditSelect();
    void applyFontSize();
    void fontcolorSelectColor();
    Qt::Alignment GetAlignmentFromUI() const;
    void SetAlignmentToUI(Qt::Alignment alignment);

private:
    /** The scope of one formatting command: modified when the stored text changed. */
    struct FormatCommand;
    void paragrafoeditCurTextStyleChanged();
    void paragrafoeditCurParaStyleChanged();
    /** The font box's entry for a family, added when the system lacks it; -1 for none. */
    int showFontFamily(const QString &family);
    void sizeBoxLeft();

    EditorPanel *m_editor;
    ParagraphEdit *paragrafoedit;
    QString FontName;
    qint32 FontSize = 10;
    bool IgnoreChanges = false;
    QColor m_chosenColor = Qt::black;
    bool m_sizeEdited = false;

    // controls, named as the language files know them
    QFontComboBox *fontedit = nullptr;
    QComboBox *fontsizeedit = nullptr;
    QToolButton *fontcolor = nullptr, *btnBold = nullptr, *btnItalic = nullptr,
                *btnUnderline = nullptr, *btnLeft = nullptr, *btnCenter = nullptr,
                *btnJustify = nullptr, *btnRight = nullptr;
};
