/*
 * Runs a modal dialog that turns a plain-text file into a book file. The author picks the input
 * and output paths, edits the link phrases (one per line in linkMemo) and sets the options.
 * convert() reads the input, builds ImportOptions from the widgets and from the values set from
 * outside, runs TextImporter with its log streamed into Memo1, and hands the result to saveImport.
 * Each file chooser remembers its own last folder and falls back to m_startDir. Each showing
 * clears m_imported and, when the list is empty, loads the ready list for m_language from the
 * resource folder.
 */
#include "ui/import/importform.h"

#include "core/i18n/translator.h"
#include "core/i18n/trmsg.h"
#include "core/import/textimport.h"
#include "core/settings/log.h"
#include "ui/common/fadein.h"
#include "ui/common/userdialogs.h"
#include "ui/common/writeguard.h"
#include "ui/i18n/languageapplier.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QSpinBox>
#include <QVBoxLayout>

#include <limits>

namespace {

const QString kTextFilter = QStringLiteral("File di testo (*.txt)|*.txt|Tutti i file|*.*");
const QString kBookFilter = QStringLiteral("Libro Game (*.rfx)|*.rfx|Tutti i file|*.*");
const QString kListFilter =
    QStringLiteral("Elenco di frasi di link (*.lst)|*.lst|Tutti i file (*.*)|*.*");

// Creates a label owned by parent and gives it the object name, as every control of the dialog has
// one.
QLabel *label(const char *name, const QString &text, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    return l;
}

// Auto-default is turned off, so Return in a line edit or the spin box does not press whichever
// button last had focus in the dialog.
QPushButton *button(const char *name, const QString &text, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    b->setAutoDefault(false);
    return b;
}

// Maps the language index to the name of its ready phrase list: 1 gives eng, 2 gives esp, and 0 or
// any other value gives ita. loadDefaultPhrases therefore asks for one of three files.
QString languageCode(int language)
{
    switch (language) {
    case 1:
        return QStringLiteral("eng");
    case 2:
        return QStringLiteral("esp");
    default:
        return QStringLiteral("ita");
    }
}

} // namespace

// Builds the layout from top to bottom: the file rows, the options, the phrase list beside the
// log, then Start and Chiudi. It then wires each button to its slot. FormCreate runs last because
// it reads titololabel and Start, which must already exist.
Timportform::Timportform(const QString &resourceDir, QWidget *parent)
    : QDialog(parent), m_resourceDir(resourceDir)
{
    setObjectName(QStringLiteral("importform"));
    setModal(true);
    resize(620, 520);

    auto *layout = new QVBoxLayout(this);
    auto *files = new QGridLayout;
    inEdit = new QLineEdit(this);
    inEdit->setObjectName(QStringLiteral("inEdit"));
    outEdit = new QLineEdit(this);
    outEdit->setObjectName(QStringLiteral("outEdit"));
    infile = button("infile", QStringLiteral("Set"), this);
    outfile = button("outfile", QStringLiteral("Set"), this);
    // Each label names its field, to a screen reader too.
    const auto named = [this](const char *name, const QString &text, QWidget *field) {
        QLabel *l = label(name, text, this);
        l->setBuddy(field);
        return l;
    };
    files->addWidget(named("txtlabel", QStringLiteral("File txt"), inEdit), 0, 0);
    files->addWidget(inEdit, 0, 1);
    files->addWidget(infile, 0, 2);
    files->addWidget(named("rfxlabel", QStringLiteral("File .rfx"), outEdit), 1, 0);
    files->addWidget(outEdit, 1, 1);
    files->addWidget(outfile, 1, 2);
    layout->addLayout(files);

    auto *opts = new QHBoxLayout;
    CRcheck = new QCheckBox(QStringLiteral("Trasforma ritorni di carrello in spazi"), this);
    CRcheck->setObjectName(QStringLiteral("CRcheck"));
    SpinEdit1 = new QSpinBox(this);
    SpinEdit1->setObjectName(QStringLiteral("SpinEdit1"));
    // No bound of its own: a negative window converts nothing, as 0 does.
    SpinEdit1->setRange(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    // Starts at 3; convert copies the value unchanged into options.window on each run.
    SpinEdit1->setValue(3);
    opts->addWidget(CRcheck, 1);
    opts->addWidget(named("prelinklabel", QStringLiteral("Caratteri pre link"), SpinEdit1));
    opts->addWidget(SpinEdit1);
    layout->addLayout(opts);

    auto *lists = new QGridLayout;
    linkMemo = new QPlainTextEdit(this);
    linkMemo->setObjectName(QStringLiteral("linkMemo"));
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    // The author cannot type in the log. convert clears it and fills it only through the
    // importer's callback.
    Memo1->setReadOnly(true);
    lists->addWidget(named("taglabel", QStringLiteral("Tag list"), linkMemo), 0, 0);
    lists->addWidget(named("loglabel", QStringLiteral("Log"), Memo1), 0, 1);
    lists->addWidget(linkMemo, 1, 0);
    lists->addWidget(Memo1, 1, 1);
    auto *listButtons = new QHBoxLayout;
    caricalistabtn = button("caricalistabtn", QStringLiteral("Apri lista"), this);
    savelistabtn = button("savelistabtn", QStringLiteral("Salva lista"), this);
    clearbtn = button("clearbtn", QStringLiteral("Ripulisci lista"), this);
    listButtons->addWidget(caricalistabtn);
    listButtons->addWidget(savelistabtn);
    listButtons->addWidget(clearbtn);
    lists->addLayout(listButtons, 2, 0);
    // Stretch factor 1 gives the lists all the height left over when the dialog grows.
    layout->addLayout(lists, 1);

    auto *bottom = new QHBoxLayout;
    Start = button("Start", QStringLiteral("Start"), this);
    closebtn = button("closebtn", QStringLiteral("Chiudi"), this);
    bottom->addStretch();
    bottom->addWidget(Start);
    bottom->addWidget(closebtn);
    layout->addLayout(bottom);

    // titololabel is never shown. It only carries the caption text that takeTexts copies into the
    // window title.
    titololabel = label("titololabel", QStringLiteral("Importa da testo"), this);
    titololabel->hide();

    connect(infile, &QPushButton::clicked, this, &Timportform::chooseText);
    connect(outfile, &QPushButton::clicked, this, &Timportform::chooseBook);
    connect(caricalistabtn, &QPushButton::clicked, this, &Timportform::loadPhraseList);
    connect(savelistabtn, &QPushButton::clicked, this, &Timportform::savePhraseList);
    connect(clearbtn, &QPushButton::clicked, this, &Timportform::clearPhraseList);
    connect(Start, &QPushButton::clicked, this, &Timportform::convert);
    // Chiudi accepts the dialog whether or not a conversion ran; imported() tells whether one
    // succeeded.
    connect(closebtn, &QPushButton::clicked, this, &QDialog::accept);

    FormCreate();
}

// Applies the interface language to the widgets, then refreshes the texts set in code. takeTexts
// runs whether or not loading failed, before the error message appears. The phrase list is left
// empty, so the first showing loads the ready list.
void Timportform::FormCreate()
{
    const QString error = LanguageApplier::LoadLanguage(this);
    takeTexts();
    if (!error.isEmpty())
        UserDialogs::instance().message(
            UserDialogs::Icon::Error,
            TrMsg(QStringLiteral(
                "Errore nel caricare i file delle lingue. Reinstallare il programma")));
    linkMemo->clear();
}

// Sets the texts that come from code: the window title, copied from the hidden label, and Start's
// caption through TrMsg. convert resets Start's caption the same way after a run.
void Timportform::takeTexts()
{
    setWindowTitle(titololabel->text());
    Start->setText(TrMsg(QStringLiteral("Avvia")));
}

// Runs takeTexts after the base handler, so a language switched while the dialog exists also
// updates the title and Start.
void Timportform::changeEvent(QEvent *e)
{
    QDialog::changeEvent(e);
    if (e->type() == QEvent::LanguageChange)
        takeTexts();
}

// Each showing starts afresh. imported() stays false until a conversion succeeds again, and an
// empty list (as after FormCreate or Ripulisci lista) is refilled from the ready list. If no ready
// list exists, the list stays empty.
void Timportform::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    m_imported = false;
    if (phrases().isEmpty())
        loadDefaultPhrases();
    FadeIn::start(this);
}

// Stored for the next convert, which copies them into options.linkIn and linkOut; the defaults are
// < and >.
void Timportform::setLinkSymbols(QChar in, QChar out)
{
    m_in = in;
    m_out = out;
}

// Chooses the ready list that loadDefaultPhrases reads and the group separator that convert asks
// importGroupSeparator for.
void Timportform::setLanguage(int language)
{
    m_language = language;
}

void Timportform::setStartDir(const QString &dir)
{
    m_startDir = dir;
}

QString Timportform::outputPath() const
{
    return outEdit->text();
}

// Splits the list at line feeds and drops only empty lines; a line of spaces is kept. Example:
// "a\n\nb\n" splits into a, "", b, "" and gives [a, b].
QStringList Timportform::phrases() const
{
    QStringList out;
    const QStringList lines = linkMemo->toPlainText().split(QLatin1Char('\n'));
    for (const QString &l : lines) {
        if (!l.isEmpty())
            out << l;
    }
    return out;
}

// Reads <resourceDir>/phrases/<code>.lst; for example, language 1 gives phrases/eng.lst. The
// content is parsed by TextImporter::readPhraseList and shown one phrase per line. A file that
// cannot be opened leaves the current list untouched and returns false.
bool Timportform::loadDefaultPhrases()
{
    QFile file(m_resourceDir + QStringLiteral("/phrases/") + languageCode(m_language) +
               QStringLiteral(".lst"));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    linkMemo->setPlainText(TextImporter::readPhraseList(file.readAll()).join(QLatin1Char('\n')));
    return true;
}

// Returns the folder a chooser last used, or m_startDir when it has none yet. Each chooser passes
// its own member, so the text, book and list folders are kept apart.
QString Timportform::chooserDir(QString &remembered) const
{
    return remembered.isEmpty() ? m_startDir : remembered;
}

// A cancelled chooser (empty path) changes nothing. Choosing a text also proposes the book path
// beside it by appending .rfx, replacing any book path set before: /a/story.txt gives
// /a/story.txt.rfx.
void Timportform::chooseText()
{
    const QString path =
        UserDialogs::instance().openFile(chooserDir(m_textDir), qtFileFilter(kTextFilter));
    if (path.isEmpty())
        return;
    m_textDir = QFileInfo(path).absolutePath();
    inEdit->setText(path);
    outEdit->setText(path + QStringLiteral(".rfx"));
}

// A save chooser with rfx as the default suffix. Only outEdit and the remembered book folder
// change.
void Timportform::chooseBook()
{
    const QString path = UserDialogs::instance().saveFile(
        chooserDir(m_bookDir), qtFileFilter(kBookFilter), QStringLiteral("rfx"));
    if (path.isEmpty())
        return;
    m_bookDir = QFileInfo(path).absolutePath();
    outEdit->setText(path);
}

// The folder is remembered even when the file then fails to open. On success the whole list is
// replaced, not merged.
void Timportform::loadPhraseList()
{
    const QString path =
        UserDialogs::instance().openFile(chooserDir(m_listDir), qtFileFilter(kListFilter));
    if (path.isEmpty())
        return;
    m_listDir = QFileInfo(path).absolutePath();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        UserDialogs::instance().message(UserDialogs::Icon::Error,
                                        TrMsg(QStringLiteral("Errore nell'aprire il file")) +
                                            QLatin1Char(' ') + path);
        return;
    }
    linkMemo->setPlainText(TextImporter::readPhraseList(file.readAll()).join(QLatin1Char('\n')));
}

// Writes through QSaveFile, so an existing list is replaced only when opening, the full write and
// the commit all succeed. A failed open skips the write. Any failure shows the file's error string
// and leaves the old file as it was.
void Timportform::savePhraseList()
{
    const QString path = UserDialogs::instance().saveFile(
        chooserDir(m_listDir), qtFileFilter(kListFilter), QStringLiteral("lst"));
    if (path.isEmpty())
        return;
    m_listDir = QFileInfo(path).absolutePath();
    QSaveFile file(path);
    const QByteArray bytes = TextImporter::phraseListFile(phrases());
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        UserDialogs::instance().message(UserDialogs::Icon::Error,
                                        path + QStringLiteral(": ") + file.errorString());
}

// The emptied list is refilled from the ready list at the next showing, not at once.
void Timportform::clearPhraseList()
{
    linkMemo->clear();
}

// m_running stops a second conversion from starting while processEvents runs inside the importer's
// log callback.
void Timportform::convert()
{
    if (m_running)
        return;
    Log(QStringLiteral("StartClick"), QStringLiteral("StartClick"), 3);
    // Each run starts with an empty log in normal weight.
    Memo1->clear();
    QFont normal = Memo1->font();
    normal.setBold(false);
    Memo1->setFont(normal);

    const QString inPath = inEdit->text();
    const QString outPath = outEdit->text();
    // Both paths are required; nothing is read and nothing is asked until they are set.
    if (inPath.isEmpty() || outPath.isEmpty()) {
        UserDialogs::instance().message(
            UserDialogs::Icon::Error,
            TrMsg(QStringLiteral("Indicare il file di testo e il file .rfx!")));
        return;
    }
    // The book and the results beside it never replace the text they are made from.
    if (refuseOverwritingInput(QStringLiteral("StartClick"), {outPath, importLogPath(outPath)},
                               {inPath}))
        return;
    // The whole input is read into memory and closed before the overwrite question, so a file that
    // cannot be opened ends the run without asking about the output.
    QFile input(inPath);
    if (!input.open(QIODevice::ReadOnly)) {
        const QString text =
            TrMsg(QStringLiteral("Errore nell'aprire il file")) + QLatin1Char(' ') + inPath;
        Log(QStringLiteral("StartClick"), text, 1);
        UserDialogs::instance().message(UserDialogs::Icon::Error, text);
        return;
    }
    const QByteArray text = input.readAll();
    input.close();
    // An existing book is replaced only after the author confirms. A refusal ends the run here,
    // with the log already cleared.
    if (QFileInfo::exists(outPath) &&
        !UserDialogs::instance().confirm(
            UserDialogs::Icon::Question,
            outPath + QLatin1Char(' ') + TrMsg(QStringLiteral("Il file esiste già. Sostituirlo?"))))
        return;

    // The options are taken from the widgets at the moment of the click. phrases() has already
    // removed blank lines from the list.
    ImportOptions options;
    options.phrases = phrases();
    options.window = SpinEdit1->value();
    options.joinLines = CRcheck->isChecked();
    options.linkIn = m_in;
    options.linkOut = m_out;
    options.groupSeparator = importGroupSeparator(m_language);
    TextImporter importer(options);
    // Events are processed only when at least 30 ms have passed since the last pass, so a long log
    // still repaints without an event loop pass for every line.
    QElapsedTimer sinceRepaint;
    sinceRepaint.start();
    importer.onLog = [this, &sinceRepaint](const QString &line) {
        Memo1->appendPlainText(line);
        if (sinceRepaint.elapsed() >= 30) {
            // The log shows progress; the author's clicks wait until the conversion ends.
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            sinceRepaint.restart();
        }
    };
    // Start is disabled only for the run. m_running and the button are restored before any message
    // is shown.
    m_running = true;
    Start->setEnabled(false);
    const ImportResult result = importer.run(text);
    m_running = false;
    Start->setEnabled(true);

    // A failed import writes nothing. A successful one is saved by saveImport, whose non-empty
    // return is the error text. m_imported turns true only after the save succeeds.
    if (!result.ok) {
        Log(QStringLiteral("StartClick"), result.error, 1);
        UserDialogs::instance().message(UserDialogs::Icon::Error, result.error);
    } else {
        const QString error = saveImport(result, outPath);
        if (!error.isEmpty()) {
            Log(QStringLiteral("StartClick"), error, 1);
            UserDialogs::instance().message(UserDialogs::Icon::Error, error);
        } else {
            m_imported = true;
        }
    }
    // Reached only by runs that got as far as the importer; the early returns above leave the
    // caption as it was.
    Start->setText(TrMsg(QStringLiteral("Avvia")));
}
