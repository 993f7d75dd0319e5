#pragma once

#include "core/document/bookdocument.h"

#include <QList>
#include <QWidget>

#include <array>

class AppActions;
class BookHeaderFields;
class EditSession;
class FormatBar;
class KeySound;
class NumberField;
class ParagraphEdit;
class QComboBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QStatusBar;
class QToolButton;
struct FontStyle;
class SettingsStore;

/**
 * The paragraph editor: number field, title box, the rich-text editor and the link buttons with
 * back, showing the edit session's working copy and passing the author's commands to it. The
 * number field and its buttons form a bar of their own that the window places.
 */
class EditorPanel : public QWidget
{
    Q_OBJECT

public:
    EditorPanel(EditSession *session, SettingsStore *settings, AppActions *actions,
                const QString &resourceDir, QWidget *parent = nullptr);

    EditSession *session() const { return m_session; }
    /** The formatting bar and the status bar the editor works with. */
    void setFormatBar(FormatBar *format) { m_format = format; }
    void setStatusBar(QStatusBar *bar) { m_statusBar = bar; }
    /** The pictures of the delete, new and apply buttons, from `gfxDir`. */
    void showPictures(const QString &gfxDir);
    /** The book-header fields stand beside the title box. */
    void setHeaderFields(BookHeaderFields *fields);

    /** The number field with the delete, new and apply buttons. */
    QWidget *numberBar() const { return m_numberBar; }
    /** The rich-text editor, for a highlighter or more entries in its context menu. */
    ParagraphEdit *textEdit() const { return paragrafoedit; }
    /** The editor's context menu, shown on a right click. */
    QMenu *contextMenu() const { return editAdvPopupMenu; }
    QComboBox *titleBox() const { return titoloedit; }
    NumberField *numberField() const { return numeroedit; }

    /** Presses link button `button` (0 for the first), as F1 to F10 and Alt+1 to Alt+0 do. */
    void followLink(int button);
    /** The key of a link button (0 for the first): F1 to F10, then Alt+1 to Alt+0; or none. */
    static QString linkKey(int button);
    /** Puts a link to the first free number at the caret; nothing is applied. */
    void insertFirstFree();

Q_SIGNALS:
    /**
     * The context menu is about to open at `pos` (in the editor's viewport), its own entries
     * set: the moment to put more on top of them.
     */
    void contextMenuAboutToOpen(const QPoint &pos);
    /** Shift+Tab in the text: the grid takes the keyboard. */
    void focusGridRequested();

protected:
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    void buildNumberBar();
    void buildCentre();
    void connectEditing();
    void connectNavigation();
    void connectSession();
    void editorContextMenu(const QPoint &pos);
    /** The session filled its working copy anew: title, caret, link buttons, font. */
    void showLoaded();
    /** The session stored the working copy under `key`. */
    void showApplied(const QString &key, bool textChanged, bool created);
    /** Shows one link button for each target, in order; the ones left over are hidden. */
    void showLinkButtons(const QList<qint32> &targets);
    /** What the author should hear about a text's links: unreadable pieces, uncreatable targets. */
    QStringList linkProblems(const QString &testo, qint32 numero) const;
    /**
     * Shows the link marker for `problems` (hidden when there are none); when `announce`, also
     * tells them in the status bar and the log.
     */
    void showLinkNotice(const QStringList &problems, bool announce);
    /** The titles of the book just read or renumbered. */
    void refreshTitleList();
    void addTitle(const QString &titolo);
    void updateHistoryActions();

    EditSession *m_session;
    BookDocument *m_doc;
    SettingsStore *m_settings;
    AppActions *m_actions;
    FormatBar *m_format = nullptr;
    QStatusBar *m_statusBar = nullptr;
    BookHeaderFields *m_header = nullptr;
    KeySound *m_keySound = nullptr;

    /** The link notice last shown in the status bar. */
    QString m_linkNotice;

    // controls, named as the language files know them
    QWidget *m_numberBar = nullptr;
    NumberField *numeroedit = nullptr;
    QToolButton *delbtn = nullptr, *nuovoparbtn = nullptr, *addBtn = nullptr;
    /** The title box, and the header fields beside it. */
    QHBoxLayout *m_titleRow = nullptr;
    QComboBox *titoloedit = nullptr;
    ParagraphEdit *paragrafoedit = nullptr;
    QMenu *editAdvPopupMenu = nullptr;
    QLineEdit *collegaedit = nullptr;
    QPushButton *backbtn = nullptr;
    /**
     * One link button for each link a paragraph can hold; F1 to F10 press the first ten, Alt+1
     * to Alt+0 the next ten, and each takes the keyboard (Enter presses it).
     */
    std::array<QPushButton *, MAX_LINK + 1> bottoni{};
    QLabel *linkerrorlabel = nullptr;
};
