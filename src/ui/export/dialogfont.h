#pragma once

#include "core/export/exportstyles.h"

#include <QDialog>

class QComboBox;
class QFontComboBox;
class QLabel;
class QToolButton;

/**
 * The font dialog of the RTF export: font, size, colour, bold, italic, underline and alignment of
 * one text style and its paragraph style, seen on a sample. It edits a working copy; the caller
 * takes it back only when the dialog is confirmed.
 */
class TDialogFont : public QDialog
{
    Q_OBJECT

public:
    explicit TDialogFont(QWidget *parent = nullptr);

    /** Loads the styles to edit; `alignment` false disables the four alignment buttons. */
    void setStyles(const ExportTextStyle &text, const ExportParaStyle &para, bool alignment);
    ExportTextStyle textStyle() const { return m_text; }
    ExportParaStyle paraStyle() const { return m_para; }

protected:
    void showEvent(QShowEvent *e) override;

private:
    void alignmentClicked();
    void redrawSample();
    QToolButton *toggle(const char *name, const QString &text, const QString &hint);

    ExportTextStyle m_text;
    ExportParaStyle m_para;
    bool m_loading = false;
    QFontComboBox *nomefontedit;
    QComboBox *dimensioneedit;
    QToolButton *colorebtn;
    QToolButton *grassettobtn, *corsivobtn, *sottolineatobtn;
    QToolButton *sinistrabtn, *centrobtn, *destrabtn, *giustificabtn;
    QLabel *esempiolabel;
};
