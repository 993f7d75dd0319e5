// What the window shows of the book as a whole (its picture, its path, the commands that need a
// book) and the window's close. The document holds the book; the file commands open and save it.

#include "ui/mainwindow/mainform.h"

#include "core/document/bookdocument.h"
#include "core/i18n/trmsg.h"
#include "core/settings/log.h"
#include "ui/file/filecommands.h"
#include "ui/map/mapdock.h"
#include "ui/recovery/autosave.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QLabel>

void TmainForm::bookReplaced()
{
    // The panels follow the document and the session themselves; the window shows the book's
    // picture, its path and the commands that need a book.
    if (m_doc->lastReplacement() == BookDocument::Replacement::OtherBook) {
        m_sideBarPanel->setText(TrMsg(QStringLiteral("Benvenuti in Ramifex!")));
        if (m_doc->book().listaParagrafi.isEmpty() && m_doc->path().isEmpty()) {
            ImpostaMenu(false); // closed, or started anew
            updateCaption();
            return;
        }
        setBookPicture(true);
        if (!m_doc->path().isEmpty())
            m_sideBarPanel->setText(m_files->statusText());
    }
    ImpostaMenu(true);
    updateCaption();
}

void TmainForm::endWithoutAsking()
{
    Log(QStringLiteral("FormClose"), QStringLiteral("Chiusura dall'esterno"), 3);
    if (m_autosave)
        m_autosave->keepForNextStart();
    m_endingFromOutside = true;
    // Not through close(): a close already waiting on its question would make that a no-op.
    windUp();
    // Ends every event loop, a box's or a dialog's as well as the window's.
    QCoreApplication::exit(0);
}

void TmainForm::closeEvent(QCloseEvent *e)
{
    Log(QStringLiteral("FormClose"), QStringLiteral("FormClose"), 3);
    if (!m_endingFromOutside && !m_files->offerToSave()) {
        e->ignore();
        return;
    }
    windUp();
    e->accept();
}

void TmainForm::windUp()
{
    m_files->windUp();
    const bool mapShown = !m_map->isHidden();
    const int mapWidth = m_map->width();
    m_settings->change([&](Settings &s) {
        s.mapVisible = mapShown;
        if (mapShown)
            s.mapWidth = mapWidth;
    });
    m_settings->save();
}
