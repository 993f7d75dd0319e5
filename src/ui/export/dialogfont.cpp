/*
 * A modal dialog that edits one ExportTextStyle and one ExportParaStyle: font family, size,
 * colour, bold, italic, underline and alignment. setStyles loads both styles into the widgets
 * while m_loading is raised, so the change signals fired by loading do not write back into m_text.
 * After that, each widget's signal updates m_text or m_para and redraws the sample label. The
 * edited copies are kept in m_text and m_para, and the OK and Annulla buttons accept or reject the
 * dialog.
 */
#include "ui/export/dialogfont.h"

#include "core/i18n/trmsg.h"
#include "ui/common/fadein.h"
#include "ui/common/userdialogs.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

TDialogFont::TDialogFont(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("DialogFont"));
    setWindowTitle(TrMsg(QStringLiteral("Font")));
    setModal(true);

    nomefontedit = new QFontComboBox(this);
    nomefontedit->setObjectName(QStringLiteral("nomefontedit"));
    dimensioneedit = new QComboBox(this);
    dimensioneedit->setObjectName(QStringLiteral("dimensioneedit"));
    dimensioneedit->setEditable(true);
    // Typed sizes are held to whole numbers from 1 to 1638; the listed sizes are only suggestions,
    // and text that is not yet a number is ignored by the size handler below.
    dimensioneedit->setValidator(new QIntValidator(1, 1638, dimensioneedit));
    for (int size : {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72})
        dimensioneedit->addItem(QString::number(size));
    colorebtn = toggle("colorebtn", QStringLiteral("A"), QStringLiteral("Colore"));
    // The colour button opens a colour chooser instead of staying down, so it is made
    // non-checkable again.
    colorebtn->setCheckable(false);
    // The letters are the language's own (G C S in Italian), as on the main window's toolbar.
    grassettobtn = toggle("grassettobtn", QStringLiteral("G"), QStringLiteral("Grassetto"));
    corsivobtn = toggle("corsivobtn", QStringLiteral("C"), QStringLiteral("Corsivo"));
    sottolineatobtn =
        toggle("sottolineatobtn", QStringLiteral("S"), QStringLiteral("Sottolineato"));
    sinistrabtn = toggle("sinistrabtn", QStringLiteral("Sx"), QStringLiteral("Allinea a sinistra"));
    centrobtn = toggle("centrobtn", QStringLiteral("Ce"), QStringLiteral("Centra"));
    destrabtn = toggle("destrabtn", QStringLiteral("Dx"), QStringLiteral("Allinea a destra"));
    giustificabtn = toggle("giustificabtn", QStringLiteral("Gi"), QStringLiteral("Giustifica"));
    esempiolabel = new QLabel(this);
    esempiolabel->setObjectName(QStringLiteral("esempiolabel"));
    esempiolabel->setMinimumHeight(60);
    esempiolabel->setAlignment(Qt::AlignCenter);

    auto *buttons = new QDialogButtonBox(this);
    auto *okbtn = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    okbtn->setObjectName(QStringLiteral("okbtn"));
    auto *cancelbtn = buttons->addButton(QStringLiteral("Annulla"), QDialogButtonBox::RejectRole);
    cancelbtn->setObjectName(QStringLiteral("cancelbtn"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    auto *pickers = new QHBoxLayout;
    pickers->addWidget(nomefontedit, 1);
    pickers->addWidget(dimensioneedit);
    pickers->addWidget(colorebtn);
    layout->addLayout(pickers);
    auto *toggles = new QHBoxLayout;
    for (QToolButton *b : {grassettobtn, corsivobtn, sottolineatobtn, sinistrabtn, centrobtn,
                           destrabtn, giustificabtn})
        toggles->addWidget(b);
    toggles->addStretch();
    layout->addLayout(toggles);
    layout->addWidget(esempiolabel, 1);
    layout->addWidget(buttons);

    connect(nomefontedit, &QFontComboBox::currentFontChanged, this, [this](const QFont &f) {
        // Ignored while setStyles fills the widgets, as in the size handler and in the three
        // attribute handlers.
        if (m_loading)
            return;
        m_text.font = f.family();
        redrawSample();
    });
    connect(dimensioneedit, &QComboBox::currentTextChanged, this, [this](const QString &text) {
        bool ok = false;
        const int size = text.toInt(&ok);
        // Empty or non-numeric text, met while typing, leaves the size as it was.
        if (m_loading || !ok || size <= 0)
            return;
        m_text.size = size;
        redrawSample();
    });
    connect(colorebtn, &QToolButton::clicked, this, [this] {
        const rtf::Color c = m_text.color;
        // An automatic colour starts the chooser at black; cancelling gives an invalid colour and
        // leaves m_text unchanged, and a chosen colour is stored through rtf::Color::rgb.
        const QColor initial = c.automatic ? QColor(Qt::black) : QColor(c.r, c.g, c.b);
        const QColor chosen = UserDialogs::instance().chooseColor(initial);
        if (!chosen.isValid())
            return;
        m_text.color =
            rtf::Color::rgb(quint8(chosen.red()), quint8(chosen.green()), quint8(chosen.blue()));
        redrawSample();
    });
    // Binds a checkable button to one bool field of ExportTextStyle through a pointer to member,
    // so the three attributes share one handler.
    const auto attribute = [this](QToolButton *b, bool ExportTextStyle::*field) {
        connect(b, &QToolButton::toggled, this, [this, field](bool down) {
            if (m_loading)
                return;
            m_text.*field = down;
            redrawSample();
        });
    };
    attribute(grassettobtn, &ExportTextStyle::bold);
    attribute(corsivobtn, &ExportTextStyle::italic);
    attribute(sottolineatobtn, &ExportTextStyle::underline);
    for (QToolButton *b : {sinistrabtn, centrobtn, destrabtn, giustificabtn}) {
        // Unlike toggled, clicked is sent only when the user clicks, so the buttons set by
        // setStyles never reach this handler and need no m_loading check.
        connect(b, &QToolButton::clicked, this, [this, b] {
            // At most one alignment is down.
            for (QToolButton *other : {sinistrabtn, centrobtn, destrabtn, giustificabtn}) {
                if (other != b)
                    other->setChecked(false);
            }
            alignmentClicked();
        });
    }
}

QToolButton *TDialogFont::toggle(const char *name, const QString &text, const QString &hint)
{
    auto *b = new QToolButton(this);
    b->setObjectName(QLatin1String(name));
    b->setText(text);
    b->setToolTip(hint);
    b->setCheckable(true);
    return b;
}

void TDialogFont::setStyles(const ExportTextStyle &text, const ExportParaStyle &para,
                            bool alignment)
{
    m_text = text;
    m_para = para;
    // m_text and m_para are set first, and m_loading is raised before any widget changes, so the
    // widgets' signals cannot overwrite the styles while they load.
    m_loading = true;
    nomefontedit->setCurrentFont(QFont(text.font));
    dimensioneedit->setCurrentText(QString::number(text.size));
    grassettobtn->setChecked(text.bold);
    corsivobtn->setChecked(text.italic);
    sottolineatobtn->setChecked(text.underline);
    sinistrabtn->setChecked(para.align == rtf::Align::Left);
    destrabtn->setChecked(para.align == rtf::Align::Right);
    centrobtn->setChecked(para.align == rtf::Align::Center);
    giustificabtn->setChecked(para.align == rtf::Align::Justify);
    // The alignment can be shown but not changed when the caller passes false for alignment.
    for (QToolButton *b : {sinistrabtn, centrobtn, destrabtn, giustificabtn})
        b->setEnabled(alignment);
    m_loading = false;
    // One redraw after loading, since the handlers skipped theirs.
    redrawSample();
}

void TDialogFont::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    FadeIn::start(this);
}

void TDialogFont::alignmentClicked()
{
    // The first button found down wins; with none down, the alignment becomes Justify.
    if (sinistrabtn->isChecked())
        m_para.align = rtf::Align::Left;
    else if (destrabtn->isChecked())
        m_para.align = rtf::Align::Right;
    else if (centrobtn->isChecked())
        m_para.align = rtf::Align::Center;
    else
        m_para.align = rtf::Align::Justify;
}

void TDialogFont::redrawSample()
{
    QFont f(m_text.font);
    f.setPointSize(m_text.size);
    f.setBold(m_text.bold);
    f.setItalic(m_text.italic);
    f.setUnderline(m_text.underline);
    esempiolabel->setFont(f);
    // The sample text is the family name itself, drawn in the chosen font and style.
    esempiolabel->setText(m_text.font);
    QPalette palette = esempiolabel->palette();
    const rtf::Color &c = m_text.color;
    // An automatic colour draws in the default palette's text colour rather than in a fixed one.
    palette.setColor(QPalette::WindowText,
                     c.automatic ? QPalette().color(QPalette::WindowText) : QColor(c.r, c.g, c.b));
    esempiolabel->setPalette(palette);
}
