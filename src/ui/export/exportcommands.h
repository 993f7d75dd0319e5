#pragma once

#include <QObject>
#include <QString>

class AppActions;
class BookDocument;
class EditSession;
class QWidget;
class TDialogFont;
class TformEsporta;
class SettingsStore;
struct ExportBook;
struct ExportFormat;
struct ExportOptions;
struct ExportResult;

/**
 * The export commands: HTML (one page or one per paragraph), plain text and RTF with its options
 * and font dialogs. They read the document's book with the header as the edit session holds it.
 * Another book empties the RTF folder.
 */
class ExportCommands : public QObject
{
    Q_OBJECT

public:
    /** Creates the two dialogs, children of `window`; the settings file holds the FONT section. */
    ExportCommands(EditSession *session, SettingsStore *settings, QWidget *window,
                   const QString &gfxDir);

    void exportHtml();
    void exportHtmlPages();
    void exportText();
    /** The RTF export; `apriword` opens the document afterwards. */
    void EsportazioneRTF(bool apriword);

    /** Connects the export menu items (and so their tool buttons) to these commands. */
    void connectCommands(const AppActions &actions);

    /** Another book was opened, closed or started: its exports must not reuse the old path. */
    void bookReset();

    /** Applies the language file to the dialogs; the error text, empty when all went well. */
    QString translate();

    /** The book as the exports read it, with the header as typed. */
    ExportBook bookAsShown() const;

    /**
     * Writes `format` to `out` on a worker, from a copy of the document's book, while the window
     * keeps painting: every export and publishing job runs here.
     */
    ExportResult run(const ExportFormat &format, ExportBook input, const ExportOptions &options,
                     const QString &out);

    TformEsporta *formEsporta() const { return m_formEsporta; }
    TDialogFont *dialogFont() const { return m_dialogFont; }

private:
    /** Applies the paragraph being edited; false when the book has no file (refused). */
    bool prepare(const QString &zone);
    /** Shows a failed write, or the completion message; true on success. */
    bool report(const ExportResult &result, const QString &shownPath);
    void openViewer(const QString &path);

    EditSession *m_session;
    BookDocument *m_document;
    SettingsStore *m_settings;
    QWidget *m_window;
    TDialogFont *m_dialogFont;
    TformEsporta *m_formEsporta;
    bool m_busy = false;
};
