/*
 * Shows the publishing dialog: one tab per output (EPUB, playable HTML page, PDF), each with its
 * file and its own options, and below them fields shared by every tab for language, book identity
 * and game marks. setValues fills the widgets from PublishValues and values reads them back,
 * taking the open tab's index as the format, so the tab order must match PublishValues::Epub, Play
 * and Pdf. Pressing Publish checks the language and hands the values to the Publisher given at
 * construction; the dialog closes only when that reports success. publishJob turns such values
 * into the PublishJob for the chosen format.
 */
#include "ui/publish/formpubblica.h"

#include "core/export/publishcommon.h"
#include "core/i18n/trmsg.h"
#include "pdf/pdfexporter.h"
#include "ui/common/userdialogs.h"
#include "ui/i18n/languageapplier.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Filters are written as description|patterns pairs and pass through qtFileFilter before a file
// dialog gets them.
const QString kEpubFilter = QStringLiteral("Libro EPUB (*.epub)|*.epub|Tutti i file|*.*");
const QString kPlayFilter = QStringLiteral("Pagina web (*.html)|*.html|Tutti i file|*.*");
const QString kPdfFilter = QStringLiteral("Libro PDF (*.pdf)|*.pdf|Tutti i file|*.*");
const QString kPictureFilter =
    QStringLiteral("Immagini (*.jpg *.jpeg *.png *.gif)|*.jpg;*.jpeg;*.png;*.gif|Tutti i file|*.*");

/** A label naming `buddy` (to a screen reader too), when given. */
QLabel *label(const char *name, const QString &text, QWidget *parent, QWidget *buddy = nullptr)
{
    // A null buddy leaves the label linked to nothing.
    auto *l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    l->setBuddy(buddy);
    return l;
}

QPushButton *button(const char *name, const QString &text, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    // Without auto-default, a button does not become the default when it takes focus, so Enter
    // stays with Publish.
    b->setAutoDefault(false);
    return b;
}

QLineEdit *edit(const char *name, QWidget *parent)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    return e;
}

QString folderOf(const QString &path)
{
    // An empty path gives an empty start folder; otherwise the result is the path's absolute
    // folder, even when the file does not exist yet.
    return path.isEmpty() ? QString() : QFileInfo(path).absolutePath();
}

} // namespace

PublishJob publishJob(const QString &bookPath, const PublishValues &v,
                      const std::function<QString(const QString &)> &place)
{
    // Without a place function, paths pass through unchanged; with one, both the cover and the
    // final output path go through it.
    const auto placed = [&place](const QString &path) { return place ? place(path) : path; };
    PublishJob job;
    ExportOptions &options = job.options;
    QString chosen;
    if (v.format == PublishValues::Play) {
        // Each branch fills only the options its format reads; any format value other than Play or
        // Pdf is published as EPUB.
        job.format = &exportformats::get(u"play");
        options.identifier = v.identifier;
        options.language = v.language;
        // The page's words are read here: the worker translates nothing.
        options.labels = PlayLabels::forLanguage(v.language);
        options.hideLocked = v.hideLocked;
        chosen = v.playPath;
    } else if (v.format == PublishValues::Pdf) {
        job.format = &exportformats::get(u"pdf");
        // The PDF takes no identifier, and its language goes into the pdf options instead.
        options.pdf.pageSize = v.pageSize;
        options.pdf.marginMm = v.marginMm;
        options.pdf.fontFamily = v.fontFamily;
        options.pdf.fontSize = v.fontSize;
        options.pdf.language = v.language;
        chosen = v.pdfPath;
    } else {
        job.format = &exportformats::get(u"epub");
        options.identifier = v.identifier;
        options.language = v.language;
        options.coverPath = placed(v.coverPath);
        chosen = v.epubPath;
    }
    // The format builds the output path from the typed path and the book's path before place sees
    // it.
    job.path = placed(job.format->path(chosen, bookPath));
    // The playable book plays the marks: it never prints them.
    job.gameMarks = v.gameNotes && v.format != PublishValues::Play ? gameprint::Mode::Notes
                                                                   : gameprint::Mode::Hide;
    return job;
}

// Builds every widget with its Italian text, fills the widgets with default values, and only then
// loads the language and takes the texts.
TformPubblica::TformPubblica(const QString &bookPath, Publisher publisher, QWidget *parent)
    : QDialog(parent), m_bookPath(bookPath), m_publisher(std::move(publisher))
{
    setObjectName(QStringLiteral("formPubblica"));
    setModal(true);
    resize(560, 280);

    auto *layout = new QVBoxLayout(this);
    pagine = new QTabWidget(this);
    pagine->setObjectName(QStringLiteral("pagine"));

    auto *epubPage = new QWidget(pagine);
    epubPage->setObjectName(QStringLiteral("epubpage"));
    auto *epubGrid = new QGridLayout(epubPage);
    epubedit = edit("epubedit", epubPage);
    epubbtn = button("epubbtn", QStringLiteral("Sfoglia..."), epubPage);
    copertinaedit = edit("copertinaedit", epubPage);
    copertinabtn = button("copertinabtn", QStringLiteral("Sfoglia..."), epubPage);
    epubGrid->addWidget(label("epublabel", QStringLiteral("File EPUB"), epubPage, epubedit), 0, 0);
    epubGrid->addWidget(epubedit, 0, 1);
    epubGrid->addWidget(epubbtn, 0, 2);
    epubGrid->addWidget(
        label("copertinalabel", QStringLiteral("Copertina (facoltativa)"), epubPage, copertinaedit),
        1, 0);
    epubGrid->addWidget(copertinaedit, 1, 1);
    epubGrid->addWidget(copertinabtn, 1, 2);
    // The empty third row takes the spare height, keeping the fields at the top.
    epubGrid->setRowStretch(2, 1);
    pagine->addTab(epubPage, QStringLiteral("Libro EPUB"));

    auto *playPage = new QWidget(pagine);
    playPage->setObjectName(QStringLiteral("playpage"));
    auto *playGrid = new QGridLayout(playPage);
    playedit = edit("playedit", playPage);
    playbtn = button("playbtn", QStringLiteral("Sfoglia..."), playPage);
    playGrid->addWidget(label("playlabel", QStringLiteral("File HTML"), playPage, playedit), 0, 0);
    playGrid->addWidget(playedit, 0, 1);
    playGrid->addWidget(playbtn, 0, 2);
    bloccatecheck = new QCheckBox(
        QStringLiteral("Nascondere le scelte la cui condizione non vale (invece di disattivarle)"),
        playPage);
    bloccatecheck->setObjectName(QStringLiteral("bloccatecheck"));
    // The box spans all three columns under the path row.
    playGrid->addWidget(bloccatecheck, 1, 0, 1, 3);
    playGrid->setRowStretch(2, 1);
    pagine->addTab(playPage, QStringLiteral("Libro giocabile"));

    auto *pdfPage = new QWidget(pagine);
    pdfPage->setObjectName(QStringLiteral("pdfpage"));
    auto *pdfGrid = new QGridLayout(pdfPage);
    pdfedit = edit("pdfedit", pdfPage);
    pdfbtn = button("pdfbtn", QStringLiteral("Sfoglia..."), pdfPage);
    formatocombo = new QComboBox(pdfPage);
    formatocombo->setObjectName(QStringLiteral("formatocombo"));
    // The combo lists the exporter's size names; setValues may append one more.
    formatocombo->addItems(PdfExporter::pageSizeNames());
    marginispin = new QSpinBox(pdfPage);
    marginispin->setObjectName(QStringLiteral("marginispin"));
    // Margins are whole millimetres from 0 to 50.
    marginispin->setRange(0, 50);
    marginispin->setSuffix(QStringLiteral(" mm"));
    pdfGrid->addWidget(label("pdflabel", QStringLiteral("File PDF"), pdfPage, pdfedit), 0, 0);
    pdfGrid->addWidget(pdfedit, 0, 1);
    pdfGrid->addWidget(pdfbtn, 0, 2);
    pdfGrid->addWidget(
        label("formatolabel", QStringLiteral("Formato pagina"), pdfPage, formatocombo), 1, 0);
    pdfGrid->addWidget(formatocombo, 1, 1, Qt::AlignLeft);
    pdfGrid->addWidget(label("marginilabel", QStringLiteral("Margini"), pdfPage, marginispin), 2,
                       0);
    pdfGrid->addWidget(marginispin, 2, 1, Qt::AlignLeft);
    pdfGrid->setRowStretch(3, 1);
    pagine->addTab(pdfPage, QStringLiteral("Libro PDF"));
    layout->addWidget(pagine, 1);

    auto *common = new QFormLayout;
    linguaedit = edit("linguaedit", this);
    identedit = edit("identedit", this);
    // The identity the book gets when none is typed: the same file always gives the same one.
    identedit->setPlaceholderText(publish::defaultIdentifier(bookPath));
    common->addRow(label("lingualabel", QStringLiteral("Lingua (it, en, es...)"), this, linguaedit),
                   linguaedit);
    common->addRow(
        label("identlabel", QStringLiteral("Identità del libro (UUID)"), this, identedit),
        identedit);
    gamenotescheck = new QCheckBox(
        QStringLiteral("EPUB, PDF: scrivere i segni di gioco come brevi note (non nasconderli)"),
        this);
    gamenotescheck->setObjectName(QStringLiteral("gamenotescheck"));
    common->addRow(gamenotescheck);
    layout->addLayout(common);

    auto *bottom = new QHBoxLayout;
    pubblicabtn = button("pubblicabtn", QStringLiteral("Pubblica"), this);
    chiudibtn = button("chiudibtn", QStringLiteral("Chiudi"), this);
    // As the default button, Publish is pressed by Enter in any field, for whichever tab is open.
    pubblicabtn->setDefault(true);
    bottom->addStretch();
    bottom->addWidget(pubblicabtn);
    bottom->addWidget(chiudibtn);
    layout->addLayout(bottom);

    // The hidden label holds the title text; takeTexts copies it into the window title in whatever
    // language it has by then.
    titololabel = label("titololabel", QStringLiteral("Pubblica"), this);
    titololabel->hide();

    connect(epubbtn, &QPushButton::clicked, this, &TformPubblica::chooseEpubPath);
    connect(playbtn, &QPushButton::clicked, this, &TformPubblica::choosePlayPath);
    connect(copertinabtn, &QPushButton::clicked, this, &TformPubblica::chooseCover);
    connect(pdfbtn, &QPushButton::clicked, this, &TformPubblica::choosePdfPath);
    // The lambda drops publishOpenTab's result, which a clicked connection has no use for.
    connect(pubblicabtn, &QPushButton::clicked, this, [this] { publishOpenTab(); });
    // Close ends the dialog with accept, the same result a successful publish gives.
    connect(chiudibtn, &QPushButton::clicked, this, &QDialog::accept);

    // Only the three paths and the language get defaults here; the other fields keep
    // PublishValues' own defaults.
    PublishValues v;
    v.epubPath = exportformats::get(u"epub").defaultPath(bookPath);
    v.playPath = exportformats::get(u"play").defaultPath(bookPath);
    v.pdfPath = exportformats::get(u"pdf").defaultPath(bookPath);
    v.language = publish::defaultLanguage();
    setValues(v);

    // LoadLanguage returns an error text, empty when it succeeded; the texts are taken either way,
    // so the dialog still gets its title and tab names.
    const QString error = LanguageApplier::LoadLanguage(this);
    takeTexts();
    if (!error.isEmpty())
        UserDialogs::instance().message(
            UserDialogs::Icon::Error,
            TrMsg(QStringLiteral(
                "Errore nel caricare i file delle lingue. Reinstallare il programma")));
}

void TformPubblica::takeTexts()
{
    setWindowTitle(titololabel->text());
    // Tab texts are set through TrMsg each time, at the tab indexes the format values name.
    pagine->setTabText(PublishValues::Epub, TrMsg(QStringLiteral("Libro EPUB")));
    pagine->setTabText(PublishValues::Play, TrMsg(QStringLiteral("Libro giocabile")));
    pagine->setTabText(PublishValues::Pdf, TrMsg(QStringLiteral("Libro PDF")));
}

void TformPubblica::changeEvent(QEvent *e)
{
    QDialog::changeEvent(e);
    // A language change while the dialog is open renames the window and the tabs.
    if (e->type() == QEvent::LanguageChange)
        takeTexts();
}

void TformPubblica::setValues(const PublishValues &v)
{
    // Any format other than Play or Pdf opens the EPUB tab.
    pagine->setCurrentIndex(v.format == PublishValues::Play  ? PublishValues::Play
                            : v.format == PublishValues::Pdf ? PublishValues::Pdf
                                                             : PublishValues::Epub);
    epubedit->setText(v.epubPath);
    playedit->setText(v.playPath);
    copertinaedit->setText(v.coverPath);
    linguaedit->setText(v.language);
    identedit->setText(v.identifier);
    pdfedit->setText(v.pdfPath);
    // A size the list lacks (a hand-edited setting) is shown as it is and refused on publishing.
    if (formatocombo->findText(v.pageSize, Qt::MatchFixedString) < 0)
        formatocombo->addItem(v.pageSize);
    // MatchFixedString compares without regard to case, so "a4" finds "A4"; after the append
    // above, this search always finds the size.
    formatocombo->setCurrentIndex(formatocombo->findText(v.pageSize, Qt::MatchFixedString));
    marginispin->setValue(v.marginMm);
    // Font family and size have no widgets; they are kept in members so that values returns them
    // unchanged.
    m_fontFamily = v.fontFamily;
    m_fontSize = v.fontSize;
    gamenotescheck->setChecked(v.gameNotes);
    bloccatecheck->setChecked(v.hideLocked);
}

PublishValues TformPubblica::values() const
{
    PublishValues v;
    // The open tab's index becomes the format.
    v.format = pagine->currentIndex();
    // Typed texts are trimmed; the page size is taken as the combo shows it.
    v.epubPath = epubedit->text().trimmed();
    v.playPath = playedit->text().trimmed();
    v.coverPath = copertinaedit->text().trimmed();
    v.language = linguaedit->text().trimmed();
    v.identifier = identedit->text().trimmed();
    v.pdfPath = pdfedit->text().trimmed();
    v.pageSize = formatocombo->currentText();
    v.marginMm = marginispin->value();
    v.fontFamily = m_fontFamily;
    v.fontSize = m_fontSize;
    v.gameNotes = gamenotescheck->isChecked();
    v.hideLocked = bloccatecheck->isChecked();
    return v;
}

bool TformPubblica::publishOpenTab()
{
    const PublishValues v = values();
    // The language field serves every tab: one answer whichever is shown.
    const QString refusal = publish::languageTagError(v.language);
    if (!refusal.isEmpty()) {
        UserDialogs::instance().message(UserDialogs::Icon::Error, refusal);
        return false;
    }
    // With no publisher, nothing is written and the dialog stays open; on success it closes with
    // accept.
    const bool written = m_publisher && m_publisher(v);
    if (written)
        accept();
    return written;
}

void TformPubblica::chooseEpubPath()
{
    // The save dialog starts in the folder of the path already typed; an empty answer leaves the
    // field as it was.
    const QString path = UserDialogs::instance().saveFile(
        folderOf(epubedit->text()), qtFileFilter(kEpubFilter), QStringLiteral("epub"));
    if (!path.isEmpty())
        epubedit->setText(path);
}

void TformPubblica::choosePlayPath()
{
    const QString path = UserDialogs::instance().saveFile(
        folderOf(playedit->text()), qtFileFilter(kPlayFilter), QStringLiteral("html"));
    if (!path.isEmpty())
        playedit->setText(path);
}

void TformPubblica::chooseCover()
{
    // With the cover field empty, the dialog starts in the book's folder; the cover is chosen with
    // an open dialog, not a save dialog.
    const QString start =
        copertinaedit->text().isEmpty() ? folderOf(m_bookPath) : folderOf(copertinaedit->text());
    const QString path = UserDialogs::instance().openFile(start, qtFileFilter(kPictureFilter));
    if (!path.isEmpty())
        copertinaedit->setText(path);
}

void TformPubblica::choosePdfPath()
{
    // Same pattern as the EPUB and HTML paths, for the PDF file.
    const QString path = UserDialogs::instance().saveFile(
        folderOf(pdfedit->text()), qtFileFilter(kPdfFilter), QStringLiteral("pdf"));
    if (!path.isEmpty())
        pdfedit->setText(path);
}
