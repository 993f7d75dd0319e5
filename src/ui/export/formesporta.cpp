/*
 * Builds the modal RTF options dialog: check boxes for the export choices, an output path field
 * with a file chooser, four buttons that each edit one style through the shared font dialog, and a
 * read-only view with a sample page. The style sheet m_styles is the shared state:
 * chooseNumberFont replaces one of its entries after the font dialog is confirmed, setExportStyles
 * replaces all of it, and both then call Riscrivi, which renders sample(m_styles) into the view.
 * The getters read the widgets directly, so a caller sees whatever is checked at that moment,
 * whether the dialog was accepted or not.
 */
#include "ui/export/formesporta.h"

#include "core/i18n/trmsg.h"
#include "ui/common/fadein.h"
#include "ui/common/userdialogs.h"
#include "ui/export/dialogfont.h"
#include "ui/session/richtextbridge.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {

// Makes a captionless button with a 32 by 32 icon loaded from the given picture file.
QPushButton *pictureButton(const char *name, const QString &picture, QWidget *parent)
{
    auto *b = new QPushButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setIcon(QIcon(picture));
    b->setIconSize(QSize(32, 32));
    return b;
}

} // namespace

TformEsporta::TformEsporta(TDialogFont *fontDialog, const QString &gfxDir, QWidget *parent)
    : QDialog(parent), m_fontDialog(fontDialog), m_styles(ExportStyleSheet::initial())
{
    setObjectName(QStringLiteral("formEsporta"));
    setModal(true);
    setWindowTitle(QStringLiteral("Esportazione RTF"));

    auto *titololabel = new QLabel(QStringLiteral("TITOLOOOOO"), this);
    titololabel->setObjectName(QStringLiteral("titololabel"));
    titololabel->hide();

    formatparagrafocheck =
        new QCheckBox(QStringLiteral("Mantenere la formattazione dei singoli paragrafi"), this);
    formatparagrafocheck->setObjectName(QStringLiteral("formatparagrafocheck"));
    titolocheck = new QCheckBox(QStringLiteral("Includi titolo"), this);
    titolocheck->setObjectName(QStringLiteral("titolocheck"));
    fontdefaultcheck = new QCheckBox(QStringLiteral("Salva i font come default"), this);
    fontdefaultcheck->setObjectName(QStringLiteral("fontdefaultcheck"));
    escapemarkupcheck = new QCheckBox(
        QStringLiteral("HTML: scrivere come testo il markup dei testi (libri di altri)"), this);
    escapemarkupcheck->setObjectName(QStringLiteral("escapemarkupcheck"));
    gamenotescheck = new QCheckBox(
        QStringLiteral(
            "HTML, testo, RTF: scrivere i segni di gioco come brevi note (non nasconderli)"),
        this);
    gamenotescheck->setObjectName(QStringLiteral("gamenotescheck"));

    auto *folderlabel = new QLabel(QStringLiteral("Nome del file da esportare"), this);
    folderlabel->setObjectName(QStringLiteral("folderlabel"));
    folderedit = new QLineEdit(this);
    folderedit->setObjectName(QStringLiteral("folderedit"));
    folderlabel->setBuddy(folderedit); // the label names the field, to a screen reader too
    auto *setfolderbtn = new QPushButton(QStringLiteral("Imposta"), this);
    setfolderbtn->setObjectName(QStringLiteral("setfolderbtn"));
    connect(setfolderbtn, &QPushButton::clicked, this, [this] {
        const QString chosen =
            UserDialogs::instance().saveFile(QFileInfo(folderedit->text()).path(), {}, {});
        // A cancelled chooser returns an empty string and leaves the field unchanged.
        if (!chosen.isEmpty())
            folderedit->setText(chosen);
    });

    struct FontButton
    {
        const char *name;
        const char *caption;
        int index;
    };
    // Each entry ties a button to one style index, captured by value in its click handler.
    const FontButton fontButtons[] = {
        {"setfontnumerobtn", "Imposta font numero paragrafo", ExportStyleSheet::Number},
        {"setfonttitolobtn", "Imposta font titolo paragrafo", ExportStyleSheet::Title},
        {"setfontparagrafobtn", "Imposta font corpo paragrafo", ExportStyleSheet::Body},
        {"setfontlinkbtn", "Imposta font link a paragrafo", ExportStyleSheet::Link}};
    auto *fonts = new QGridLayout;
    int cell = 0;
    for (const FontButton &f : fontButtons) {
        auto *b = new QPushButton(QString::fromUtf8(f.caption), this);
        b->setObjectName(QLatin1String(f.name));
        const int index = f.index;
        connect(b, &QPushButton::clicked, this, [this, index] { chooseNumberFont(index); });
        // Two buttons per row: cells 0 and 1 fill row 0, cells 2 and 3 row 1, so the number and
        // title buttons sit above the body and link buttons.
        fonts->addWidget(b, cell / 2, cell % 2);
        ++cell;
    }

    auto *esempiolabel = new QLabel(QStringLiteral("Paragrafo"), this);
    esempiolabel->setObjectName(QStringLiteral("esempiolabel"));
    esempioedit = new QTextEdit(this);
    esempioedit->setObjectName(QStringLiteral("esempioedit"));
    esempioedit->setReadOnly(true);
    esempioedit->setMinimumHeight(180);
    esempiolabel->setBuddy(esempioedit);

    auto *okbtn = pictureButton("okbtn", gfxDir + QStringLiteral("/ok.png"), this);
    auto *exitbtn = pictureButton("exitbtn", gfxDir + QStringLiteral("/cancel.png"), this);
    // Enter in the dialog accepts it.
    okbtn->setDefault(true);
    connect(okbtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(exitbtn, &QPushButton::clicked, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(formatparagrafocheck);
    layout->addWidget(titolocheck);
    layout->addWidget(fontdefaultcheck);
    layout->addWidget(escapemarkupcheck);
    layout->addWidget(gamenotescheck);
    layout->addWidget(folderlabel);
    auto *folderRow = new QHBoxLayout;
    folderRow->addWidget(folderedit, 1);
    folderRow->addWidget(setfolderbtn);
    layout->addLayout(folderRow);
    layout->addLayout(fonts);
    layout->addWidget(esempiolabel);
    layout->addWidget(esempioedit, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(okbtn);
    buttons->addWidget(exitbtn);
    layout->addLayout(buttons);

    // Draws the sample with the initial styles as soon as the dialog exists.
    Riscrivi();
}

void TformEsporta::setExportStyles(const ExportStyleSheet &styles)
{
    m_styles = styles;
    Riscrivi();
}

RtfExportOptions TformEsporta::options() const
{
    RtfExportOptions o;
    o.titoli = titolocheck->isChecked();
    o.mantenereFormat = formatparagrafocheck->isChecked();
    // The style sheet is copied with the check states, so later edits in the dialog do not change
    // returned options.
    o.styles = m_styles;
    return o;
}

QString TformEsporta::folder() const
{
    return folderedit->text();
}

void TformEsporta::clearFolder()
{
    folderedit->clear();
}

bool TformEsporta::saveFontsAsDefault() const
{
    return fontdefaultcheck->isChecked();
}

void TformEsporta::setChoices(bool titles, bool keepFormatting, bool saveFonts)
{
    titolocheck->setChecked(titles);
    formatparagrafocheck->setChecked(keepFormatting);
    fontdefaultcheck->setChecked(saveFonts);
}

bool TformEsporta::escapeMarkup() const
{
    return escapemarkupcheck->isChecked();
}

void TformEsporta::setEscapeMarkup(bool escape)
{
    escapemarkupcheck->setChecked(escape);
}

bool TformEsporta::gameNotes() const
{
    return gamenotescheck->isChecked();
}

void TformEsporta::setGameNotes(bool notes)
{
    gamenotescheck->setChecked(notes);
}

void TformEsporta::chooseNumberFont(int index)
{
    // An index missing from either list is ignored without opening the dialog.
    if (index < 0 || index >= m_styles.textStyles.size() || index >= m_styles.paraStyles.size())
        return;
    m_fontDialog->setStyles(m_styles.textStyles.at(index), m_styles.paraStyles.at(index),
                            index != ExportStyleSheet::Link);
    // Cancelling the font dialog leaves m_styles and the sample as they were.
    if (m_fontDialog->exec() != QDialog::Accepted)
        return;
    ExportTextStyle text = m_fontDialog->textStyle();
    // The link style is always marked hypertext, whatever the font dialog returned.
    if (index == ExportStyleSheet::Link)
        text.hypertext = true;
    m_styles.textStyles[index] = text;
    m_styles.paraStyles[index] = m_fontDialog->paraStyle();
    Riscrivi();
}

rtf::Document TformEsporta::sample(const ExportStyleSheet &styles)
{
    // An index the given sheet lacks falls back to the initial sheet's style for that index.
    const auto format = [&](int i) {
        return i < styles.textStyles.size()
                   ? styles.textStyles.at(i).charFormat()
                   : ExportStyleSheet::initial().textStyles.at(i).charFormat();
    };
    const auto align = [&](int i) {
        // A missing paragraph style aligns left.
        return i < styles.paraStyles.size() ? styles.paraStyles.at(i).align : rtf::Align::Left;
    };
    const auto para = [&](const QString &text, int textStyle, int paraStyle) {
        rtf::Paragraph p;
        p.align = align(paraStyle);
        p.runs.append(rtf::Run{text, format(textStyle)});
        return p;
    };
    const auto tr = [](const char *italian) { return TrMsg(QString::fromUtf8(italian)); };
    rtf::Document doc;
    // Each call names a text style and a paragraph style; the number "241" uses index 1 for both,
    // the title index 2, the story index 0.
    doc.paragraphs << para(QStringLiteral("241"), 1, 1) << para(tr("La torre del mago"), 2, 2)
                   << para(tr("La porta si apre senza un rumore e una scala di pietra sale nel "
                              "buio."),
                           0, 0)
                   << para(tr("L'aria sa di cera e di polvere; da qualche parte, in alto, una "
                              "candela è ancora accesa."),
                           0, 0)
                   << para(tr("Sul primo gradino qualcuno ha inciso un avvertimento che la luce "
                              "non basta a leggere."),
                           0, 0);
    // One sentence for the translator, the two link numbers marked %1 and %2.
    const QString sentence =
        tr("Alle tue spalle il vento chiude la porta. Se vuoi salire le scale vai al %1, se "
           "preferisci tornare indietro vai al %2.");
    rtf::Paragraph last;
    last.align = align(0);
    // from marks where the sentence has already been turned into runs.
    qsizetype from = 0;
    // Appends the plain text from from up to to, skipping an empty piece, such as one between two
    // adjacent marks.
    const auto text = [&](qsizetype to) {
        if (to > from)
            last.runs << rtf::Run{sentence.mid(from, to - from), format(0)};
    };
    // Marks are searched in order, each after the last one found. If a translation puts %2 before
    // %1, %1 is found first and from moves past it, so %2 is not found and stays in the closing
    // text as plain characters.
    for (const auto &[mark, number] : {std::pair{QStringLiteral("%1"), QStringLiteral("8")},
                                       std::pair{QStringLiteral("%2"), QStringLiteral("10")}}) {
        const qsizetype at = sentence.indexOf(mark, from);
        if (at < 0)
            continue; // a translation without the mark shows no link there
        text(at);
        rtf::CharFormat link = format(ExportStyleSheet::Link);
        // The link points at the paragraph's anchor, for example "#p8" for the first link.
        link.link = QStringLiteral("#p") + number;
        last.runs << rtf::Run{number, link};
        // Skips the two characters of the mark, so the next text run starts just after it.
        from = at + mark.size();
    }
    // The rest of the sentence, for example the final full stop after the "10" link.
    text(sentence.size());
    doc.paragraphs << last;
    return doc;
}

void TformEsporta::Riscrivi()
{
    // The sample is converted into the view's own text document, replacing what it showed.
    RichTextBridge::toTextDocument(sample(m_styles), esempioedit->document());
}

void TformEsporta::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // The fade starts after the base class has handled the show.
    FadeIn::start(this);
}
