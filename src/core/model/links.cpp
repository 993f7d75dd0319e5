#include "links.h"

#include "book.h"

namespace {

int hexDigit(char16_t c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

bool ConvertiNumero(QStringView text, qint32 *value)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && text[i] == QLatin1Char(' '))
        ++i;
    bool negative = false;
    if (i < n && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-'))) {
        negative = text[i] == QLatin1Char('-');
        ++i;
    }
    bool hex = false;
    if (i < n && (text[i] == QLatin1Char('$') || text[i] == QLatin1Char('x') ||
                  text[i] == QLatin1Char('X'))) {
        hex = true;
        ++i;
    } else if (i + 1 < n && text[i] == QLatin1Char('0') &&
               (text[i + 1] == QLatin1Char('x') || text[i + 1] == QLatin1Char('X'))) {
        hex = true;
        i += 2;
    }
    if (i >= n)
        return false;

    if (hex) {
        quint32 pattern = 0;
        int significant = 0;
        for (; i < n; ++i) {
            const int d = hexDigit(text[i].unicode());
            if (d < 0)
                return false;
            if (significant > 0 || d != 0)
                ++significant;
            if (significant > 8)
                return false;
            pattern = (pattern << 4) | quint32(d);
        }
        if (negative)
            pattern = 0u - pattern;
        *value = qint32(pattern);
        return true;
    }

    quint64 magnitude = 0;
    for (; i < n; ++i) {
        const char16_t c = text[i].unicode();
        if (c < '0' || c > '9')
            return false;
        magnitude = magnitude * 10 + (c - '0');
        if (magnitude > 2147483648ull)
            return false;
    }
    if (!negative && magnitude > 2147483647ull)
        return false;
    *value = negative ? qint32(-qint64(magnitude)) : qint32(magnitude);
    return true;
}

bool FindLinks(QStringView testo, QChar codice_in, QChar codice_out, QList<LinkSpan> &spans)
{
    spans.clear();
    qsizetype rest = 0;
    const qsizetype n = testo.size();
    while (rest < n) {
        const qsizetype open = testo.indexOf(codice_in, rest);
        if (open < 0)
            return true;
        qsizetype close = testo.indexOf(codice_out, rest);
        if (close == open) // same symbol both ways: the opening one does not close
            close = testo.indexOf(codice_out, open + 1);
        if (close < 0)
            return true;
        qint32 value = 0;
        // A closing symbol before the opening one leaves an empty, invalid link text.
        if (close < open || !ConvertiNumero(testo.mid(open + 1, close - open - 1), &value) ||
            spans.size() > MAX_LINK)
            return false;
        spans.append(LinkSpan{open, close, value});
        rest = close + 1;
    }
    return true;
}

void Parser(QStringView testo, QChar codice_in, QChar codice_out, QString &links,
            std::array<qint32, MAX_LINK + 1> &alink)
{
    for (int i = 0; i < MAX_LINK; ++i)
        alink[i] = 0;
    links.clear();
    QList<LinkSpan> spans;
    const bool ok = FindLinks(testo, codice_in, codice_out, spans);
    for (qsizetype i = 0; i < spans.size(); ++i) {
        alink[size_t(i)] = spans.at(i).value;
        links += testo.mid(spans.at(i).textStart(), spans.at(i).textLength());
        links += QLatin1Char('*');
    }
    if (!ok)
        links = kLinkErrore;
}

QList<int> CreaNuoviLink(Book &book, const QString &stringa, const QString &chiave)
{
    QList<int> created;
    const QString current = ListaParagrafi::normalizeKey(chiave);
    const auto pieces = QStringView(stringa).split(QLatin1Char('*'), Qt::SkipEmptyParts);
    for (const QStringView piece : pieces) {
        qint32 value = 0;
        if (!ConvertiNumero(piece, &value))
            continue; // never in a list that the parser accepted
        const QString key = QString::number(value);
        if (key == current || book.listaParagrafi.find(key) >= 0)
            continue;
        auto p = std::make_unique<TParagrafo>();
        p->numero = value;
        book.raiseMax(value);
        created.append(book.listaParagrafi.append(key, std::move(p)));
    }
    return created;
}

bool ThereIsLinkAtPar(const ListaParagrafi &lista, qint32 numpar)
{
    for (int i = 0; i < lista.count(); ++i) {
        bool found = false;
        forEachLink(*lista.at(i), [&](qint32 target) { found = found || target == numpar; });
        if (found)
            return true;
    }
    return false;
}
