#include "ui/editor/paragraphedit.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QKeyEvent>
#include <QMimeData>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QUrl>

namespace {

/** A block this long keeps its layout between paints (see keepLongLayouts). */
constexpr int kLongBlock = 4096;

} // namespace

ParagraphEdit::ParagraphEdit(QTextDocument *text, QWidget *parent) : QTextEdit(parent)
{
    if (text)
        setDocument(text);
    setAcceptDrops(true);
    // Told before the document lays the change out, so the new layout is kept at once.
    connect(document(), &QTextDocument::contentsChange, this, &ParagraphEdit::keepLongLayouts);
}

void ParagraphEdit::keepLongLayouts(int position, int charsRemoved, int charsAdded)
{
    Q_UNUSED(charsRemoved);
    // Qt drops a block's shaping after each layout and paint and redoes it, for the whole
    // block, at the next paint and at each caret position asked for: in a block of a million
    // characters every caret blink and every key then shapes the whole block again.
    QTextDocument *doc = document();
    const QTextBlock last = doc->findBlock(position + charsAdded);
    for (QTextBlock block = doc->findBlock(position); block.isValid(); block = block.next()) {
        if (block.length() > kLongBlock)
            block.layout()->setCacheEnabled(true);
        if (block == last)
            break;
    }
}

namespace {
bool isCtrl(const QKeyEvent *e, int key)
{
    return e->key() == key && (e->modifiers() & Qt::ControlModifier) &&
           !(e->modifiers() & (Qt::AltModifier | Qt::ShiftModifier));
}

/** The formatting code Ctrl and this key asks for; 0 for none. */
int formatCode(const QKeyEvent *e)
{
    if (isCtrl(e, Qt::Key_B))
        return 1;
    if (isCtrl(e, Qt::Key_I))
        return 2;
    if (isCtrl(e, Qt::Key_U))
        return 3;
    return 0;
}
} // namespace

/** Redo under the keys of every desktop: Ctrl+Shift+Z and Ctrl+Y. */
static bool isRedo(const QKeyEvent *e)
{
    return e->matches(QKeySequence::Redo) || isCtrl(e, Qt::Key_Y) ||
           (e->key() == Qt::Key_Z && e->modifiers() == (Qt::ControlModifier | Qt::ShiftModifier));
}

bool ParagraphEdit::event(QEvent *e)
{
    if (e->type() == QEvent::ShortcutOverride) {
        auto *key = static_cast<QKeyEvent *>(e);
        // Inside the editor these keys are the editor's, not the window's shortcuts.
        if (isCtrl(key, Qt::Key_A) || isCtrl(key, Qt::Key_W) || formatCode(key) != 0 ||
            key->matches(QKeySequence::Undo) || isRedo(key)) {
            e->accept();
            return true;
        }
    }
    if (e->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(e);
        // Tab is a character of the text: Ctrl+Tab leaves the editor, Ctrl+Shift+Tab goes back.
        // (QTextEdit keeps the keyboard whenever Tab types; the window's order is asked directly.)
        if (key->modifiers() & Qt::ControlModifier) {
            if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
                QAbstractScrollArea::focusNextPrevChild(key->key() == Qt::Key_Tab);
                return true;
            }
        }
        if (key->key() == Qt::Key_Backtab) {
            Q_EMIT focusGridRequested();
            return true;
        }
    }
    return QTextEdit::event(e);
}

void ParagraphEdit::keyPressEvent(QKeyEvent *e)
{
    // While the names are offered, these keys choose or close the list, not edit the text.
    if (m_completer && m_completer->popup()->isVisible()) {
        switch (e->key()) {
        case Qt::Key_Enter:
        case Qt::Key_Return:
        case Qt::Key_Escape:
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
            e->ignore();
            return;
        default:
            break;
        }
    }
    if (isCtrl(e, Qt::Key_A)) {
        Q_EMIT insertFirstFreeRequested();
        return;
    }
    if (isCtrl(e, Qt::Key_W)) {
        Q_EMIT applyRequested();
        return;
    }
    if (const int code = formatCode(e)) {
        Q_EMIT formatRequested(code);
        return;
    }
    // One sequence of undo: the typing not yet applied, then the book's steps.
    if (e->matches(QKeySequence::Undo)) {
        const bool own = typingUndoable ? typingUndoable() : document()->isUndoAvailable();
        if (!own) {
            Q_EMIT undoRequested();
            return;
        }
    } else if (isRedo(e)) {
        if (document()->isRedoAvailable())
            redo();
        else
            Q_EMIT redoRequested();
        return;
    }
    QTextEdit::keyPressEvent(e);
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)
        Q_EMIT enterPressed();
}

void ParagraphEdit::keyReleaseEvent(QKeyEvent *e)
{
    QTextEdit::keyReleaseEvent(e);
    if (!e->isAutoRepeat() && (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter))
        Q_EMIT enterReleased();
}

QString ParagraphEdit::droppedBook(const QMimeData *mime)
{
    if (!mime || !mime->hasUrls())
        return QString();
    const QList<QUrl> urls = mime->urls();
    if (urls.size() != 1 || !urls.first().isLocalFile())
        return QString();
    const QString path = urls.first().toLocalFile();
    return path.endsWith(QLatin1String(".rfx"), Qt::CaseSensitive) ? path : QString();
}

void ParagraphEdit::dragEnterEvent(QDragEnterEvent *e)
{
    if (!droppedBook(e->mimeData()).isEmpty()) {
        e->acceptProposedAction();
        return;
    }
    QTextEdit::dragEnterEvent(e);
}

void ParagraphEdit::dragMoveEvent(QDragMoveEvent *e)
{
    if (!droppedBook(e->mimeData()).isEmpty()) {
        e->acceptProposedAction();
        return;
    }
    QTextEdit::dragMoveEvent(e);
}

void ParagraphEdit::dropEvent(QDropEvent *e)
{
    const QString book = droppedBook(e->mimeData());
    if (!book.isEmpty() && bookDropped && bookDropped(book)) {
        e->acceptProposedAction();
        return;
    }
    QTextEdit::dropEvent(e);
}
