/*
 * Keeps the window's caption, status-bar text, tool-bar book picture and book commands in step
 * with the document and the file commands. The constructor subscribes to the document's modified,
 * path and replacement signals and to the saved and closed signals of FileCommands. Every handler
 * ends in updateCaption except the one for closed, which only switches the picture. The object is
 * parented to the window, so it lives as long as the window.
 */
#include "ui/mainwindow/bookstatusview.h"

#include "core/document/bookdocument.h"
#include "core/i18n/trmsg.h"
#include "ui/common/appactions.h"
#include "ui/file/filecommands.h"
#include "ui/mainwindow/maintoolbar.h"

#include <QFileInfo>
#include <QLabel>
#include <QMainWindow>

BookStatusView::BookStatusView(QMainWindow *window, BookDocument *doc, FileCommands *files,
                               AppActions *actions, MainToolBar *toolBar, QLabel *sideBar)
    : QObject(window), m_window(window), m_doc(doc), m_files(files), m_actions(actions),
      m_toolBar(toolBar), m_sideBar(sideBar)
{
    connect(m_doc, &BookDocument::modifiedChanged, this, &BookStatusView::updateCaption);
    connect(m_doc, &BookDocument::pathChanged, this, &BookStatusView::updateCaption);
    connect(m_doc, &BookDocument::bookReplaced, this, &BookStatusView::bookReplaced);
    connect(m_files, &FileCommands::saved, this, [this] {
        m_toolBar->showBookOpen(true);
        m_sideBar->setText(m_files->statusText());
        updateCaption();
    });
    connect(m_files, &FileCommands::closed, this, [this] { m_toolBar->showBookOpen(false); });
}

// Only a replacement by another book resets the status text; a renumbering of the same book just
// re-enables the commands. An empty book with no path counts as no book: its commands are disabled
// and the picture is left as it was. A book with a path shows its file status; one without a path
// keeps the welcome text.
void BookStatusView::bookReplaced()
{
    if (m_doc->lastReplacement() == BookDocument::Replacement::OtherBook) {
        m_sideBar->setText(TrMsg(QStringLiteral("Benvenuti in Ramifex!")));
        if (m_doc->book().listaParagrafi.isEmpty() && m_doc->path().isEmpty()) {
            m_actions->setBookCommandsEnabled(false); // closed, or started anew
            updateCaption();
            return;
        }
        m_toolBar->showBookOpen(true);
        if (!m_doc->path().isEmpty())
            m_sideBar->setText(m_files->statusText());
    }
    m_actions->setBookCommandsEnabled(true);
    updateCaption();
}

void BookStatusView::showWelcome()
{
    if (m_doc->book().listaParagrafi.isEmpty() && m_doc->path().isEmpty())
        m_sideBar->setText(TrMsg(QStringLiteral("Benvenuti in Ramifex!")));
}

// For the path /b/story.rfx the caption is "Ramifex  -  <version>  -  story.rfx[*]". With no path,
// the file part is left out.
QString BookStatusView::expectedCaption() const
{
    QString caption = QStringLiteral("Ramifex  -  ") + m_version;
    if (!m_doc->path().isEmpty())
        caption += QStringLiteral("  -  ") + QFileInfo(m_doc->path()).fileName();
    // The desktop draws the unsaved-changes mark in place of the placeholder.
    return caption + QStringLiteral("[*]");
}

// The title is set only when it differs. The modified flag is set every time, so the [*] mark
// follows isModified().
void BookStatusView::updateCaption()
{
    const QString caption = expectedCaption();
    if (m_window->windowTitle() != caption)
        m_window->setWindowTitle(caption);
    m_window->setWindowModified(m_doc->isModified());
}

QString BookStatusView::sideBarText() const
{
    return m_sideBar->text();
}

bool BookStatusView::bookPictureOpen() const
{
    return m_toolBar->bookShownOpen();
}
