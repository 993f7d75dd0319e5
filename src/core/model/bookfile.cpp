#include "core/model/bookfile.h"

#include "core/i18n/trmsg.h"
#include "core/model/backup.h"
#include "core/model/book.h"
#include "core/model/filewrite.h"
#include "core/model/links.h"
#include "core/rtf/rtfwriter.h"
#include "core/settings/log.h"
#include "core/text/linereader.h"
#include "core/text/win1252.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#ifdef Q_OS_LINUX
#include <fcntl.h>
#endif

#include <cerrno>
#include <cstring>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace {

const QString kHeader4 = QStringLiteral("HEADER4");
const QString kHeader3 = QStringLiteral("HEADER3");
const QString kHeader2 = QStringLiteral("HEADER2");
const QString kHeader1 = QStringLiteral("HEADER");
const QString kEnd = QStringLiteral("END");
const QString kEndStream = QStringLiteral("END_STREAM");
constexpr QLatin1StringView kEndBytes("END");
constexpr QLatin1StringView kEndStreamBytes("END_STREAM");

/** The line is `terminator` followed by nothing but blanks. */
bool isEndLine(const char *line, qsizetype len, QLatin1StringView terminator)
{
    if (len < terminator.size() ||
        std::memcmp(line, terminator.data(), size_t(terminator.size())) != 0)
        return false;
    for (qsizetype i = terminator.size(); i < len; ++i) {
        if (line[i] != ' ')
            return false;
    }
    return true;
}

/** Undoes the writer's escape: a text line "END" and blanks loses the one blank it was given. */
void unescapeEndLines(QString &text)
{
    // Nearly every text lacks one: its capital Es are found by a vector search and looked at.
    bool escaped = false;
    const QStringView view(text);
    for (qsizetype at = view.indexOf(QLatin1Char('E')); at >= 0 && at + 4 <= view.size();
         at = view.indexOf(QLatin1Char('E'), at + 1)) {
        if (view.sliced(at, 4) == QLatin1String("END ")) {
            escaped = true;
            break;
        }
    }
    if (!escaped)
        return;
    qsizetype start = 0;
    while (start <= text.size()) {
        qsizetype end = text.indexOf(QLatin1String("\r\n"), start);
        if (end < 0)
            end = text.size();
        const QStringView line = QStringView(text).mid(start, end - start);
        if (line.size() > 3 && line.startsWith(QLatin1String("END")) &&
            line.mid(3).count(QLatin1Char(' ')) == line.size() - 3) {
            text.remove(end - 1, 1);
            --end;
        }
        start = end + 2;
    }
}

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

        // The records are found first, their texts decoded and their links read afterwards,
        // on every core; what went wrong is then told in the order of the file.
        std::optional<LoadError> broken;
        try {
            while (!m_lines.atEnd())
                readRecord();
        } catch (const LoadError &e) {
            broken = e;
        }
        decodeAll();
        askAboutLinks();
        for (Record &r : m_pending)
            m_book.listaParagrafi.append(r.key, std::move(r.p));
        if (broken)
            throw *broken;
    }

    /** False for a file with no book header whose first record already failed: no book. */
    bool looksLikeABook() const { return m_layout > 0 || m_records > 0; }

    QStringList titles()
    {
        // Sorting by the folded text once is far cheaper than comparing without case each time;
        // of titles equal but for case the first in the file stays.
        std::stable_sort(m_titles.begin(), m_titles.end(),
                         [](const auto &a, const auto &b) { return a.first < b.first; });
        const auto last =
            std::unique(m_titles.begin(), m_titles.end(),
                        [](const auto &a, const auto &b) { return a.first == b.first; });
        QStringList list;
        list.reserve(qsizetype(last - m_titles.begin()));
        for (auto it = m_titles.begin(); it != last; ++it)
            list.append(std::move(it->second));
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

    /** A line whose text does not matter, not even decoded. */
    void skipLine()
    {
        if (!m_lines.skipLine())
            throw LoadError{TrMsg(QStringLiteral("Fine inattesa del file"))};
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

    /** A record found but not yet decoded: where its texts lie, and then what its links hold. */
    struct Record
    {
        std::unique_ptr<TParagrafo> p;
        QString key;
        LineReader::Span text;
        LineReader::Span stream;
        bool hasStream = false;
        LinkError links;

        /** The bytes decode() turns into text. */
        qsizetype work() const { return text.bytes + (hasStream ? stream.bytes : 0); }
        /** Where the record's bytes end. */
        qsizetype end() const { return std::max(text.to, stream.to); }
    };

    LineReader::Span span(QLatin1StringView terminator)
    {
        LineReader::Span found;
        if (!m_lines.scanBlock(terminator, found))
            throw LoadError{TrMsg(QStringLiteral("Fine inattesa del file"))};
        return found;
    }

    void readRecord()
    {
        Record r;
        r.p = std::make_unique<TParagrafo>();
        TParagrafo *p = r.p.get();
        r.key = line();
        if (!ConvertiNumero(r.key, &p->numero))
            throw LoadError{QStringLiteral("'%1' is not a valid integer value").arg(shown(r.key))};
        m_book.raiseMax(p->numero);

        p->titolo = line();
        if (!p->titolo.isEmpty())
            m_titles.emplace_back(folded(p->titolo), p->titolo);
        p->link = line();

        const QString flagsOrBegin = line();
        const qsizetype flags = flagsOrBegin.indexOf(QLatin1String("FLAGS"));
        if (flags >= 0) {
            AnalizzaFlags(flagsOrBegin.mid(flags + 6), p->fisso, p->morte, p->finale);
            if (m_layout == 3)
                p->note = line();
            skipLine(); // BEGIN
        }
        r.text = span(QLatin1StringView("END"));

        if (m_layout >= 2) {
            skipLine(); // BEGIN_STREAM
            r.stream = span(QLatin1StringView("END_STREAM"));
            r.hasStream = m_options.rtf; // else only stepped over
        }
        m_pending.push_back(std::move(r));
        ++m_records;
    }

    /** A record's texts and links; touches nothing but the record. */
    void decode(Record &r) const
    {
        TParagrafo &p = *r.p;
        p.testo = m_lines.decodeBlock(r.text, QLatin1StringView("\r\n"));
        unescapeEndLines(p.testo);
        if (r.hasStream)
            p.stream = m_lines.decodeBlock(r.stream, QLatin1StringView());
        if (m_options.rtf && p.stream.isEmpty()) {
            // Held as a reload would give it: the file joins RTF lines with nothing.
            p.stream = rtf::plainTextToRtf(p.testo, m_options.textFormat);
            p.stream.remove(QLatin1Char('\r'));
            p.stream.remove(QLatin1Char('\n'));
        }
        QString parsed;
        r.links = Parser(p.testo, m_options.symbols.in, m_options.symbols.out, parsed, p.link_a,
                         &p.link_n);
    }

    /** Decodes the records in order, letting the pages behind go as it goes. */
    void decodeRange(size_t from, size_t to)
    {
        constexpr qsizetype kStep = qsizetype(4) << 20;
        qsizetype released = from < to ? m_pending[from].text.from : 0;
        for (size_t i = from; i < to; ++i) {
            decode(m_pending[i]);
            const qsizetype behind = m_pending[i].end();
            if (behind - released >= kStep) {
                m_lines.release(released, behind);
                released = behind;
            }
        }
    }

    void decodeAll()
    {
        // A large book is shared among the cores by the size of its texts.
        constexpr qsizetype kWorthAThread = qsizetype(4) << 20;
        qsizetype total = 0;
        for (const Record &r : m_pending)
            total += r.work();
        const int threads = int(std::clamp<qsizetype>(
            total / kWorthAThread, 1, std::clamp(int(std::thread::hardware_concurrency()), 1, 8)));
        if (threads == 1) {
            decodeRange(0, m_pending.size());
            return;
        }
        std::vector<size_t> cuts{0};
        qsizetype sum = 0;
        for (size_t i = 0; i < m_pending.size(); ++i) {
            if (sum * threads >= total * qsizetype(cuts.size()) && int(cuts.size()) < threads)
                cuts.push_back(i);
            sum += m_pending[i].work();
        }
        cuts.push_back(m_pending.size());
        std::vector<std::thread> workers;
        for (size_t t = 1; t + 1 < cuts.size(); ++t)
            workers.emplace_back([this, &cuts, t] { decodeRange(cuts[t], cuts[t + 1]); });
        decodeRange(cuts[0], cuts[1]);
        for (std::thread &w : workers)
            w.join();
    }

    /**
     * One question for every paragraph whose links lose a piece (a lone symbol loses nothing and
     * is not asked about); each is logged with its own reason. No is a load error.
     */
    void askAboutLinks()
    {
        QList<qint32> faulty;
        const LinkError *first = nullptr;
        for (const Record &r : m_pending) {
            if (r.links.kind == LinkError::Kind::None)
                continue;
            Log(QStringLiteral("CaricaLibro"), MessaggioErroreLink(r.p->numero, r.links), 1);
            faulty.append(r.p->numero);
            if (!first)
                first = &r.links;
        }
        if (faulty.isEmpty())
            return;
        const QString error = MessaggioErroriLink(faulty, *first);
        const QString question =
            error + QStringLiteral(". ") + TrMsg(QStringLiteral("Aprire comunque il libro?"));
        if (!m_options.askContinue || !m_options.askContinue(question))
            throw LoadError{error};
    }

    Book &m_book;
    LineReader &m_lines;
    const LoadOptions &m_options;
    LoadResult &m_result;
    int m_layout = 0;
    int m_records = 0;
    bool m_utf8 = false;
    std::vector<std::pair<QString, QString>> m_titles; // folded, as written
    std::vector<Record> m_pending;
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

    /** Already encoded bytes, as one line. */
    void bytes(const char *data, qsizetype size)
    {
        m_buffer.append(data, size);
        m_buffer.append("\r\n", 2);
        if (m_buffer.size() >= kChunk)
            flush();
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
     * so that it reads back as text instead of ending the block early. Each line ends in CR LF.
     */
    void block(QStringView text, QLatin1StringView terminator, bool joinedWithNothing)
    {
        // Encoded whole, then cut at its line feeds: a byte scan is cheaper than a character
        // scan, and no encoding turns anything but a line feed into that byte.
        m_scratch.truncate(0);
        if (m_utf8)
            m_scratch.append(text.toUtf8());
        else
            win1252::append(m_scratch, text);
        const char *const data = m_scratch.constData();
        const qsizetype n = m_scratch.size();
        qsizetype start = 0;
        while (true) {
            const auto *found =
                static_cast<const char *>(std::memchr(data + start, '\n', size_t(n - start)));
            const bool last = found == nullptr;
            const qsizetype lf = last ? n : found - data;
            qsizetype len = lf - start;
            if (len > 0 && data[start + len - 1] == '\r')
                --len;
            if (last && joinedWithNothing && len == 0 && start > 0)
                break; // a trailing line break of RTF adds nothing
            if (joinedWithNothing && len == terminator.size() &&
                std::memcmp(data + start, terminator.data(), size_t(len)) == 0) {
                // RTF lines are joined without separators, so the split changes nothing.
                bytes(data + start, len - 1);
                bytes(data + start + len - 1, 1);
            } else if (!joinedWithNothing && isEndLine(data + start, len, terminator)) {
                // A text line that reads as the terminator, blanks after it or not, takes one
                // blank more; the reader takes that one away again.
                m_buffer.append(data + start, len);
                bytes(" ", 1);
            } else {
                bytes(data + start, len);
            }
            if (last)
                break;
            start = lf + 1;
        }
    }

    /**
     * Hands a full buffer to the writing thread and goes on encoding into the other one; at the
     * end, or for a book smaller than a buffer, writes here.
     */
    void flush(bool last = false)
    {
        if (m_buffer.isEmpty())
            return;
        if (last && !m_thread.joinable()) {
            write(m_buffer);
            return;
        }
        std::unique_lock<std::mutex> lock(m_mutex);
        if (!m_thread.joinable())
            m_thread = std::thread([this] { writeLoop(); });
        m_ready.wait(lock, [this] { return m_outgoing.isEmpty(); });
        m_outgoing.swap(m_buffer);
        m_ready.notify_all();
    }

    /** Everything written; false when the device refused some of it. */
    bool finish()
    {
        flush(true);
        stop();
        return !m_failed;
    }

    ~BookWriter() { stop(); }

private:
    void stop()
    {
        if (!m_thread.joinable())
            return;
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_closing = true;
        }
        m_ready.notify_all();
        m_thread.join();
    }

    void writeLoop()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        while (true) {
            m_ready.wait(lock, [this] { return !m_outgoing.isEmpty() || m_closing; });
            if (m_outgoing.isEmpty())
                return;
            lock.unlock();
            write(m_outgoing); // the encoding thread leaves a buffer alone while it is full
            lock.lock();
            m_ready.notify_all();
        }
    }

    void write(QByteArray &chunk)
    {
        if (!m_failed && m_device.write(chunk) != chunk.size())
            m_failed = true;
        m_written += chunk.size();
        chunk.truncate(0); // the memory stays for the next chunk
        startWriteback();
    }

    /**
     * Sets the disk writing what is written so far without waiting for it: the sync that ends
     * the save then finds most of the file already there.
     */
    void startWriteback()
    {
#ifdef Q_OS_LINUX
        auto *file = qobject_cast<QFileDevice *>(&m_device);
        if (!file || m_failed || m_written - m_started < kWriteback || !file->flush())
            return;
        const int fd = file->handle();
        if (fd >= 0)
            ::sync_file_range(fd, m_started, m_written - m_started, SYNC_FILE_RANGE_WRITE);
        m_started = m_written;
#endif
    }

    static constexpr qsizetype kChunk = 1 << 20;
    static constexpr qsizetype kWriteback = qsizetype(4) << 20;
    QIODevice &m_device;
    qint64 m_written = 0;
    qint64 m_started = 0;
    QByteArray m_buffer;
    QByteArray m_scratch; // a block's text, encoded
    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_ready;
    QByteArray m_outgoing; // being written; empty when the writer waits
    bool m_closing = false;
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
    std::atomic<bool> found{false};
    const auto scan = [&](int from, int to) {
        for (int i = from; i < to && !found.load(std::memory_order_relaxed); ++i) {
            const TParagrafo &p = *lista.at(i);
            if (!fits(p.titolo) || !fits(p.link) || !fits(p.note) || !fits(p.testo) ||
                !fits(p.stream))
                found = true;
        }
    };
    // A large book is looked through by two cores, each stopping once either finds a character.
    constexpr int kWorthAThread = 2000;
    if (lista.count() < kWorthAThread || std::thread::hardware_concurrency() < 2) {
        scan(0, lista.count());
    } else {
        std::thread other(scan, lista.count() / 2, lista.count());
        scan(0, lista.count() / 2);
        other.join();
    }
    return found;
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
        out.block(p.testo, kEndBytes, false);
        out.line(kEnd);
        out.line(QStringLiteral("BEGIN_STREAM"));
        if (p.stream.isEmpty())
            out.block(rtf::plainTextToRtf(p.testo, options.textFormat), kEndStreamBytes, true);
        else
            out.block(p.stream, kEndStreamBytes, true);
        out.line(kEndStream);
    }
    return out.finish();
}

SaveResult SalvaLibro(const Book &book, const QString &filen, const SaveOptions &options)
{
    Log(QStringLiteral("SalvaLibro"), filen, 3);
    SaveResult result;
    if (IsStreamTarget(filen)) {
        // Standard output, a pipe or a device: no temporary beside it and no backup.
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        if (!ScriviLibro(book, buffer, options, &result.utf8)) {
            result.error = buffer.errorString();
            return result;
        }
        result.error = WriteWhole(filen, buffer.data());
        result.ok = result.error.isEmpty();
        return result;
    }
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
        // Rotating only makes sense when the new file can take the old one's place. A device
        // or a pipe is no book: there is nothing to back up.
        const QFileInfo target(filen);
        if (target.isDir() || (target.isFile() && !target.isWritable())) {
            result.error = qt_error_string(target.isDir() ? EISDIR : EACCES);
            file.cancelWriting();
            return result;
        }
        const BackupResult backup = Backup(filen);
        if (!backup.ok) {
            result.error = backup.error;
            result.backupFailed = true;
            file.cancelWriting();
            return result;
        }
    }
    errno = 0;
    if (!file.commit()) {
        // Qt may say "Unknown error" for a flush that failed: the system knows better.
        const int error = errno;
        result.error = error ? qt_error_string(error) : file.errorString();
        return result;
    }
    result.ok = true;
    return result;
}
