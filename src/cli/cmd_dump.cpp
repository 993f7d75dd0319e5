// ramifex-cli dump: the book as JSON, for scripts and tests.

#include "cli/clicommon.h"
#include "cli/commands.h"
#include "cli/jsonwriter.h"
#include "core/i18n/trmsg.h"
#include "core/model/book.h"
#include "core/rtf/rtfreader.h"

#include <QThread>

#include <algorithm>
#include <thread>
#include <vector>

namespace {

// Writes one paragraph as an object whose keys are the model's field names. "stream_text" holds
// the plain text of the paragraph's RTF with CRLF line ends, or null when rtf::read cannot read
// the stream. It only reads `lista` and writes to the `json` it is given, which is how the worker
// threads in dump can share the book.
void dumpParagraph(JsonWriter &json, const ListaParagrafi &lista, int i)
{
    const TParagrafo &p = *lista.at(i);
    json.beginObject();
    json.key(QStringLiteral("key"));
    json.value(lista.keyAt(i));
    json.key(QStringLiteral("numero"));
    json.value(qint64(p.numero));
    json.key(QStringLiteral("titolo"));
    json.value(p.titolo);
    json.key(QStringLiteral("testo"));
    json.value(p.testo);
    json.key(QStringLiteral("link"));
    json.value(p.link);
    json.key(QStringLiteral("slots"));
    json.beginArray();
    for (qint32 slot : p.link_a)
        json.value(qint64(slot));
    json.endArray();
    json.key(QStringLiteral("note"));
    json.value(p.note);
    json.key(QStringLiteral("fisso"));
    json.value(p.fisso);
    json.key(QStringLiteral("morte"));
    json.value(p.morte);
    json.key(QStringLiteral("finale"));
    json.value(p.finale);
    json.key(QStringLiteral("stream"));
    json.value(p.stream);
    json.key(QStringLiteral("stream_text"));
    const rtf::ReadResult rich = rtf::read(p.stream);
    if (rich.ok)
        json.value(rich.document.plainText(QStringLiteral("\r\n")));
    else
        json.null();
    json.endObject();
}

// Writes the header and every paragraph as one JSON object. "symbols" is null for layout 0, and
// otherwise holds the header's symbols.
void dump(const Book &book, const LoadResult &loaded)
{
    JsonWriter json(stdout);
    json.beginObject();
    json.key(QStringLiteral("layout"));
    json.value(qint64(loaded.layout));
    json.key(QStringLiteral("title"));
    json.value(book.libro_titolo);
    json.key(QStringLiteral("version"));
    json.value(book.libro_versione);
    json.key(QStringLiteral("author"));
    json.value(book.libro_autore);
    json.key(QStringLiteral("symbols"));
    if (loaded.layout == 0)
        json.null();
    else
        json.value(loaded.headerSymbols);
    json.key(QStringLiteral("paragraphs"));
    json.beginArray();
    const ListaParagrafi &lista = book.listaParagrafi;
    // The paragraphs are written in pieces on every core, then put out in the book's order.
    constexpr int kPiece = 128;
    const int threads = std::max(1, QThread::idealThreadCount());
    std::vector<QByteArray> pieces(static_cast<size_t>(threads));
    for (int from = 0; from < lista.count(); from += kPiece * threads) {
        // Piece t covers paragraphs from + t·128 up to 128 more, cut at the end of the book. Each
        // thread writes only its own slot in `pieces`.
        const auto render = [&](int t) {
            const int first = from + t * kPiece;
            const int last = std::min(lista.count(), first + kPiece);
            QByteArray &out = pieces[size_t(t)];
            JsonWriter part;
            part.beginPart(2, first > 0);
            for (int i = first; i < last; ++i)
                dumpParagraph(part, lista, i);
            out = part.data();
        };
        // Slots are cleared each round, so a thread that gets no work this round leaves nothing to
        // write. Without this, the previous round's text would be written a second time.
        for (QByteArray &piece : pieces)
            piece.clear();
        std::vector<std::thread> workers;
        for (int t = 1; t < threads && from + t * kPiece < lista.count(); ++t)
            workers.emplace_back(render, t);
        // The calling thread renders piece 0 itself, so a small book starts no threads at all.
        render(0);
        // Every worker must be joined before the pieces are read, or a piece could be read while
        // it is still being written.
        for (std::thread &w : workers)
            w.join();
        // Writing the pieces in slot order keeps the paragraphs in the book's order whatever order
        // the threads finished in.
        for (const QByteArray &piece : pieces) {
            if (!piece.isEmpty())
                json.raw(piece);
        }
    }
    json.endArray();
    json.endObject();
    json.finish();
}

} // namespace

// Parses BOOK, --symbols and --keep-going, reads the book and dumps it. Wrong usage gives 2, a
// book that cannot be read gives 1. The load result is kept for the layout and header symbols in
// the output.
int runDump(const QStringList &args)
{
    const QString usage = QStringLiteral("ramifex-cli dump BOOK [--symbols XY] [--keep-going]");
    QCommandLineParser parser;
    parser.addOption(cli::symbolsOption());
    parser.addOption(cli::keepGoingOption());
    parser.addPositionalArgument(QStringLiteral("BOOK"),
                                 TrMsg(QStringLiteral("il file del libro")));
    LinkSymbols symbols;
    if (!cli::parseArguments(parser, args, usage) || !cli::readSymbols(parser, symbols, usage))
        return cli::Usage;
    if (!cli::expectPositional(parser, {QStringLiteral("BOOK")}, usage))
        return cli::Usage;
    cli::loadLanguage();
    Book book;
    LoadResult loaded;
    if (!cli::loadBook(book, parser.positionalArguments().first(), symbols,
                       parser.isSet(QStringLiteral("keep-going")), &loaded))
        return cli::Failed;
    dump(book, loaded);
    return cli::Ok;
}
