#include "links.h"

#include "book.h"
#include "i18n/trmsg.h"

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

void Parser(QStringView testo, QChar codice_in, QChar codice_out, QString &links,
            std::array<qint32, MAX_LINK + 1> &alink)
{
    for (int i = 0; i < MAX_LINK; ++i)
        alink[i] = 0;
    links.clear();
    int slot = 0;
    qsizetype rest = 0;
    const qsizetype n = testo.size();
    while (rest < n) {
        const qsizetype open = testo.indexOf(codice_in, rest);
        if (open < 0)
            return;
        qsizetype close = testo.indexOf(codice_out, rest);
        if (close == open) // same symbol both ways: the opening one does not close
            close = testo.indexOf(codice_out, open + 1);
        if (close < 0)
            return;
        const QStringView linkText =
            close > open ? testo.mid(open + 1, close - open - 1) : QStringView();
        links += linkText;
        links += QLatin1Char('*');
        qint32 value = 0;
        if (!ConvertiNumero(linkText, &value) || slot > MAX_LINK) {
            links = kLinkErrore;
            return;
        }
        alink[slot++] = value;
        rest = close + 1;
    }
}

LinkError TrovaErroreLink(QStringView testo, QChar codice_in, QChar codice_out)
{
    // The same walk as Parser, keeping what it stopped on.
    LinkError error;
    int slot = 0;
    qsizetype rest = 0;
    const qsizetype n = testo.size();
    while (rest < n) {
        const qsizetype open = testo.indexOf(codice_in, rest);
        if (open < 0)
            break;
        qsizetype close = testo.indexOf(codice_out, rest);
        if (close == open)
            close = testo.indexOf(codice_out, open + 1);
        if (close < 0)
            break;
        if (close < open) {
            constexpr qsizetype kExcerpt = 30;
            error.kind = LinkError::Kind::Unpaired;
            error.text = testo.mid(close, qMin(open - close + 1, kExcerpt)).toString();
            error.position = close;
            return error;
        }
        const QStringView linkText = testo.mid(open + 1, close - open - 1);
        qint32 value = 0;
        if (!ConvertiNumero(linkText, &value)) {
            error.kind = LinkError::Kind::NotANumber;
        } else if (slot > MAX_LINK) {
            error.kind = LinkError::Kind::TooMany;
        } else {
            ++slot;
            rest = close + 1;
            continue;
        }
        error.text = testo.mid(open, close - open + 1).toString();
        error.position = open;
        return error;
    }
    return error;
}

QString DescriviErroreLink(const LinkError &error)
{
    switch (error.kind) {
    case LinkError::Kind::None:
        break;
    case LinkError::Kind::NotANumber:
        return TrMsg(QStringLiteral("il link ")) + error.text +
               TrMsg(QStringLiteral(" non è un numero"));
    case LinkError::Kind::Unpaired:
        return TrMsg(QStringLiteral("il simbolo di link ")) + error.text.left(1) +
               TrMsg(QStringLiteral(" non ha la sua coppia")) + QStringLiteral(": ") + error.text;
    case LinkError::Kind::TooMany:
        return TrMsg(QStringLiteral("il link ")) + error.text +
               TrMsg(QStringLiteral(" supera il massimo di 21 link per paragrafo"));
    }
    return QString();
}

QString MessaggioErroreLink(qint32 numero, const LinkError &error)
{
    QString text = TrMsg(QStringLiteral("Errore in un link di paragrafo al n°")) +
                   QLatin1Char(' ') + QString::number(numero);
    const QString reason = DescriviErroreLink(error);
    if (!reason.isEmpty())
        text += QStringLiteral(": ") + reason;
    return text;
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
