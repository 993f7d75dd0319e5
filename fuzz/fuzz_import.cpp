// Plain-text import: any text and phrase list must convert or fail cleanly, and a converted book
// must read back with every paragraph the conversion wrote.
#include "core/i18n/catalogue.h"
#include "core/i18n/translator.h"
#include "core/import/textimport.h"
#include "core/model/book.h"
#include "core/model/bookfile.h"
#include "core/settings/log.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    DiagnosticLog::setLevel(0); // no log file
    // Every message translated (to itself): no message is noted as missing, no file is written.
    Translator &tr = Translator::instance();
    QString error;
    for (int slot = 1; slot <= MsgCount(); ++slot)
        tr.AddMessage(QStringLiteral("msg[%1]=").arg(slot, 3, 10, QLatin1Char('0')) +
                          ItaMsgs().at(slot - 1),
                      error);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    static const char16_t pairs[][2] = {
        {u'<', u'>'}, {u'(', u')'}, {u'[', u']'}, {u'{', u'}'}, {u'\u00A7', u'\u00A7'}};
    ImportOptions options;
    options.window = (data[0] & 0x80) ? -1 : int(data[0] % 12);
    options.joinLines = (data[1] & 1) != 0;
    const auto &pair = pairs[(data[1] >> 1) % 5];
    options.linkIn = QChar(pair[0]);
    options.linkOut = QChar(pair[1]);

    // The phrase list comes first, up to a zero byte; the text follows.
    const QByteArray rest(reinterpret_cast<const char *>(data + 2), qsizetype(size - 2));
    const qsizetype zero = rest.indexOf('\0');
    const QByteArray text = zero < 0 ? rest : rest.mid(zero + 1);
    options.phrases = TextImporter::readPhraseList(zero < 0 ? QByteArray() : rest.left(zero));

    TextImporter importer(options);
    const ImportResult result = importer.run(text);
    if (!result.ok) {
        if (!result.book.isEmpty() || result.error.isEmpty())
            __builtin_trap();
        return 0;
    }
    if (result.counts.size() != options.phrases.size())
        __builtin_trap();

    LoadOptions load;
    load.symbols = LinkSymbols{options.linkIn, options.linkOut};
    load.askContinue = [](const QString &) { return true; };
    Book book;
    const LoadResult loaded = CaricaLibroDaDati(book, result.book, QStringLiteral("fuzz"), load);
    if (!loaded.ok() || book.listaParagrafi.count() != result.paragraphs)
        __builtin_trap();
    TextImporter::logFile(result.log);
    return 0;
}
