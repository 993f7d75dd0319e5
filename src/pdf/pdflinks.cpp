#include "pdflinks.h"

#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <QSet>

#include <algorithm>
#include <exception>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace pdflinks {

namespace {

std::string utf8(const QString &text)
{
    return text.toStdString();
}

QPDFObjectHandle real(double value)
{
    return QPDFObjectHandle::newReal(value, 2);
}

} // namespace

QByteArray join(const QList<QByteArray> &parts, const QList<PdfDestination> &destinations,
                const QList<PdfLink> &links, const QString &author, QString *error)
{
    if (parts.isEmpty()) {
        if (error)
            *error = QStringLiteral("no pages");
        return {};
    }
    try {
        QPDF doc;
        doc.setSuppressWarnings(true);
        doc.processMemoryFile("book.pdf", parts.first().constData(), size_t(parts.first().size()));
        // The later parts' pages are appended; their objects are copied when the result is
        // written, so their documents live until then.
        std::vector<std::unique_ptr<QPDF>> later;
        QPDFPageDocumentHelper joined(doc);
        for (qsizetype i = 1; i < parts.size(); ++i) {
            later.push_back(std::make_unique<QPDF>());
            QPDF &part = *later.back();
            part.setSuppressWarnings(true);
            const std::string name = "part" + std::to_string(i) + ".pdf";
            part.processMemoryFile(name.c_str(), parts.at(i).constData(),
                                   size_t(parts.at(i).size()));
            for (QPDFPageObjectHelper &page : QPDFPageDocumentHelper(part).getAllPages())
                joined.addPage(page, false);
        }
        std::vector<QPDFPageObjectHelper> pages = joined.getAllPages();
        std::vector<QPDFObjectHandle::Rectangle> boxes;
        boxes.reserve(pages.size());
        for (QPDFPageObjectHelper &page : pages)
            boxes.push_back(page.getMediaBox().getArrayAsRectangle());

        // One flat, sorted name tree: the tree helper would walk the whole document for every
        // entry it adds.
        QSet<QString> known;
        std::vector<std::pair<std::string, QPDFObjectHandle>> entries;
        for (const PdfDestination &d : destinations) {
            if (d.page < 0 || size_t(d.page) >= pages.size() || known.contains(d.name))
                continue;
            known.insert(d.name);
            // PDF counts upwards from the bottom of the page as the writer rounded it.
            const QPDFObjectHandle::Rectangle &box = boxes.at(size_t(d.page));
            QPDFObjectHandle where = QPDFObjectHandle::newArray();
            where.appendItem(pages.at(size_t(d.page)).getObjectHandle());
            where.appendItem(QPDFObjectHandle::newName("/XYZ"));
            where.appendItem(real(box.llx + d.left));
            where.appendItem(real(box.ury - d.top));
            where.appendItem(QPDFObjectHandle::newNull()); // keep the reader's zoom
            entries.emplace_back(utf8(d.name), where);
        }
        std::sort(entries.begin(), entries.end(),
                  [](const auto &a, const auto &b) { return a.first < b.first; });
        QPDFObjectHandle flat = QPDFObjectHandle::newArray();
        for (const auto &[name, where] : entries) {
            flat.appendItem(QPDFObjectHandle::newString(name));
            flat.appendItem(where);
        }
        QPDFObjectHandle tree = QPDFObjectHandle::newDictionary();
        tree.replaceKey("/Names", flat);
        QPDFObjectHandle root = doc.getRoot();
        QPDFObjectHandle names = root.getKey("/Names");
        if (!names.isDictionary()) {
            names = QPDFObjectHandle::newDictionary();
            root.replaceKey("/Names", names);
        }
        names.replaceKey("/Dests", tree);

        std::vector<QPDFObjectHandle> annots(pages.size());
        for (const PdfLink &link : links) {
            if (link.page < 0 || size_t(link.page) >= pages.size() || !known.contains(link.name))
                continue;
            const QPDFObjectHandle::Rectangle &box = boxes.at(size_t(link.page));
            QPDFObjectHandle rect = QPDFObjectHandle::newArray();
            rect.appendItem(real(box.llx + link.box.left()));
            rect.appendItem(real(box.ury - link.box.bottom()));
            rect.appendItem(real(box.llx + link.box.right()));
            rect.appendItem(real(box.ury - link.box.top()));
            QPDFObjectHandle border = QPDFObjectHandle::newArray();
            for (int i = 0; i < 3; ++i)
                border.appendItem(QPDFObjectHandle::newInteger(0));
            QPDFObjectHandle jump = QPDFObjectHandle::newDictionary();
            jump.replaceKey("/S", QPDFObjectHandle::newName("/GoTo"));
            jump.replaceKey("/D", QPDFObjectHandle::newString(utf8(link.name)));
            QPDFObjectHandle annot = QPDFObjectHandle::newDictionary();
            annot.replaceKey("/Type", QPDFObjectHandle::newName("/Annot"));
            annot.replaceKey("/Subtype", QPDFObjectHandle::newName("/Link"));
            annot.replaceKey("/Rect", rect);
            annot.replaceKey("/Border", border);
            annot.replaceKey("/A", jump);
            QPDFObjectHandle &list = annots.at(size_t(link.page));
            if (!list.isInitialized())
                list = QPDFObjectHandle::newArray();
            list.appendItem(doc.makeIndirectObject(annot));
        }
        for (size_t i = 0; i < pages.size(); ++i) {
            if (annots.at(i).isInitialized())
                pages.at(i).getObjectHandle().replaceKey("/Annots", annots.at(i));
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
