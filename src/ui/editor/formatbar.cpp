// The formatting bar: font, size, colour, bold, italic, underline and alignment of the text.

#include "ui/editor/formatbar.h"

#include "core/i18n/trmsg.h"
#include "ui/common/toolbutton.h"
#include "ui/common/userdialogs.h"
#include "ui/editor/editorpanel.h"
#include "ui/editor/paragraphedit.h"
#include "ui/session/editsession.h"
#include "ui/session/richtextbridge.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QEvent>
#include <QFontComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QTextCursor>
#include <QToolBar>
#include <QToolButton>

#include <functional>

namespace {

/** Enter in the size box applies the size and goes no further; leaving it may apply it. */
class SizeBoxKeys : public QObject
{
public:
    // The filter only calls back into its owner: Return and Enter go to onEnter, and a focus-out
    // goes to onLeave. Passing the parent makes the filter a child of the bar, so Qt deletes it
    // with the bar and no one deletes it by hand.
    SizeBoxKeys(QObject *parent, std::function<void()> onEnter, std::function<void()> onLeave)
        : QObject(parent), m_onEnter(std::move(onEnter)), m_onLeave(std::move(onLeave))
    {}

protected:
    // Return and the keypad's Enter both call onEnter and return true, which stops the key there,
    // so the line edit and its combo box never receive it. Every other event, including a
    // focus-out after its callback, goes on to the base filter. That returns false, so the line
    // edit still handles the event normally.
    bool eventFilter(QObject *watched, QEvent *e) override
    {
        if (e->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(e)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                m_onEnter();
                return true;
            }
        } else if (e->type() == QEvent::FocusOut &&
                   static_cast<QFocusEvent *>(e)->reason() != Qt::PopupFocusReason) {
            // A focus-out for a popup, such as the box's own drop-down list opening, does not
            // count as leaving. Opening the list therefore does not apply a half-typed size.
            m_onLeave();
        }
        return QObject::eventFilter(watched, e);
    }

private:
    // Runs on Return or Enter; the bar passes a call to applyFontSize.
    std::function<void()> m_onEnter;
    // Runs on a focus-out that is not for a popup; the bar passes a call to sizeBoxLeft, which
    // applies only after typing.
    std::function<void()> m_onLeave;
};

/** The sizes the box accepts, in points: the range word processors allow. */
constexpr int kMinFontSize = 1;
// applyFontSize rejects any whole number outside kMinFontSize..kMaxFontSize, both ends included,
// with an error message.
constexpr int kMaxFontSize = 1638;

/** Lines of text drawn the way the alignment places them: no font needs to have the glyphs. */
QIcon alignmentIcon(Qt::Alignment align)
{
    // Four horizontal lines, 2 pixels thick, at y = 2, 6, 10 and 14 on a transparent 16-pixel
    // square, so only the lines show on the button.
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setPen(QPen(QColor(45, 49, 66), 2));
    const int widths[] = {14, 9, 14, 9};
    for (int i = 0; i < 4; ++i) {
        const int y = 2 + i * 4;
        // Worked example for a short line, w = 9. Left gives x = 1 (pixels 1..9). Centre gives x =
        // 1 + (14 - 9) / 2 = 3 (pixels 3..11). Right gives x = 15 - 9 = 6 (pixels 6..14). A long
        // line, w = 14, covers 1..14 in all three cases.
        const int w = align == Qt::AlignJustify ? 14 : widths[i];
        int x = 1;
        if (align == Qt::AlignHCenter)
            x = 1 + (14 - w) / 2;
        else if (align == Qt::AlignRight)
            x = 15 - w;
        // The end point is x + w - 1 because drawLine includes both ends, so the line is exactly w
        // pixels long.
        painter.drawLine(x, y, x + w - 1, y);
    }
    return QIcon(pixmap);
}

} // namespace

/** The scope of one formatting command: the book counts as modified when the text changed. */
struct FormatBar::FormatCommand
{
    // The document is snapshotted in the constructor, before the caller changes anything. The
    // session's loading flag is raised for the whole command, and its earlier value is kept in
    // wasLoading. A command run during a load therefore leaves the load state as it found it.
    explicit FormatCommand(FormatBar &owner)
        : bar(owner), before(RichTextBridge::fromTextDocument(owner.paragrafoedit->document())),
          wasLoading(owner.m_editor->session()->isLoading())
    {
        // Qt reports even a format change that changes nothing as a change of the content.
        bar.m_editor->session()->setLoading(true);
    }
    // The flag is restored first, so noteEdit is called outside the loading state. The book is
    // marked only when the converted text differs from the snapshot. Example: pressing bold on a
    // selection that is already all bold merges the same weight, the two documents compare equal,
    // and noteEdit is not called.
    ~FormatCommand()
    {
        bar.m_editor->session()->setLoading(wasLoading);
        if (RichTextBridge::fromTextDocument(bar.paragrafoedit->document()) != before)
            bar.m_editor->session()->noteEdit();
    }
    // A copy would run the destructor twice, restoring the flag twice and possibly noting the edit
    // twice; copying is deleted for that reason.
    FormatCommand(const FormatCommand &) = delete;
    FormatCommand &operator=(const FormatCommand &) = delete;

    // Valid only while the command lives inside one of the bar's own methods.
    FormatBar &bar;
    // The stored form of the text before the command, compared in the destructor.
    const rtf::Document before;
    const bool wasLoading;
};

// The QObject parent is the toolbar, so the bar and its button group are deleted with it. The
// editor's text edit is fetched once and kept for every later call.
FormatBar::FormatBar(QToolBar *bar, EditorPanel *editor)
    : QObject(bar), m_editor(editor), paragrafoedit(editor->textEdit())
{
    fontedit = new QFontComboBox(bar);
    fontedit->setObjectName(QStringLiteral("fontedit"));
    fontedit->setEditable(false);
    fontedit->setMaximumWidth(125); // long family names must not push the search off the bar
    fontsizeedit = new QComboBox(bar);
    fontsizeedit->setObjectName(QStringLiteral("fontsizeedit"));
    fontsizeedit->setEditable(true);
    // A typed size is applied but never added to the list; the list keeps only the presets below.
    fontsizeedit->setInsertPolicy(QComboBox::NoInsert);
    fontsizeedit->setCompleter(nullptr); // a typed 2 must not become 20
    // These are only suggestions; any whole number in the accepted range can be typed.
    fontsizeedit->addItems(
        {QStringLiteral("8"), QStringLiteral("9"), QStringLiteral("10"), QStringLiteral("11"),
         QStringLiteral("12"), QStringLiteral("14"), QStringLiteral("16"), QStringLiteral("18"),
         QStringLiteral("20"), QStringLiteral("22"), QStringLiteral("24"), QStringLiteral("26"),
         QStringLiteral("28"), QStringLiteral("36"), QStringLiteral("48"), QStringLiteral("72")});
    fontcolor = makeToolButton("fontcolor", QStringLiteral("Colore del testo"), bar);
    btnBold = makeToolButton("btnBold", QStringLiteral("Bold"), bar);
    btnItalic = makeToolButton("btnItalic", QStringLiteral("Italic"), bar);
    btnUnderline = makeToolButton("btnUnderline", QStringLiteral("Underline"), bar);
    btnLeft = makeToolButton("btnLeft", QStringLiteral("Left"), bar);
    btnCenter = makeToolButton("btnCenter", QStringLiteral("Center"), bar);
    btnJustify = makeToolButton("btnJustify", QStringLiteral("Justify"), bar);
    btnRight = makeToolButton("btnRight", QStringLiteral("Right"), bar);
    btnBold->setText(QStringLiteral("G"));
    btnItalic->setText(QStringLiteral("C"));
    btnUnderline->setText(QStringLiteral("S"));
    fontcolor->setText(QStringLiteral("A"));
    btnLeft->setIcon(alignmentIcon(Qt::AlignLeft));
    btnCenter->setIcon(alignmentIcon(Qt::AlignHCenter));
    btnJustify->setIcon(alignmentIcon(Qt::AlignJustify));
    btnRight->setIcon(alignmentIcon(Qt::AlignRight));
    // A QButtonGroup is exclusive by default, so at most one alignment button is checked. Checking
    // btnLeft below means exactly one is checked from the start, which GetAlignmentFromUI relies
    // on.
    auto *alignment = new QButtonGroup(bar);
    alignment->setObjectName(QStringLiteral("alignmentGroup"));
    // Bold, italic and underline toggle independently. convertTextStyle reads their checked state
    // after the click.
    for (QToolButton *b :
         {btnBold, btnItalic, btnUnderline, btnLeft, btnCenter, btnJustify, btnRight})
        b->setCheckable(true);
    for (QToolButton *b : {btnLeft, btnCenter, btnJustify, btnRight})
        alignment->addButton(b);
    btnLeft->setChecked(true);
    bar->addWidget(fontedit);
    bar->addWidget(fontsizeedit);
    for (QToolButton *b :
         {fontcolor, btnBold, btnItalic, btnUnderline, btnLeft, btnCenter, btnJustify, btnRight})
        bar->addWidget(b);

    // The codes match convertTextStyle's switch. clicked is emitted after a checkable button has
    // toggled, so isChecked already holds the new state.
    connect(btnBold, &QToolButton::clicked, this, [this] { applyTextStyle(1); });
    connect(btnItalic, &QToolButton::clicked, this, [this] { applyTextStyle(2); });
    connect(btnUnderline, &QToolButton::clicked, this, [this] { applyTextStyle(3); });
    // The keys press the button, so it shows the state they set.
    connect(paragrafoedit, &ParagraphEdit::formatRequested, this, [this](int code) {
        // Any code other than 1 or 2 presses the underline button.
        QToolButton *button = code == 1 ? btnBold : code == 2 ? btnItalic : btnUnderline;
        button->click();
    });
    // Clicking the alignment button that is already checked keeps it checked and still applies it.
    // FormatCommand then finds no change and does not mark the book.
    connect(alignment, &QButtonGroup::buttonClicked, this, &FormatBar::applyAlignment);
    // activated is emitted only for the user's choice, not for setCurrentIndex from code, so
    // showing the caret's font does not apply it again.
    connect(fontedit, qOverload<int>(&QComboBox::activated), this, &FormatBar::fonteditSelect);
    connect(fontsizeedit, qOverload<int>(&QComboBox::activated), this, &FormatBar::applyFontSize);
    // textEdited, unlike a setEditText from code, marks only real typing; sizeBoxLeft depends on
    // this flag.
    connect(fontsizeedit->lineEdit(), &QLineEdit::textEdited, this,
            [this] { m_sizeEdited = true; });
    fontsizeedit->lineEdit()->installEventFilter(new SizeBoxKeys(
        this, [this] { applyFontSize(); }, [this] { sizeBoxLeft(); }));
    connect(fontcolor, &QToolButton::clicked, this, &FormatBar::fontcolorSelectColor);

    // The character-format signal updates the font, size and style boxes. A cursor move also
    // refreshes the paragraph's alignment, which that signal does not cover.
    connect(paragrafoedit, &QTextEdit::currentCharFormatChanged, this,
            &FormatBar::paragrafoeditCurTextStyleChanged);
    connect(paragrafoedit, &QTextEdit::cursorPositionChanged, this, [this] {
        paragrafoeditCurTextStyleChanged();
        paragrafoeditCurParaStyleChanged();
    });
}

// Raising loading marks these changes as part of a load. Edge case: for FontStyle{name empty, size
// 0}, showFontFamily returns -1, which clears the font box, and the size box shows "0". The
// default font then gets an empty family and falls back to 10 points.
void FormatBar::applyEditorFont(const FontStyle &font)
{
    const bool was = m_editor->session()->isLoading();
    m_editor->session()->setLoading(true);
    const int found = showFontFamily(font.name);
    fontedit->setCurrentIndex(found);
    fontsizeedit->setEditText(QString::number(font.size));
    // currentText gives the box's spelling of the family, since showFontFamily matches without
    // regard to case.
    QFont f(found >= 0 ? fontedit->currentText() : QString());
    f.setPointSize(font.size > 0 ? font.size : 10);
    paragrafoedit->document()->setDefaultFont(f);
    QTextCharFormat format;
    format.setFontFamilies({f.family()});
    format.setFontPointSize(f.pointSizeF());
    // setCurrentCharFormat replaces the caret format whole rather than merging into it, so the
    // next typed text has exactly this family and size.
    paragrafoedit->setCurrentCharFormat(format);
    m_editor->session()->setLoading(was);
}

// Codes not listed in the switch return without touching the text.
void FormatBar::convertTextStyle(int code)
{
    // Only the one property is set, so every piece keeps the rest of its own format.
    QTextCharFormat change;
    switch (code) {
    case 1:
        // Unchecking writes an explicit Normal weight rather than removing the property.
        change.setFontWeight(btnBold->isChecked() ? QFont::Bold : QFont::Normal);
        break;
    case 2:
        change.setFontItalic(btnItalic->isChecked());
        break;
    case 3:
        change.setFontUnderline(btnUnderline->isChecked());
        break;
    case 4:
        // fonteditSelect sets FontName before calling this.
        change.setFontFamilies({FontName});
        break;
    case 6:
        // applyFontSize validates FontSize before setting it; it is always a whole number of
        // points.
        change.setFontPointSize(FontSize);
        break;
    case 7:
        // The colour kept from the last accepted choice, not a colour read from the text.
        change.setForeground(m_chosenColor);
        break;
    default:
        return;
    }
    paragrafoedit->mergeCurrentCharFormat(change);
}

// mergeBlockFormat on the cursor's copy still changes the document: every block the selection
// touches, or the caret's own block, takes the alignment.
void FormatBar::convertParaStyle(int code)
{
    if (code != 1)
        return;
    QTextBlockFormat change;
    change.setAlignment(GetAlignmentFromUI());
    paragrafoedit->textCursor().mergeBlockFormat(change);
}

// The command object is destroyed at the end of this scope, after the conversion, so its
// comparison sees the result.
void FormatBar::applyTextStyle(int code)
{
    FormatCommand command(*this);
    convertTextStyle(code);
}

void FormatBar::applyAlignment()
{
    FormatCommand command(*this);
    convertParaStyle(1);
}

// IgnoreChanges is true while paragrafoeditCurTextStyleChanged refills the boxes. Index -1 means
// nothing is chosen. FontName is set before the command so that code 4 reads the new family.
void FormatBar::fonteditSelect()
{
    if (!IgnoreChanges && fontedit->currentIndex() >= 0) {
        FontName = fontedit->currentText();
        FormatCommand command(*this);
        convertTextStyle(4);
    }
    if (paragrafoedit->window()->isVisible())
        paragrafoedit->setFocus();
}

// "abc" and "12.5" fail the whole-number test. "0" passes it but is below the minimum, so it gets
// an error and the box shows the text's size again. "13" sets FontSize to 13 and merges 13 points.
// Clearing m_sizeEdited before the checks means a rejected size is not asked for again when focus
// leaves. The error path returns before the focus step. Empty text does nothing but return focus.
void FormatBar::applyFontSize()
{
    const QString text = fontsizeedit->currentText().trimmed();
    if (!text.isEmpty() && !IgnoreChanges) {
        bool whole = false;
        const int size = text.toInt(&whole);
        m_sizeEdited = false;
        if (!whole || size < kMinFontSize || size > kMaxFontSize) {
            // Show again the size of the text, so that leaving the box does not ask twice.
            paragrafoeditCurTextStyleChanged();
            UserDialogs::instance().message(
                UserDialogs::Icon::Error,
                TrMsg(QStringLiteral("Dimensione del carattere non valida")));
            return;
        }
        FontSize = size;
        FormatCommand command(*this);
        convertTextStyle(6);
    }
    if (paragrafoedit->window()->isVisible())
        paragrafoedit->setFocus();
}

// sizeBoxLeft is called by SizeBoxKeys on a focus-out that is not for a popup.
void FormatBar::sizeBoxLeft()
{
    // Passing through the box without typing must not give a mixed selection one size.
    if (m_sizeEdited)
        applyFontSize();
}

// The dialog opens on the last colour. An invalid result means it was cancelled, so no colour or
// command follows. On acceptance, the button's text colour is set to the choice so the "A" shows
// the colour that the next use applies.
void FormatBar::fontcolorSelectColor()
{
    const QColor chosen = UserDialogs::instance().chooseColor(m_chosenColor);
    if (chosen.isValid()) {
        m_chosenColor = chosen;
        QPalette pal = fontcolor->palette();
        pal.setColor(QPalette::ButtonText, chosen);
        fontcolor->setPalette(pal);
        FormatCommand command(*this);
        convertTextStyle(7);
    }
    if (paragrafoedit->window()->isVisible())
        paragrafoedit->setFocus();
}

// Justify is the fallback, so the order of the three checks matters only if more than one button
// were checked.
Qt::Alignment FormatBar::GetAlignmentFromUI() const
{
    if (btnLeft->isChecked())
        return Qt::AlignLeft;
    if (btnRight->isChecked())
        return Qt::AlignRight;
    if (btnCenter->isChecked())
        return Qt::AlignHCenter;
    return Qt::AlignJustify;
}

// setChecked emits neither clicked nor buttonClicked, so showing the caret's alignment applies no
// format.
void FormatBar::SetAlignmentToUI(Qt::Alignment alignment)
{
    // Read as the stored text reads it: anything not centred, right or justified is left.
    if (alignment.testFlag(Qt::AlignHCenter))
        btnCenter->setChecked(true);
    else if (alignment.testFlag(Qt::AlignRight))
        btnRight->setChecked(true);
    else if (alignment.testFlag(Qt::AlignJustify))
        btnJustify->setChecked(true);
    else
        btnLeft->setChecked(true);
}

// MatchFixedString compares the whole text without regard to case, so "arial" finds an "Arial"
// entry. A missing family is inserted before the first entry that does not sort below it: with
// "Courier" and "Times" listed, "Helvetica" goes in at index 1. The inserted entry stays for the
// rest of the session, so the next lookup finds it directly.
int FormatBar::showFontFamily(const QString &family)
{
    if (family.isEmpty())
        return -1;
    int found = fontedit->findText(family, Qt::MatchFixedString);
    if (found >= 0)
        return found;
    // A family the system lacks (Arial on most desktops) is drawn with the font fontconfig
    // puts in its place; the box still names what the book asks for.
    int at = 0;
    while (at < fontedit->count() &&
           QString::compare(fontedit->itemText(at), family, Qt::CaseInsensitive) < 0)
        ++at;
    fontedit->insertItem(at, family);
    found = fontedit->findText(family, Qt::MatchFixedString);
    return found;
}

// IgnoreChanges is raised while the boxes are refilled and lowered at the end. A format with no
// family or size of its own shows the document's default font instead.
void FormatBar::paragrafoeditCurTextStyleChanged()
{
    IgnoreChanges = true;
    const QTextCharFormat format = paragrafoedit->currentCharFormat();
    const QFont standard = paragrafoedit->document()->defaultFont();
    const QStringList families = format.property(QTextFormat::FontFamilies).toStringList();
    const QString family = families.isEmpty() ? standard.family() : families.first();
    fontedit->setCurrentIndex(showFontFamily(family));
    const qreal points = format.hasProperty(QTextFormat::FontPointSize) ? format.fontPointSize()
                                                                        : standard.pointSizeF();
    // The list's entry too: the box then sees no edit to act on when it is left.
    const QString size = QString::number(points);
    // QString::number(12.0) gives "12", which matches a preset. 10.5 gives "10.5", which finds no
    // preset, so the index becomes -1 while the edit text still shows it. Showing the size is not
    // typing, so m_sizeEdited is cleared.
    fontsizeedit->setCurrentIndex(fontsizeedit->findText(size));
    fontsizeedit->setEditText(size);
    m_sizeEdited = false;
    // Weights above Medium, from DemiBold up, count as bold; any underline style checks the
    // underline button.
    btnBold->setChecked(format.fontWeight() > QFont::Medium);
    btnItalic->setChecked(format.fontItalic());
    btnUnderline->setChecked(format.underlineStyle() != QTextCharFormat::NoUnderline);
    IgnoreChanges = false;
}

void FormatBar::paragrafoeditCurParaStyleChanged()
{
    // blockFormat is that of the block holding the cursor's position, so a selection over several
    // blocks shows the alignment of the block where the cursor stands.
    SetAlignmentToUI(paragrafoedit->textCursor().blockFormat().alignment());
}
