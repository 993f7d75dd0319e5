/*
 * Builds the preferences dialog in code and moves settings through it: setValues fills the widgets
 * from a Settings value, the user edits them, and OK runs saveAndClose, which checks the entries
 * before accepting. The caller then reads the result with values(base) and applyFontToAll. The
 * chosen interface language is held in m_language, which the language list, the three flag
 * pictures (through the event filter) and ImgLang all read or set. parseFontSize is the one size
 * check, shared by the OK check and by values().
 */
#include "ui/settings/configform.h"

#include "core/i18n/trmsg.h"
#include "ui/common/fadein.h"
#include "ui/common/userdialogs.h"
#include "ui/i18n/languageapplier.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFileInfo>
#include <QFontComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// Each helper gives the new widget its object name and the dialog as parent, so Qt deletes it with
// the dialog.
QCheckBox *checkBox(const char *name, const QString &text, QWidget *parent)
{
    auto *c = new QCheckBox(text, parent);
    c->setObjectName(QLatin1String(name));
    return c;
}

QLabel *label(const char *name, const QString &text, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    return l;
}

// The range is inclusive, and a value set outside it is clamped. For example, a stored autosave of
// 5000 shows as 3600 and comes back from values() as 3600.
QSpinBox *spinBox(const char *name, int low, int high, QWidget *parent)
{
    auto *s = new QSpinBox(parent);
    s->setObjectName(QLatin1String(name));
    s->setRange(low, high);
    return s;
}

// values() takes the first character of the chosen text as link_in and the second as link_out, and
// only when the text has exactly two characters.
const char *const kPairs[] = {"()", "[]", "{}", "<>", "\xC2\xA7\xC2\xA7"};

} // namespace

// Trims the text and reads it as an integer. Anything that is not a whole number from 1 to 1638
// gives 0, which callers treat as invalid. Examples: " 12 " gives 12; "12.5" and "2000" give 0.
int parseFontSize(const QString &text)
{
    bool ok = false;
    const int size = text.trimmed().toInt(&ok);
    return ok && size >= 1 && size <= 1638 ? size : 0;
}

// Widgets are added top to bottom: the language row, the check boxes, then grid rows 0 to 7, then
// the buttons. FormCreate runs last because it loads the language for the whole dialog and reads
// titololabel, so every widget must already exist.
Tconfigform::Tconfigform(const QString &gfxDir, QWidget *parent) : QDialog(parent), m_gfxDir(gfxDir)
{
    setObjectName(QStringLiteral("configform"));
    setModal(true);
    auto *layout = new QVBoxLayout(this);

    // The language is chosen in the list, by keyboard and screen reader too; the flags show the
    // choice and take a click as well.
    auto *flags = new QHBoxLayout;
    // Item order must match the language codes 0, 1 and 2 used by m_language and the flags,
    // because ImgLang selects the item by that index.
    linguacombo = new QComboBox(this);
    linguacombo->setObjectName(QStringLiteral("linguacombo"));
    // Each language under its own name, whatever the language of the window.
    linguacombo->addItems({QStringLiteral("Italiano"), QStringLiteral("English"),
                           QString::fromUtf8("Espa\xC3\xB1ol")});
    QLabel *languageLabel = label("lingualabel", QStringLiteral("Lingua dell'interfaccia"), this);
    languageLabel->setBuddy(linguacombo);
    flags->addWidget(languageLabel);
    flags->addWidget(linguacombo);
    image_ita = label("image_ita", QString(), this);
    Image_eng = label("Image_eng", QString(), this);
    image_esp = label("image_esp", QString(), this);
    // The flags are plain labels. eventFilter turns a mouse release on each one into
    // chooseLanguage with that flag's index.
    for (QLabel *l : {image_ita, Image_eng, image_esp}) {
        l->setCursor(Qt::PointingHandCursor);
        l->installEventFilter(this);
        flags->addWidget(l);
    }
    flags->addStretch();
    layout->addLayout(flags);
    // activated fires only on a user choice, so ImgLang setting the current index does not call
    // chooseLanguage again.
    connect(linguacombo, &QComboBox::activated, this, &Tconfigform::chooseLanguage);

    autostartrtf = checkBox(
        "autostartrtf",
        QStringLiteral("Avvia automaticamente il viewer dopo l'esportazione in RTF"), this);
    autostartjpg = checkBox(
        "autostartjpg",
        QStringLiteral("Avvia automaticamente il viewer dopo l'esportazione del grafo in JPG"),
        this);
    autostarthtml = checkBox(
        "autostarthtml",
        QStringLiteral("Avvia automaticamente il viewer dopo l'esportazione in HTML"), this);
    file_association =
        checkBox("file_association", QStringLiteral("Associa i file .rfx a Ramifex"), this);
    convertitagbr = checkBox(
        "convertitagbr",
        QStringLiteral("Converti gli a capo nel tag <br> nelle esportazioni HTML e TXT"), this);
    soundenabled = checkBox("soundenabled", QStringLiteral("Sound effects"), this);
    controlloortografico =
        checkBox("controlloortografico",
                 QStringLiteral("Controllo ortografico: sottolinea le parole sconosciute"), this);
    // Hidden and left out of the layout. setValues still sets it, but values() never writes it, so
    // its stored value passes through from base unchanged.
    winxpmode = checkBox("winxpmode", QStringLiteral("Windows Interface Mode"), this);
    winxpmode->hide();
    for (QCheckBox *c : {autostartrtf, autostartjpg, autostarthtml, file_association, convertitagbr,
                         soundenabled, controlloortografico})
        layout->addWidget(c);

    auto *grid = new QGridLayout;
    // Each label names its field, to a screen reader too.
    const auto named = [this](const char *name, const QString &text, QWidget *field) {
        QLabel *l = label(name, text, this);
        l->setBuddy(field);
        return l;
    };
    separatorilink = new QComboBox(this);
    separatorilink->setObjectName(QStringLiteral("separatorilink"));
    QStringList pairs;
    for (const char *p : kPairs)
        pairs << QString::fromUtf8(p);
    // The list shows the pairs in sorted order, not kPairs order. setValues finds the stored pair
    // by its text, so the order does not affect which pair is selected.
    pairs.sort(); // a sorted list, as the pairs were always shown
    separatorilink->addItems(pairs);
    grid->addWidget(named("linklabel",
                          QStringLiteral("Caratteri per l'indicatore di link a paragrafo"),
                          separatorilink),
                    0, 0);
    grid->addWidget(separatorilink, 0, 1);

    fontedit = new QFontComboBox(this);
    fontedit->setObjectName(QStringLiteral("fontedit"));
    // Not editable, so the current text is always one of the items. values() copies it only while
    // an item is selected.
    fontedit->setEditable(false);
    fontedit->setMaxVisibleItems(20);
    fontsizeedit = new QComboBox(this);
    fontsizeedit->setObjectName(QStringLiteral("fontsizeedit"));
    // The size can be typed, but a typed value is never added to the list. It stays only as the
    // edit text that parseFontSize reads.
    fontsizeedit->setEditable(true);
    fontsizeedit->setInsertPolicy(QComboBox::NoInsert);
    fontsizeedit->setCompleter(nullptr);
    fontsizeedit->setMaxVisibleItems(20);
    fontsizeedit->addItems(
        {QStringLiteral("8"), QStringLiteral("9"), QStringLiteral("10"), QStringLiteral("11"),
         QStringLiteral("12"), QStringLiteral("14"), QStringLiteral("16"), QStringLiteral("18"),
         QStringLiteral("20"), QStringLiteral("22"), QStringLiteral("24"), QStringLiteral("26"),
         QStringLiteral("28"), QStringLiteral("36"), QStringLiteral("48"), QStringLiteral("72")});
    auto *fontRow = new QHBoxLayout;
    fontRow->addWidget(fontedit, 1);
    fontRow->addWidget(fontsizeedit);
    grid->addWidget(named("fontlabel", QStringLiteral("Standard font"), fontedit), 1, 0);
    grid->addLayout(fontRow, 1, 1);
    applyfontCB =
        checkBox("applyfontCB", QStringLiteral("Applica il font a tutti i paragrafi"), this);
    grid->addWidget(applyfontCB, 2, 1);

    graphvizEdit = new QLineEdit(this);
    graphvizEdit->setObjectName(QStringLiteral("graphvizEdit"));
    cercabtn = new QPushButton(this);
    cercabtn->setObjectName(QStringLiteral("cercabtn"));
    cercabtn->setIcon(QIcon(gfxDir + QStringLiteral("/search.png")));
    // Not auto-default, so pressing Enter in the dialog does not open the file chooser through
    // this button.
    cercabtn->setAutoDefault(false);
    auto *dotRow = new QHBoxLayout;
    dotRow->addWidget(graphvizEdit, 1);
    dotRow->addWidget(cercabtn);
    grid->addWidget(named("graphvizlabel",
                          QStringLiteral("Posizione del file dot.exe di Graphviz "), graphvizEdit),
                    3, 0);
    grid->addLayout(dotRow, 3, 1);

    gvx = spinBox("gvx", 1, 10000, this);
    gvy = spinBox("gvy", 1, 10000, this);
    blockgraph = checkBox("blockgraph", QStringLiteral("Diagramma a blocchi"), this);
    auto *graphRow = new QHBoxLayout;
    graphRow->addWidget(gvx);
    graphRow->addWidget(gvy);
    graphRow->addWidget(blockgraph);
    graphRow->addStretch();
    grid->addWidget(
        named("blocchilabel", QStringLiteral("Dimensione dei blocchi per il grafo"), gvx), 4, 0);
    grid->addLayout(graphRow, 4, 1);

    // 0 is allowed and means no recovery copy, as the label says.
    autosaveedit = spinBox("autosaveedit", 0, 3600, this);
    grid->addWidget(named("autosavelabel",
                          QStringLiteral("Copia di recupero ogni (secondi, 0 = mai)"),
                          autosaveedit),
                    5, 0);
    grid->addWidget(autosaveedit, 5, 1, Qt::AlignLeft);

    // The window's colours: the desktop's, the classic light look, or dark.
    auto *paletteRow = new QHBoxLayout;
    auto *paletteGroup = new QButtonGroup(this);
    const char *const paletteNames[] = {"paletteSystem", "paletteLight", "paletteDark"};
    const QString paletteTexts[] = {QStringLiteral("Del desktop"),
                                    QStringLiteral("Classici chiari"), QStringLiteral("Scuri")};
    // A button's id in the group is the Settings::Palette value: setValues checks button
    // int(palette), and values() casts checkedId back. For example, "Scuri" has id 2, which gives
    // Palette(2).
    for (int i = 0; i < 3; ++i) {
        auto *radio = new QRadioButton(paletteTexts[i], this);
        radio->setObjectName(QLatin1String(paletteNames[i]));
        paletteGroup->addButton(radio, i);
        paletteRow->addWidget(radio);
    }
    paletteRow->addStretch();
    m_palette = paletteGroup;
    QLabel *paletteLabel = label("palettelabel", QStringLiteral("Colori della finestra"), this);
    // A button group is not a widget, so the label's buddy is the first radio button.
    paletteLabel->setBuddy(paletteGroup->button(0));
    grid->addWidget(paletteLabel, 6, 0);
    grid->addLayout(paletteRow, 6, 1);

    // The window's font: the desktop's (where a larger one is usually set), or one chosen here.
    desktopfontCB = checkBox("desktopfontCB", QStringLiteral("Quello del desktop"), this);
    windowfontedit = new QFontComboBox(this);
    windowfontedit->setObjectName(QStringLiteral("windowfontedit"));
    windowfontsize = spinBox("windowfontsize", 6, 48, this);
    auto *windowFontRow = new QHBoxLayout;
    windowFontRow->addWidget(desktopfontCB);
    windowFontRow->addWidget(windowfontedit, 1);
    windowFontRow->addWidget(windowfontsize);
    // While the desktop font is ticked, the name and size fields are disabled, because values()
    // ignores them then.
    connect(desktopfontCB, &QCheckBox::toggled, this, [this](bool desktop) {
        windowfontedit->setEnabled(!desktop);
        windowfontsize->setEnabled(!desktop);
    });
    QLabel *windowFontLabel = label("windowfontlabel", QStringLiteral("Font della finestra"), this);
    windowFontLabel->setBuddy(desktopfontCB);
    grid->addWidget(windowFontLabel, 7, 0);
    grid->addLayout(windowFontRow, 7, 1);
    layout->addLayout(grid);

    auto *buttons = new QHBoxLayout;
    okbtn = new QPushButton(QStringLiteral("OK"), this);
    okbtn->setObjectName(QStringLiteral("okbtn"));
    exitbtn = new QPushButton(QStringLiteral("Annulla"), this);
    exitbtn->setObjectName(QStringLiteral("exitbtn"));
    buttons->addStretch();
    buttons->addWidget(okbtn);
    buttons->addWidget(exitbtn);
    layout->addLayout(buttons);

    titololabel = label("titololabel", QStringLiteral("Preferenze"), this);
    titololabel->hide();

    // OK goes through saveAndClose, which can refuse and keep the dialog open. Cancel rejects at
    // once.
    connect(okbtn, &QPushButton::clicked, this, &Tconfigform::saveAndClose);
    connect(exitbtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(cercabtn, &QPushButton::clicked, this, &Tconfigform::chooseDot);

    FormCreate();
}

void Tconfigform::FormCreate()
{
    // Reset before loading. setValues later sets the real language.
    m_language = 0;
    // An empty return means the language loaded. The window title is copied from the hidden
    // titololabel, so it shows whatever text that label holds after loading.
    const QString error = LanguageApplier::LoadLanguage(this);
    setWindowTitle(titololabel->text());
    if (!error.isEmpty())
        UserDialogs::instance().message(
            UserDialogs::Icon::Error,
            TrMsg(QStringLiteral(
                "Errore nel caricare i file delle lingue. Reinstallare il programma")));
    // Missing pictures leave plain buttons.
    okbtn->setIcon(QIcon(m_gfxDir + QStringLiteral("/ok.png")));
    exitbtn->setIcon(QIcon(m_gfxDir + QStringLiteral("/cancel.png")));
}

// The title has no widget of its own, so after a language change it is copied again from
// titololabel.
void Tconfigform::changeEvent(QEvent *e)
{
    QDialog::changeEvent(e);
    if (e->type() == QEvent::LanguageChange)
        setWindowTitle(titololabel->text());
}

void Tconfigform::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    FadeIn::start(this);
}

// Reacts only to a mouse release on one of the three flags. The event is never consumed: the base
// filter's result is returned.
bool Tconfigform::eventFilter(QObject *watched, QEvent *e)
{
    if (e->type() == QEvent::MouseButtonRelease) {
        if (watched == image_ita)
            chooseLanguage(0);
        else if (watched == Image_eng)
            chooseLanguage(1);
        else if (watched == image_esp)
            chooseLanguage(2);
    }
    return QDialog::eventFilter(watched, e);
}

// The values passed in are not written anywhere until the caller reads values() after OK.
void Tconfigform::setValues(const Settings &settings, bool bookOpen)
{
    const TConfig &c = settings.config;
    m_bookOpen = bookOpen;
    blockgraph->setChecked(c.graph_type == 1);
    soundenabled->setChecked(c.bSoundEnabled);
    controlloortografico->setChecked(c.spellcheck);
    winxpmode->setChecked(c.winxpmode);
    autostartrtf->setChecked(c.autostartrtf);
    autostartjpg->setChecked(c.autostartjpg);
    autostarthtml->setChecked(c.autostarthtml);
    convertitagbr->setChecked(c.converti_br);
    file_association->setChecked(c.association);
    m_language = c.language;
    graphvizEdit->setText(c.graphvizdir);
    gvx->setValue(c.graphxdim);
    gvy->setValue(c.graphydim);
    autosaveedit->setValue(c.autosave_seconds);
    // Remembered so that saveAndClose can tell whether the user picked a different pair. If no
    // item matches, findText gives -1 and no pair is selected, so OK is refused until one is
    // chosen.
    m_currentPair = QString(c.link_in) + c.link_out;
    separatorilink->setCurrentIndex(separatorilink->findText(m_currentPair));
    m_currentFont = settings.LastFontStyle.name;
    // The font is looked up ignoring case. A non-empty name that is not found is inserted at its
    // case-insensitive sorted place. Example: with items "Bitstream", "Courier", "Verdana", the
    // name "Helvetica" goes in at index 2. An empty name that is not found leaves index -1, so
    // nothing is selected.
    int font = fontedit->findText(m_currentFont, Qt::MatchFixedString);
    if (font < 0 && !m_currentFont.isEmpty()) {
        // A font the system lacks (Arial on most desktops) is still the default: name it.
        font = 0;
        while (font < fontedit->count() &&
               QString::compare(fontedit->itemText(font), m_currentFont, Qt::CaseInsensitive) < 0)
            ++font;
        fontedit->insertItem(font, m_currentFont);
    }
    fontedit->setCurrentIndex(font);
    // Set as edit text, so a size missing from the list, such as 13, still shows.
    fontsizeedit->setEditText(QString::number(settings.LastFontStyle.size));
    // Unticked on every fill, so the rewrite of every paragraph happens only when ticked during
    // this showing.
    applyfontCB->setChecked(false);
    // A palette value with no matching button leaves every radio unchecked. values() then maps the
    // -1 id to 0.
    if (QAbstractButton *b = m_palette->button(int(settings.palette)))
        b->setChecked(true);
    QFont windowFont = QApplication::font();
    // The desktop font is used when no font is stored or the stored string does not parse. In that
    // case the application font is put back before the fields show it.
    const bool desktopFont =
        settings.windowFont.isEmpty() || !windowFont.fromString(settings.windowFont);
    if (desktopFont)
        windowFont = QApplication::font();
    windowfontedit->setCurrentFont(windowFont);
    // pointSize() is -1 for a font sized in pixels, so the value is raised to the spin box minimum
    // of 6.
    windowfontsize->setValue(qMax(6, windowFont.pointSize()));
    // toggled fires only on a change. Setting the opposite value first makes the final setting
    // always emit, so the lambda sets the fields' enabled state even when the box already held
    // that value.
    desktopfontCB->setChecked(!desktopFont); // toggled both ways, so the fields follow
    desktopfontCB->setChecked(desktopFont);
    // Called last so the flags and the list show the m_language just loaded.
    ImgLang();
}

// Starts from base, so settings the dialog does not show (winxpmode among them) keep base's
// values.
Settings Tconfigform::values(const Settings &base) const
{
    Settings s = base;
    // No font selected (the default one is not installed): the default stays as it was.
    if (fontedit->currentIndex() >= 0)
        s.LastFontStyle.name = fontedit->currentText();
    // A size that does not parse keeps base's size. saveAndClose already refuses one, so this
    // matters only when values() is read without OK.
    const int size = parseFontSize(fontsizeedit->currentText());
    if (size > 0)
        s.LastFontStyle.size = size;
    TConfig &c = s.config;
    c.autostartrtf = autostartrtf->isChecked();
    c.autostartjpg = autostartjpg->isChecked();
    c.autostarthtml = autostarthtml->isChecked();
    c.language = m_language;
    c.graph_type = blockgraph->isChecked() ? 1 : 0;
    c.bSoundEnabled = soundenabled->isChecked();
    c.spellcheck = controlloortografico->isChecked();
    c.graphxdim = gvx->value();
    c.graphydim = gvy->value();
    c.converti_br = convertitagbr->isChecked();
    c.association = file_association->isChecked();
    c.graphvizdir = graphvizEdit->text();
    c.autosave_seconds = autosaveedit->value();
    // checkedId is -1 when no button is checked, which qMax turns into palette 0.
    s.palette = Settings::Palette(qMax(0, m_palette->checkedId()));
    // An empty windowFont string stands for the desktop font, the same rule setValues reads.
    if (desktopfontCB->isChecked()) {
        s.windowFont.clear();
    } else {
        QFont f = windowfontedit->currentFont();
        f.setPointSize(windowfontsize->value());
        s.windowFont = f.toString();
    }
    const QString pair = selectedPair();
    // Link symbols change only when the selection is exactly two characters. Otherwise base's
    // symbols stay.
    if (pair.size() == 2) {
        c.link_in = pair.at(0);
        c.link_out = pair.at(1);
    }
    return s;
}

bool Tconfigform::applyFontToAll() const
{
    return applyfontCB->isChecked();
}

QString Tconfigform::selectedPair() const
{
    // Returns an empty string when nothing is selected, which saveAndClose treats as no pair
    // chosen.
    return separatorilink->currentIndex() < 0 ? QString() : separatorilink->currentText();
}

void Tconfigform::ImgLang()
{
    // A language outside 0 to 2 changes neither the pictures nor the list.
    if (m_language < 0 || m_language > 2)
        return;
    const QString codes[] = {QStringLiteral("ita"), QStringLiteral("eng"), QStringLiteral("esp")};
    QLabel *pictures[] = {image_ita, Image_eng, image_esp};
    for (int i = 0; i < 3; ++i) {
        // Each picture file is gfxDir + "/b_" + code + "_on.jpg" or "_off.jpg". With m_language 1,
        // only b_eng_on.jpg is lit and the other two take their _off pictures. The "lit" property
        // is true only for the chosen flag.
        const QString state = i == m_language ? QStringLiteral("_on") : QStringLiteral("_off");
        pictures[i]->setPixmap(
            QPixmap(m_gfxDir + QStringLiteral("/b_") + codes[i] + state + QStringLiteral(".jpg")));
        pictures[i]->setProperty("lit", i == m_language);
    }
    linguacombo->setCurrentIndex(m_language);
}

// Called from both the list and the flags. It only records and shows the choice; the choice
// reaches the settings through values().
void Tconfigform::chooseLanguage(int language)
{
    m_language = language;
    ImgLang();
}

// The chooser opens in the current path if it is a folder, otherwise in the folder containing it.
// For example, "C:/Graphviz/bin/dot.exe" opens "C:/Graphviz/bin". Cancelling returns an empty
// path, which leaves the field unchanged.
void Tconfigform::chooseDot()
{
    QString dir;
    const QString current = graphvizEdit->text();
    if (!current.isEmpty()) {
        const QFileInfo info(current);
        dir = info.isDir() ? current : info.absolutePath();
    }
    const QString path = UserDialogs::instance().openFile(
        dir, qtFileFilter(QStringLiteral("dot (dot)|dot|Tutti i file (*)|*")));
    if (!path.isEmpty())
        graphvizEdit->setText(QFileInfo(path).absoluteFilePath());
}

// The checks run in order: pair chosen, size valid, then pair unchanged while a book is open. The
// first failure shows its message and keeps the dialog open. Example: with a book open and "()"
// stored, choosing "[]" is refused, and choosing "()" again passes.
void Tconfigform::saveAndClose()
{
    const QString pair = selectedPair();
    if (pair.isEmpty()) {
        UserDialogs::instance().message(UserDialogs::Icon::Error,
                                        TrMsg(QStringLiteral("Selezionare i simboli di link!")));
        return;
    }
    if (parseFontSize(fontsizeedit->currentText()) == 0) {
        UserDialogs::instance().message(
            UserDialogs::Icon::Error, TrMsg(QStringLiteral("Dimensione del carattere non valida")));
        return;
    }
    if (m_bookOpen && pair != m_currentPair) {
        UserDialogs::instance().message(
            UserDialogs::Icon::Error,
            TrMsg(QStringLiteral("Chiudere il libro prima di cambiare i simboli di link!")));
        return;
    }
    accept();
}
