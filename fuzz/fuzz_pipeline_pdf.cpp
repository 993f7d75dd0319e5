// The PDF's road: any book the reader accepts is laid out and written as a PDF, which must read
// back with a named destination for every paragraph number and every link leading to one.
// The first byte chooses the layout (page size, font size, one part or two to join); the book
// follows. Kept apart from fuzz_pipeline: laying the pages out costs several times what all the
// other writers cost together, and it needs QtGui with an application object.
#include "core/model/book.h"
#include "core/model/bookfile.h"
#include "core/settings/log.h"
#include "pdf/pdfexporter.h"
#include "readback.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QSet>
#include <QString>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFNameTreeObjectHelper.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>

#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>

namespace {

/** Every paragraph number has its destination "p<number>", and every link jumps to one. */
void checkDestinations(const QByteArray &document, const ListaParagrafi &lista)
{
    try {
        QPDF pdf;
        pdf.setSuppressWarnings(true);
        pdf.processMemoryFile("fuzz.pdf", document.constData(), size_t(document.size()));
        QPDFObjectHandle dests = pdf.getRoot().getKey("/Names").getKey("/Dests");
        if (!dests.isDictionary()) {
            if (!lista.isEmpty())
                readback::fail("pdf: no named destinations");
            return;
        }
        QPDFNameTreeObjectHelper names(dests, pdf);
        for (int i = 0; i < lista.count(); ++i) {
            const std::string name = "p" + std::to_string(lista.at(i)->numero);
            if (!names.hasName(name))
                readback::fail("pdf: a paragraph has no destination", QString::fromStdString(name));
        }
        for (QPDFPageObjectHelper &page : QPDFPageDocumentHelper(pdf).getAllPages()) {
            for (QPDFAnnotationObjectHelper &annot : page.getAnnotations("/Link")) {
                const std::string to =
                    annot.getObjectHandle().getKey("/A").getKey("/D").getUTF8Value();
                if (!names.hasName(to))
                    readback::fail("pdf: a link leads to no destination",
                                   QString::fromStdString(to));
            }
        }
    } catch (const std::exception &e) {
        readback::fail("pdf: does not read", QString::fromUtf8(e.what()));
    }
}

} // namespace

// Fontconfig, under Qt's font database, keeps some of what it allocates beyond any reference:
// not ours to mend, and not a leak of the writer.
extern "C" const char *__lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}

extern "C" int LLVMFuzzerInitialize(int *, char ***argv)
{
    DiagnosticLog::setLevel(0); // no log file
    // The layout wants an application object and no screen. It gets the program name only: the
    // fuzzer's own options are not Qt's to take.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int qtArgc = 1;
    static char *qtArgv[] = {(*argv)[0], nullptr};
    static QGuiApplication *app = new QGuiApplication(qtArgc, qtArgv);
    (void)app;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    const uint8_t choice = data[0];
    const QByteArray bytes(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    const LinkSymbols symbols;

    // A book with link errors is opened anyway, as an author may; the first bit alternates the
    // answers from the second question on, so that a refusal runs too.
    Book book;
    if (!readback::loadBook(book, bytes, symbols, (choice & 1) != 0))
        return 0;

    const ExportBook input = readback::exportInput(book, symbols);

    static const int fontSizes[] = {6, 8, 9, 10, 11, 12, 14, 24};
    static const QStringList sizes = PdfExporter::pageSizeNames();
    PdfOptions options;
    options.parts = (choice & 2) ? 2 : 1; // two parts: their documents are joined
    options.pageSize = sizes.at(((choice >> 2) & 7) % sizes.size());
    options.fontSize = fontSizes[(choice >> 5) & 7];
    QString error;
    const QByteArray document = PdfExporter::bytes(input, options, &error);
    if (!document.startsWith("%PDF-") || !error.isEmpty())
        readback::fail("pdf: not written", error);
    checkDestinations(document, book.listaParagrafi);
    return 0;
}
