#include "pdflinks.h"

#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFNameTreeObjectHelper.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <QSet>

#include <exception>
#include <string>

namespace pdflinks {

namespace {

std::string utf8(const QString &text)
{
    return text.toStdString();
}

} // namespace

QByteArray resolveInternalLinks(const QByteArray &pdf, const QList<PdfDestination> &destinations,
                                const QString &author, QString *error)
{
    try {
        QPDF doc;
        doc.setSuppressWarnings(true);
        doc.processMemoryFile("book.pdf", pdf.constData(), size_t(pdf.size()));
        std::vector<QPDFPageObjectHelper> pages = QPDFPageDocumentHelper(doc).getAllPages();

        QSet<QString> known;
        QPDFNameTreeObjectHelper tree = QPDFNameTreeObjectHelper::newEmpty(doc);
        for (const PdfDestination &d : destinations) {
            if (d.page < 0 || size_t(d.page) >= pages.size() || known.contains(d.name))
                continue;
            known.insert(d.name);
            QPDFPageObjectHelper &page = pages.at(size_t(d.page));
            // PDF counts upwards from the bottom of the page as the writer rounded it.
            const QPDFObjectHandle::Rectangle box = page.getMediaBox().getArrayAsRectangle();
            QPDFObjectHandle where = QPDFObjectHandle::newArray();
            where.appendItem(page.getObjectHandle());
            where.appendItem(QPDFObjectHandle::newName("/XYZ"));
            where.appendItem(QPDFObjectHandle::newReal(box.llx + d.left, 2));
            where.appendItem(QPDFObjectHandle::newReal(box.ury - d.top, 2));
            where.appendItem(QPDFObjectHandle::newNull()); // keep the reader's zoom
            tree.insert(utf8(d.name), where);
        }
        QPDFObjectHandle root = doc.getRoot();
        QPDFObjectHandle names = root.getKey("/Names");
        if (!names.isDictionary()) {
            names = QPDFObjectHandle::newDictionary();
            root.replaceKey("/Names", names);
        }
        names.replaceKey("/Dests", tree.getObjectHandle());

        for (QPDFPageObjectHelper &page : pages) {
            QPDFObjectHandle annots = page.getObjectHandle().getKey("/Annots");
            if (!annots.isArray())
                continue;
            QPDFObjectHandle kept = QPDFObjectHandle::newArray();
            for (QPDFObjectHandle annot : annots.aitems()) {
                QPDFObjectHandle action =
                    annot.isDictionary() ? annot.getKey("/A") : QPDFObjectHandle::newNull();
                const bool uri = action.isDictionary() && action.getKey("/S").isName() &&
                                 action.getKey("/S").getName() == "/URI" &&
                                 action.getKey("/URI").isString();
                const std::string target = uri ? action.getKey("/URI").getUTF8Value() : "";
                if (!uri || (!target.empty() && target.front() != '#')) {
                    kept.appendItem(annot);
                    continue;
                }
                const QString name = QString::fromStdString(target.substr(target.empty() ? 0 : 1));
                if (!known.contains(name))
                    continue; // an anchor name, or a jump to nowhere
                QPDFObjectHandle jump = QPDFObjectHandle::newDictionary();
                jump.replaceKey("/S", QPDFObjectHandle::newName("/GoTo"));
                jump.replaceKey("/D", QPDFObjectHandle::newString(utf8(name)));
                annot.replaceKey("/A", jump);
                kept.appendItem(annot);
            }
            page.getObjectHandle().replaceKey("/Annots", kept);
        }

        if (!author.trimmed().isEmpty()) {
            QPDFObjectHandle trailer = doc.getTrailer();
            QPDFObjectHandle info = trailer.getKey("/Info");
            if (!info.isDictionary()) {
                info = doc.makeIndirectObject(QPDFObjectHandle::newDictionary());
                trailer.replaceKey("/Info", info);
            }
            info.replaceKey("/Author", QPDFObjectHandle::newUnicodeString(utf8(author)));
        }

        QPDFWriter writer(doc);
        writer.setOutputMemory();
        writer.write();
        const std::shared_ptr<Buffer> out = writer.getBufferSharedPointer();
        return QByteArray(reinterpret_cast<const char *>(out->getBuffer()),
                          qsizetype(out->getSize()));
    } catch (const std::exception &e) {
        if (error)
            *error = QString::fromStdString(e.what());
        return {};
    }
}

} // namespace pdflinks
