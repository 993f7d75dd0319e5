#pragma once

#include <QObject>
#include <QString>

class AppActions;
class QAbstractButton;
class TDialogFont;
class TformEsporta;
class TmainForm;
struct ExportBook;
struct ExportResult;

/**
 * The export commands of the main window: HTML (one page or one per paragraph), plain text and
 * RTF with its options and font dialogs. The window only connects its commands here and tells
 * when another book comes in.
 */
class ExportCommands : public QObject
{
    Q_OBJECT

public:
    /** Creates the two dialogs, children of `form`; `cfgfilename` holds the FONT section. */
    ExportCommands(TmainForm *form, const QString &cfgfilename, const QString &gfxDir);

    void htmlbtnClick();
    void EsportaiparagrafiinHTML1Click();
    void EsportainTXT1Click();
    /** The RTF export; `apriword` opens the document afterwards. */
    void EsportazioneRTF(bool apriword);

    /** Connects the export menu items and the two toolbar buttons to these commands. */
    void connectCommands(const AppActions &actions, QAbstractButton *htmlbtn,
                         QAbstractButton *RTFbtn);

    /** Another book was opened, closed or started: its exports must not reuse the old path. */
    void bookReset();

    /** Applies the language file to the dialogs; the error text, empty when all went well. */
    QString translate();

    TformEsporta *formEsporta() const { return m_formEsporta; }
    TDialogFont *dialogFont() const { return m_dialogFont; }

private:
    /** Applies the paragraph being edited; false when the book has no file (refused). */
    bool prepare(const QString &zone);
    ExportBook bookFromBoxes() const;
    /** Shows a failed write, or the completion message; true on success. */
    bool report(const ExportResult &result, const QString &shownPath);
    void openViewer(const QString &path);

    TmainForm *m_form;
    QString m_cfgfilename;
    TDialogFont *m_dialogFont;
    TformEsporta *m_formEsporta;
    bool m_busy = false;
};
