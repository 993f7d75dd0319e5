// ramifex-cli: reads and writes book files without a display, for authors' scripts.

#include "i18n/translator.h"
#include "i18n/trmsg.h"
#include "jsonwriter.h"
#include "model/book.h"
#include "model/bookfile.h"
#include "model/buildinfo.h"
#include "rtf/rtfreader.h"
#include "settings/apppaths.h"
#include "settings/config.h"
#include "settings/log.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

namespace {

void print(FILE *to, const QString &text)
{
    const QByteArray bytes = text.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), to);
}

int usage()
{
    print(stderr, QStringLiteral("Usage:\n"
                                 "  ramifex-cli --version\n"
                                 "  ramifex-cli dump BOOK [--symbols XY] [--keep-going]\n"
                                 "  ramifex-cli save BOOK -o OUT [--symbols XY] [--keep-going]\n"
                                 "\n"
                                 "  dump          print the book as JSON (UTF-8)\n"
                                 "  save          write the book in the current layout\n"
                                 "  --symbols XY  the link symbols in use (default <>)\n"
                                 "  --keep-going  go on after a paragraph whose links cannot be "
                                 "read\n"));
    return 2;
}

struct Arguments
{
    QString command;
    QString book;
    QString output;
    LinkSymbols symbols;
    bool keepGoing = false;
};

bool parse(const QStringList &args, Arguments &out)
{
    if (args.isEmpty())
        return false;
    out.command = args.first();
    if (out.command != QLatin1String("dump") && out.command != QLatin1String("save"))
        return false;
    for (int i = 1; i < args.size(); ++i) {
        const QString &a = args.at(i);
        if (a == QLatin1String("--keep-going")) {
            out.keepGoing = true;
        } else if (a == QLatin1String("--symbols") && i + 1 < args.size() &&
                   args.at(i + 1).size() == 2) {
            out.symbols.in = args.at(i + 1).at(0);
            out.symbols.out = args.at(i + 1).at(1);
            ++i;
        } else if (a == QLatin1String("-o") && i + 1 < args.size() &&
                   out.command == QLatin1String("save")) {
            out.output = args.at(++i);
        } else if (!a.startsWith(QLatin1Char('-')) && out.book.isEmpty()) {
            out.book = a;
        } else {
            return false;
        }
    }
    if (out.book.isEmpty())
        return false;
    return out.command != QLatin1String("save") || !out.output.isEmpty();
}

void dump(const Book &book, const LoadResult &loaded)
{
    JsonWriter json;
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
    for (int i = 0; i < lista.count(); ++i) {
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
    json.endArray();
    json.endObject();
    QByteArray out = json.data();
    out.append('\n');
    std::fwrite(out.constData(), 1, size_t(out.size()), stdout);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments();
    args.removeFirst();

    if (args.size() == 1 && args.first() == QLatin1String("--version")) {
        print(stdout,
              QStringLiteral("Ramifex ") + GetBuild(TBuildInfo::biFull) + QLatin1Char('\n'));
        return 0;
    }
    Arguments a;
    if (!parse(args, a))
        return usage();

    // Messages speak the language of the editor's settings.
    const Settings settings = LoadConfig(AppPaths::configFile());
    DiagnosticLog::setLevel(settings.config.debug_level);
    Translator &translator = Translator::instance();
    translator.setLangDir(AppPaths::resourceDir() + QStringLiteral("/languages"));
    translator.setLanguage(settings.config.language);
    const QString languageError = translator.LoadLanguage(QString(), PropertySetter());
    if (!languageError.isEmpty())
        print(stderr, TrMsg(QStringLiteral(
                          "Errore nel caricare i file delle lingue. Reinstallare il programma")) +
                          QStringLiteral(" [ ") + languageError + QStringLiteral(" ]\n"));

    Book book;
    LoadOptions options;
    options.symbols = a.symbols;
    const bool keepGoing = a.keepGoing;
    options.askContinue = [keepGoing](const QString &question) {
        print(stderr, question + (keepGoing ? QStringLiteral(" yes\n") : QStringLiteral(" no\n")));
        return keepGoing;
    };
    const LoadResult loaded = CaricaLibro(book, a.book, options);
    if (!loaded.ok()) {
        print(stderr, loaded.message + QLatin1Char('\n'));
        return 1;
    }

    if (a.command == QLatin1String("dump")) {
        dump(book, loaded);
        return 0;
    }
    SaveOptions save;
    save.symbols = a.symbols;
    save.version = GetBuild(TBuildInfo::biFull);
    const SaveResult saved = SalvaLibro(book, a.output, save);
    if (!saved.ok) {
        print(stderr, a.output + QStringLiteral(": ") + saved.error + QLatin1Char('\n'));
        return 1;
    }
    return 0;
}
