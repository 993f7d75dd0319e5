// The formatting bar: font, size, colour, bold, italic, underline and alignment of the text.

#include "mainform.h"

#include "common/userdialogs.h"
#include "editor/bookgridmodel.h"
#include "editor/paragraphedit.h"
#include "editor/richtextbridge.h"
#include "i18n/trmsg.h"
#include "model/fontrewrite.h"
#include "settings/log.h"

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QEvent>
#include <QFontComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QTextCursor>
#include <QToolButton>

#include <cmath>
#include <functional>

namespace {

/** Enter in the size box applies the size and goes no further; leaving it may apply it. */
class SizeBoxKeys : public QObject
{
public:
    SizeBoxKeys(QObject *parent, std::function<void()> onEnter, std::function<void()> onLeave)
        : QObject(parent), m_onEnter(std::move(onEnter)), m_onLeave(std::move(onLeave))
    {}

protected:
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
            m_onLeave();
        }
        return QObject::eventFilter(watched, e);
    }

private:
    std::function<void()> m_onEnter;
    std::function<void()> m_onLeave;
};

/** The sizes the box accepts, in points: the range word processors allow. */
constexpr int kMinFontSize = 1;
constexpr int kMaxFontSize = 1638;

} // namespace

struct TmainForm::FormatCommand
{
    explicit FormatCommand(TmainForm *owner)
        : form(owner), before(RichTextBridge::fromTextDocument(owner->paragrafoedit->document())),
          wasLoading(owner->m_bCambioParagrafo)
    {
        // Qt reports even a format change that changes nothing as a change of the content.
        form->m_bCambioParagrafo = true;
    }
    ~FormatCommand()
    {
        form->m_bCambioParagrafo = wasLoading;
        if (RichTextBridge::fromTextDocument(form->paragrafoedit->document()) != before)
            form->SettaModificato(true);
    }
    FormatCommand(const FormatCommand &) = delete;
    FormatCommand &operator=(const FormatCommand &) = delete;

    TmainForm *form;
    const rtf::Document before;
    const bool wasLoading;
};

void TmainForm::connectFormatting()
{
    connect(btnBold, &QToolButton::clicked, this, [this] { btnBoldClick(1); });
    connect(btnItalic, &QToolButton::clicked, this, [this] { btnBoldClick(2); });
    connect(btnUnderline, &QToolButton::clicked, this, [this] { btnBoldClick(3); });
    connect(btnLeft->group(), &QButtonGroup::buttonClicked, this, &TmainForm::btnLeftClick);
    connect(fontedit, qOverload<int>(&QComboBox::activated), this, &TmainForm::fonteditSelect);
    connect(fontsizeedit, qOverload<int>(&QComboBox::activated), this,
            &TmainForm::fontsizeeditClick);
    connect(fontsizeedit->lineEdit(), &QLineEdit::textEdited, this,
            [this] { m_sizeEdited = true; });
    fontsizeedit->lineEdit()->installEventFilter(new SizeBoxKeys(
        this, [this] { fontsizeeditClick(); }, [this] { sizeBoxLeft(); }));
    connect(fontcolor, &QToolButton::clicked, this, &TmainForm::fontcolorSelectColor);

    connect(paragrafoedit, &QTextEdit::currentCharFormatChanged, this,
            &TmainForm::paragrafoeditCurTextStyleChanged);
    connect(paragrafoedit, &QTextEdit::cursorPositionChanged, this, [this] {
        paragrafoeditCurTextStyleChanged();
        paragrafoeditCurParaStyleChanged();
    });
}

void TmainForm::convertTextStyle(int code)
{
    // Only the one property is set, so every piece keeps the rest of its own format.
    QTextCharFormat change;
    switch (code) {
    case 1:
        change.setFontWeight(btnBold->isChecked() ? QFont::Bold : QFont::Normal);
        break;
    case 2:
        change.setFontItalic(btnItalic->isChecked());
        break;
    case 3:
        change.setFontUnderline(btnUnderline->isChecked());
        break;
    case 4:
        change.setFontFamilies({FontName});
        break;
    case 6:
        change.setFontPointSize(FontSize);
        break;
    case 7:
        change.setForeground(m_chosenColor);
        break;
    default:
        return;
    }
    paragrafoedit->mergeCurrentCharFormat(change);
}

void TmainForm::convertParaStyle(int code)
{
    if (code != 1)
        return;
    QTextBlockFormat change;
    change.setAlignment(GetAlignmentFromUI());
    paragrafoedit->textCursor().mergeBlockFormat(change);
}

void TmainForm::btnBoldClick(int code)
{
    FormatCommand command(this);
    convertTextStyle(code);
}

void TmainForm::btnLeftClick()
{
    FormatCommand command(this);
    convertParaStyle(1);
}

void TmainForm::fonteditSelect()
{
    if (!IgnoreChanges && fontedit->currentIndex() >= 0) {
        FontName = fontedit->currentText();
        FormatCommand command(this);
        convertTextStyle(4);
    }
    if (isVisible())
        paragrafoedit->setFocus();
}

void TmainForm::fontsizeeditClick()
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
        FormatCommand command(this);
        convertTextStyle(6);
    }
    if (isVisible())
        paragrafoedit->setFocus();
}

void TmainForm::sizeBoxLeft()
{
    // Passing through the box without typing must not give a mixed selection one size.
    if (m_sizeEdited)
        fontsizeeditClick();
}

void TmainForm::fontcolorSelectColor()
{
    const QColor chosen = UserDialogs::instance().chooseColor(m_chosenColor);
    if (chosen.isValid()) {
        m_chosenColor = chosen;
        QPalette pal = fontcolor->palette();
        pal.setColor(QPalette::ButtonText, chosen);
        fontcolor->setPalette(pal);
        FormatCommand command(this);
        convertTextStyle(7);
    }
    if (isVisible())
        paragrafoedit->setFocus();
}

Qt::Alignment TmainForm::GetAlignmentFromUI() const
{
    if (btnLeft->isChecked())
        return Qt::AlignLeft;
    if (btnRight->isChecked())
        return Qt::AlignRight;
    if (btnCenter->isChecked())
        return Qt::AlignHCenter;
    return Qt::AlignJustify;
}

void TmainForm::SetAlignmentToUI(Qt::Alignment alignment)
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

int TmainForm::showFontFamily(const QString &family)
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

void TmainForm::paragrafoeditCurTextStyleChanged()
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
    fontsizeedit->setCurrentIndex(fontsizeedit->findText(size));
    fontsizeedit->setEditText(size);
    m_sizeEdited = false;
    btnBold->setChecked(format.fontWeight() > QFont::Medium);
    btnItalic->setChecked(format.fontItalic());
    btnUnderline->setChecked(format.underlineStyle() != QTextCharFormat::NoUnderline);
    IgnoreChanges = false;
}

void TmainForm::paragrafoeditCurParaStyleChanged()
{
    SetAlignmentToUI(paragrafoedit->textCursor().blockFormat().alignment());
}

void TmainForm::RiscriviFont(const QString &name, int size)
{
    Log(QStringLiteral("RiscriviFont"), QStringLiteral("RiscriviFont"), 3);
    // What the author typed in the editor is part of the book before its font changes.
    if (!m_book.listaParagrafi.isEmpty() || !paragrafoedit->document()->isEmpty())
        AddBtnClick();
    m_rewritingFont = true;
    paragrafoedit->hide();
    const QString remembered = numeroText();
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    ProgressBar1->show();
    ElabPanel->adjustSize();
    ElabPanel->resize(qMax(ElabPanel->width(), 300), ElabPanel->height());
    ElabPanel->move((centralWidget()->width() - ElabPanel->width()) / 2,
                    (centralWidget()->height() - ElabPanel->height()) / 2);
    ElabPanel->raise();
    ElabPanel->show();

    rtf::CharFormat textFormat;
    textFormat.font = m_settings.LastFontStyle.name;
    const int n = m_book.listaParagrafi.count();
    bool changed = false;
    for (int i = 0; i < n; ++i) {
        if (ApplyFontToParagraph(*m_book.listaParagrafi.at(i), name, size, textFormat))
            changed = true;
        // Halves go to the even neighbour, as the progress was always rounded.
        ProgressBar1->setValue(int(std::nearbyint(double(i) * 100.0 / n)));
        // The bar moves, but no click or key starts another command meanwhile.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    ProgressBar1->setValue(100);
    ProgressBar1->hide();
    clearEditor();

    const int pos = m_book.listaParagrafi.find(remembered);
    if (pos >= 0) {
        CaricaParagrafo(pos);
        const int row = m_gridModel->rowOfNumero(m_book.listaParagrafi.at(pos)->numero);
        if (row >= 0)
            selectGridRow(row);
    } else {
        applyEditorFont(m_settings.LastFontStyle);
    }
    ElabPanel->hide();
    paragrafoedit->show();
    m_rewritingFont = false;
    if (changed)
        SettaModificato(true);
    UserDialogs::instance().message(UserDialogs::Icon::Information,
                                    TrMsg(QStringLiteral("Processo concluso")));
}
