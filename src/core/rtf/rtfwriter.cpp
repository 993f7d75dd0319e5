#include "rtfwriter.h"
namespace rtf { QString write(const Document &) { return QStringLiteral("{\\rtf1\r\n\\par}"); } QString plainTextToRtf(const QString &t, const CharFormat &f) { return write(Document::fromPlainText(t, f)); } }
