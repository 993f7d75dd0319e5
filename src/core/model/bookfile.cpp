#include "bookfile.h"

#include "backup.h"
#include "book.h"
#include "i18n/trmsg.h"
#include "linereader.h"
#include "links.h"
#include "rtf/rtfwriter.h"
#include "settings/log.h"
#include "win1252.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <QSet>

#include <algorithm>

namespace {

const QString kHeader4 = QStringLiteral("HEADER4");
const QString kHeader3 = QStringLiteral("HEADER3");
const QString kHeader2 = QStringLiteral("HEADER2");
const QString kHeader1 = QStringLiteral("HEADER");
const QString kEnd = QStringLiteral("END");
const QString kEndStream = QStringLiteral("END_STREAM");

/** A line quoted in a message: short, and without the control bytes of a file that is no text. */
QString shown(const QString &line)
{
    constexpr qsizetype kMax = 40;
    QString out = line.left(kMax);
    for (QChar &c : out) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F || c.category() == QChar::Other_Control)
            c = QLatin1Char('?');
    }
    if (line.size() > kMax)
        out += QStringLiteral("...");
    return out;
}

/** The text without case; an ASCII text, as most titles are, needs no Unicode tables. */
QString folded(const QString &text)
{
    if (win1252::asciiPrefix(text) != text.size())
        return text.toCaseFolded();
    QString out = text;
    for (QChar &c : out) {
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            c = QChar(c.unicode() + ('a' - 'A'));
    }
    return out;
}

/** A failure while reading; its text goes between the brackets of the load-error message. */
struct LoadError
{
    QString text;
};

class BookReader
{
public:
    BookReader(Book &book, LineReader &lines, const LoadOptions &options, LoadResult &result)
        : m_book(book), m_lines(lines), m_options(options), m_result(result)
    {}

    void read()
    {
        QString first = line();
        if (first == kHeader4) {
            // Layout 4 is layout 3 in UTF-8: the rest of the file decodes as UTF-8.
            m_lines.setUtf8(true);
            m_utf8 = true;
            first = line();
            if (first != kHeader3)
                throw LoadError{QStringLiteral("HEADER3 expected after HEADER4")};
        }
        if (first == kHeader3)
            m_layout = 3;
        else if (first == kHeader2)
            m_layout = 2;
        else if (first == kHeader1)
            m_layout = 1;
        else
            m_layout = 0;
        m_result.layout = m_utf8 ? 4 : m_layout;

        if (m_layout == 0) {
            m_book.libro_titolo = first;
        } else {
            line(); // the version tag of the program that wrote the file
            m_book.libro_titolo = line();
        }
        m_book.libro_versione = line();
        m_book.libro_autore = line();
        if (m_layout == 0) {
            // Without a header only the text itself tells a book from a picture or a program.
            for (const QString *l :
                 {&m_book.libro_titolo, &m_book.libro_versione, &m_book.libro_autore}) {
                for (const QChar c : *l) {
                    if (c.unicode() < 0x20 && c != QLatin1Char('\t'))
                        throw LoadError{QString()};
                }
            }
        }
        if (m_layout > 0) {
            checkSymbols(line());
            line(); // END_HEADER
        }

        while (!m_lines.atEnd())
            readRecord();
    }

    /** False for a file with no book header whose first record already failed: no book. */
    bool looksLikeABook() const { return m_layout > 0 || m_records > 0; }

    QStringList titles() const
    {
        // Sorting by the folded text once is far cheaper than comparing without case each time.
        std::vector<std::pair<QString, QString>> keyed = m_titles;
        std::sort(keyed.begin(), keyed.end());
        QStringList list;
        list.reserve(qsizetype(keyed.size()));
        for (auto &k : keyed)
            list.append(std::move(k.second));
        return list;
    }

private:
    QString line()
    {
        QString text;
        if (!m_lines.readLine(text))
            throw LoadError{TrMsg(QStringLiteral("Fine inattesa del file"))};
        return text;
    }

    void checkSymbols(const QString &symbols)
    {
        const QString third = symbols.size() > 2 ? symbols.mid(2, 1) : QString();
        const QString fifth = symbols.size() > 4 ? symbols.mid(4, 1) : QString();
        m_result.headerSymbols = third + fifth;
        if (third != QString(m_options.symbols.in) || fifth != QString(m_options.symbols.out)) {
            throw LoadError{
                TrMsg(QStringLiteral("Attenzione! I simboli di link usati dal libro")) +
                QLatin1Char(' ') + third + QLatin1Char(' ') + fifth + QLatin1Char(' ') +
                TrMsg(QStringLiteral("sono diversi da quelli usati attualmente")) +
                QLatin1Char(' ') + m_options.symbols.in + QLatin1Char(' ') + m_options.symbols.out +
                QLatin1Char(' ') +
                TrMsg(QStringLiteral(
                    "modificare i simboli nelle Preferenze per leggere/modificare questo libro"))};
        }
    }

    /** Lines up to the one that is exactly `terminator`, joined with `separator`. */
    QString block(QLatin1StringView terminator, QLatin1StringView separator)
    {
        QString text;
        if (!m_lines.readBlock(terminator, separator, text))
            throw LoadError{TrMsg(QStringLiteral("Fine inattesa del file"))};
        return text;
    }

    void readRecord()
    {
        auto p = std::make_unique<TParagrafo>();
        const QString key = line();
        if (!ConvertiNumero(key, &p->numero))
            throw LoadError{QStringLiteral("'%1' is not a valid integer value").arg(shown(key))};
        m_book.raiseMax(p->numero);

        p->titolo = line();
        if (!p->titolo.isEmpty()) {
            const QString withoutCase = folded(p->titolo);
            if (!m_titleSet.contains(withoutCase)) {
                m_titleSet.insert(withoutCase);
                m_titles.emplace_back(withoutCase, p->titolo);
            }
        }
        p->link = line();

        const QString flagsOrBegin = line();
        const qsizetype flags = flagsOrBegin.indexOf(QLatin1String("FLAGS"));
        if (flags >= 0) {
            AnalizzaFlags(flagsOrBegin.mid(flags + 6), p->fisso, p->morte, p->finale);
            if (m_layout == 3)
                p->note = line();
            line(); // BEGIN
        }
        p->testo = block(QLatin1StringView("END"), QLatin1StringView("\r\n"));

        if (m_layout >= 2) {
            line(); // BEGIN_STREAM
            if (!m_options.rtf) {
                if (!m_lines.skipBlock(QLatin1StringView("END_STREAM")))
                    throw LoadError{TrMsg(QStringLiteral("Fine inattesa del file"))};
            } else {
                p->stream = block(QLatin1StringView("END_STREAM"), QLatin1StringView());
            }
        }
        if (m_options.rtf && p->stream.isEmpty()) {
            // Held as a reload would give it: the file joins RTF lines with nothing.
            p->stream = rtf::plainTextToRtf(p->testo, m_options.textFormat);
            p->stream.remove(QLatin1Char('\r'));
            p->stream.remove(QLatin1Char('\n'));
        }

        QString parsed;
        const LinkError unreadable = Parser(p->testo, m_options.symbols.in, m_options.symbols.out,
                                            parsed, p->link_a, &p->link_n);
        if (unreadable.kind != LinkError::Kind::None) {
            const QString error = MessaggioErroreLink(p->numero, unreadable);
            Log(QStringLiteral("CaricaLibro"), error, 1);
            const QString question =
                error + QStringLiteral(". ") + TrMsg(QStringLiteral("Aprire comunque il libro?"));
            if (!m_options.askContinue || !m_options.askContinue(question))
                throw LoadError{error};
        }
        m_book.listaParagrafi.append(key, std::move(p));
        ++m_records;
    }

    Book &m_book;
    LineReader &m_lines;
    const LoadOptions &m_options;
    LoadResult &m_result;
    int m_layout = 0;
    int m_records = 0;
    bool m_utf8 = false;
    std::vector<std::pair<QString, QString>> m_titles; // folded, as written
    QSet<QString> m_titleSet;
};

LoadResult readBook(Book &book, LineReader &lines, const QString &nomefile,
                    const LoadOptions &options)
{
    LoadResult result;
    book.iMaxParagrafo = 0;
    BookReader reader(book, lines, options, result);
    try {
        reader.read();
    } catch (const LoadError &e) {
        const QString why = reader.looksLikeABook()
                                ? e.text
                                : TrMsg(QStringLiteral("Il file non è un libro di Ramifex"));
        book.reset();
        result.status = LoadResult::Status::LoadFailed;
        result.message = TrMsg(QStringLiteral("Errore nel caricare il libro")) + QLatin1Char(' ') +
                         nomefile + QStringLiteral(" [ ") + why + QStringLiteral(" ]");
        Log(QStringLiteral("CaricaLibro"), result.message, 1);
        return result;
    }
    result.titles = reader.titles();
    book.m_filename = nomefile;
    book.modificato = false;
    book.listaParagrafi.sortByNumero();
    result.status = LoadResult::Status::Loaded;
    return result;
}

/** Collects the file's bytes and hands them to the device in large pieces. */
class BookWriter
{
public:
    BookWriter(QIODevice &device, bool utf8) : m_device(device), m_utf8(utf8)
    {
        m_buffer.reserve(kChunk + 4096);
    }

    void line(QStringView text)
    {
        if (m_utf8)
            m_buffer.append(text.toUtf8());
        else
            win1252::append(m_buffer, text);
        m_buffer.append("\r\n", 2);
        if (m_buffer.size() >= kChunk)
            flush();
    }

    /** A field that must stay on one line: a line break inside it would split the record. */
    void oneLine(const QString &text)
    {
        if (!text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r'))) {
            line(text);
            return;
        }
        QString flat = text;
        flat.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
        flat.replace(QLatin1Char('\r'), QLatin1Char(' '));
        flat.replace(QLatin1Char('\n'), QLatin1Char(' '));
        line(flat);
    }

    /**
     * A multi-line block whose lines must never equal its terminator: such a line is written
     * so that it reads back as text instead of ending the block early.
     */
    void block(QStringView text, const QString &terminator, bool joinedWithNothing)
    {
        qsizetype start = 0;
        const qsizetype n = text.size();
        while (true) {
            qsizetype lf = text.indexOf(QLatin1Char('\n'), start);
            const bool last = lf < 0;
            if (last)
                lf = n;
            QStringView l = text.mid(start, lf - start);
            if (l.endsWith(QLatin1Char('\r')))
                l.chop(1);
            if (last && joinedWithNothing && l.isEmpty() && start > 0)
                break; // a trailing line break of RTF adds nothing
            if (l == terminator) {
                if (joinedWithNothing) {
                    // RTF lines are joined without separators, so the split changes nothing.
                    line(l.left(l.size() - 1));
                    line(l.right(1));
                } else {
                    line(l.toString() + QLatin1Char(' '));
                }
            } else {
                line(l);
            }
            if (last)
                break;
            start = lf + 1;
        }
    }

    bool flush()
    {
        if (!m_buffer.isEmpty()) {
            if (m_device.write(m_buffer) != m_buffer.size())
                m_failed = true;
            m_buffer.clear();
        }
        return !m_failed;
    }

private:
    static constexpr qsizetype kChunk = 1 << 20;
    QIODevice &m_device;
    QByteArray m_buffer;
    bool m_failed = false;
    bool m_utf8 = false;
};

bool fits(QStringView text)
{
    for (qsizetype i = win1252::asciiPrefix(text); i < text.size();
         i += win1252::asciiPrefix(text.sliced(i))) {
        if (!win1252::canEncode(text.at(i).unicode()))
            return false;
        ++i;
    }
    return true;
}

} // namespace

void AnalizzaFlags(const QString &flagstring, bool &flag_fisso, bool &flag_morte, bool &flag_finale)
{
    bool *flags[] = {&flag_fisso, &flag_morte, &flag_finale};
    for (int i = 0; i < 3 && i < flagstring.size(); ++i)
        *flags[i] = flagstring.at(i) == QLatin1Char('1');
}

LoadResult CaricaLibroDaDati(Book &book, const QByteArray &data, const QString &nomefile,
                             const LoadOptions &options)
{
    LineReader lines(data);
    return readBook(book, lines, nomefile, options);
}

LoadResult CaricaLibro(Book &book, const QString &nomefile, const LoadOptions &options)
{
    Log(QStringLiteral("Carica libro"), nomefile, 3);
    QFile file(nomefile);
    if (!file.open(QIODevice::ReadOnly)) {
        LoadResult result;
        result.status = LoadResult::Status::OpenFailed;
        result.message =
            TrMsg(QStringLiteral("Errore nell'aprire il file")) + QLatin1Char(' ') + nomefile;
        Log(QStringLiteral("CaricaLibro"), result.message, 1);
        return result;
    }
    const qint64 size = file.size();
    if (size > 0) {
        if (const uchar *mapped = file.map(0, size)) {
            LineReader lines(reinterpret_cast<const char *>(mapped), size);
            lines.setReleaseRead(true);
            return readBook(book, lines, nomefile, options);
        }
    }
    LineReader lines(file.readAll());
    return readBook(book, lines, nomefile, options);
}

bool BookNeedsUtf8(const Book &book, const SaveOptions &options)
{
    if (!fits(book.libro_titolo) || !fits(book.libro_versione) || !fits(book.libro_autore) ||
        !fits(options.version) || !win1252::canEncode(options.symbols.in.unicode()) ||
        !win1252::canEncode(options.symbols.out.unicode()))
        return true;
    const ListaParagrafi &lista = book.listaParagrafi;
    for (int i = 0; i < lista.count(); ++i) {
        const TParagrafo &p = *lista.at(i);
        if (!fits(p.titolo) || !fits(p.link) || !fits(p.note) || !fits(p.testo) || !fits(p.stream))
            return true;
    }
    return false;
}

bool ScriviLibro(const Book &book, QIODevice &device, const SaveOptions &options, bool *wroteUtf8)
{
    const bool utf8 = BookNeedsUtf8(book, options);
    if (wroteUtf8)
        *wroteUtf8 = utf8;
    BookWriter out(device, utf8);
    if (utf8)
        out.line(kHeader4);
    out.line(kHeader3);
    out.line(QStringLiteral("RFX:") + options.version);
    out.oneLine(book.libro_titolo);
    out.oneLine(book.libro_versione);
    out.oneLine(book.libro_autore);
    out.line(QStringLiteral("S:") + options.symbols.in + QLatin1Char(':') + options.symbols.out +
             QLatin1Char(':'));
    out.line(QStringLiteral("END_HEADER"));

    const ListaParagrafi &lista = book.listaParagrafi;
    for (int i = 0; i < lista.count(); ++i) {
        const TParagrafo &p = *lista.at(i);
        out.line(QString::number(p.numero));
        out.oneLine(p.titolo);
        out.oneLine(p.link);
        const char flags[] = {'F',
                              'L',
                              'A',
                              'G',
                              'S',
                              ':',
                              p.fisso ? '1' : '0',
                              p.morte ? '1' : '0',
                              p.finale ? '1' : '0'};
        out.line(QString::fromLatin1(flags, sizeof flags));
        out.oneLine(p.note);
        out.line(QStringLiteral("BEGIN"));
        out.block(p.testo, kEnd, false);
        out.line(kEnd);
        out.line(QStringLiteral("BEGIN_STREAM"));
        if (p.stream.isEmpty())
            out.block(rtf::plainTextToRtf(p.testo, options.textFormat), kEndStream, true);
        else
            out.block(p.stream, kEndStream, true);
        out.line(kEndStream);
    }
    return out.flush();
}

SaveResult SalvaLibro(Book &book, const QString &filen, const SaveOptions &options)
{
    Log(QStringLiteral("SalvaLibro"), filen, 3);
    SaveResult result;
    QSaveFile file(filen);
    if (!file.open(QIODevice::WriteOnly)) {
        result.error = file.errorString();
        return result;
    }
    if (!ScriviLibro(book, file, options, &result.utf8)) {
        result.error = file.errorString();
        file.cancelWriting();
        return result;
    }
    if (options.backup) {
        // Rotating only makes sense when the new file can take the old one's place.
        const QFileInfo target(filen);
        if (target.exists() && (!target.isFile() || !target.isWritable())) {
            result.error = qt_error_string(target.isDir() ? EISDIR : EACCES);
            file.cancelWriting();
            return result;
        }
        Backup(filen);
    }
    if (!file.commit()) {
        result.error = file.errorString();
        return result;
    }
    book.m_filename = filen;
    book.modificato = false;
    result.ok = true;
    return result;
}
