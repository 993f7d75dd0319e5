#pragma once

#include "core/export/exportcommon.h"
#include "ui/publish/formpubblica.h"

#include <QObject>
#include <QString>

#include <functional>

class AppActions;
class BookDocument;
class ExportCommands;
class FileCommands;
class QWidget;
class SettingsStore;

/**
 * The publishing commands of the window: "Pubblica" (EPUB, playable web book, PDF) through its
 * dialog, and Twee both ways. Each writes through the table of export formats, from a copy of
 * the book on a worker thread (ExportCommands::run); publishing shows a progress box meanwhile.
 */
class PublishCommands : public QObject
{
    Q_OBJECT

public:
    /** `files` asks before unsaved changes would be replaced. */
    PublishCommands(BookDocument *document, SettingsStore *settings, ExportCommands *exports,
                    QWidget *window, FileCommands *files);

    void publishBook();
    void exportTwee();
    void importTwee();

    /** Writes the format the values name, tells the outcome; true when the file was written. */
    bool publish(const ExportBook &book, const PublishValues &values);

    void connectCommands(const AppActions &actions);

private:
    /** What the dialog shows first: this book's last choices, else the defaults. */
    PublishValues initialValues(const QString &bookPath) const;
    /** Runs `job` (which works on a worker) while the window shows a progress box. */
    ExportResult runWithProgress(const std::function<ExportResult()> &job);
    /** True (and said) when `out` is the book file itself, or the `cover` picture it reads. */
    bool refuseBookItself(const QString &out, const QString &cover = QString()) const;

    BookDocument *m_document;
    SettingsStore *m_settings;
    ExportCommands *m_exports;
    QWidget *m_window;
    FileCommands *m_files;
    PublishValues m_last;
    QString m_lastBook;
    bool m_busy = false;
};
