#include "core/import/textimport.h"

#include "core/i18n/trmsg.h"
#include "core/model/backup.h"
#include "core/model/filewrite.h"
#include "core/text/linereader.h"
#include "core/text/win1252.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QStringDecoder>

#include <algorithm>
#include <array>
#include <functional>
#include <limits>

namespace {

constexpr char16_t kFirstDigit = u'0';
constexpr char16_t kLastDigit = u'9';

bool isAsciiDigit(QChar c)
{
    return c.unicode() >= kFirstDigit && c.unicode() <= kLastDigit;
}

/** Only A to Z are lowered, so that every position of the text keeps its character count. */
QString lowerAsciiLetters(const QString &text)
{
    QString out = text;
    for (QChar &c : out) {
        if (c.unicode() >= u'A' && c.unicode() <= u'Z')
            c = QChar(c.unicode() + (u'a' - u'A'));
    }
    return out;
}

/** How often each ASCII character occurs in a text; every other character counts in the last. */
using CharCounts = std::array<int, 129>;

CharCounts countChars(QStringView text)
{
    CharCounts counts{};
    for (const QChar c : text)
        ++counts[std::min<size_t>(c.unicode(), 128)];
    return counts;
}

/**
 * Where in `phrase` (not empty) stands its character rarest in the text `counts` were taken of;
 * -1 when one of its characters is not in that text at all, so neither is the phrase.
 */
qsizetype rarestChar(QStringView phrase, const CharCounts &counts)
{
    qsizetype best = 0;
    int fewest = std::numeric_limits<int>::max();
    for (qsizetype j = 0; j < phrase.size(); ++j) {
        const int n = counts[std::min<size_t>(phrase[j].unicode(), 128)];
        if (n == 0)
            return -1;
        if (n < fewest) {
            fewest = n;
            best = j;
        }
    }
    return best;
}

/**
 * Where `phrase` (not empty) first stands in `text` from `from` on, or -1: what
 * QString::indexOf() finds, but led by a vector search for the phrase's character at `pivot`,
 * the rarest in the text, which suits a short phrase in a paragraph far better.
 */
qsizetype findPhrase(QStringView text, QStringView phrase, qsizetype pivot, qsizetype from)
{
    const QChar key = phrase[pivot];
    const qsizetype last = text.size() - phrase.size();
    while (from <= last) {
        const qsizetype at = text.indexOf(key, from + pivot);
        if (at < 0 || at - pivot > last)
            return -1;
        if (text.sliced(at - pivot, phrase.size()) == phrase)
            return at - pivot;
        from = at - pivot + 1;
    }
    return -1;
}

struct Record
{
    QString numberLine;
    QString text;
};

/** The book file's lines; layout 1 when Windows-1252 holds every character, else the UTF-8 one. */
QByteArray bookBytes(const QList<Record> &records, const ImportOptions &options)
{
    bool utf8 = false;
    const auto fits = [](const QString &s) {
        for (QChar c : s) {
            if (!win1252::canEncode(c.unicode()))
                return false;
        }
        return true;
    };
    for (const Record &r : records) {
        if (!fits(r.numberLine) || !fits(r.text)) {
            utf8 = true;
            break;
        }
    }
    if (!fits(QString(options.linkIn) + options.linkOut))
        utf8 = true;

    QString out;
    const auto line = [&out](QStringView l) {
        out += l;
        out += QLatin1String("\r\n");
    };
    if (utf8) {
        line(u"HEADER4");
        line(u"HEADER3");
    } else {
        line(u"HEADER");
    }
    line(u"RFX:0.0.0.0");
    line(u"da editare");
    line(u"0.0.0.1");
    line(u"traduzione");
    line(QStringLiteral("S:") + options.linkIn + QLatin1Char(':') + options.linkOut +
         QLatin1Char(':'));
    line(u"END_HEADER");
    for (const Record &r : records) {
        line(r.numberLine);
        line(u"");
        line(u"");
        line(u"FLAGS:0");
        if (utf8)
            line(u""); // the note
        line(u"BEGIN");
        const QStringList lines = r.text.split(QStringLiteral("\r\n"));
        for (const QString &l : lines) {
            // A text line reading END would close the text early when the book is read.
            if (l == QLatin1String("END"))
                line(QStringLiteral("END "));
            else
                line(l);
        }
        line(u"END");
        if (utf8) {
            line(u"BEGIN_STREAM");
            line(u"END_STREAM");
        }
    }
    return utf8 ? out.toUtf8() : win1252::encode(out);
}

} // namespace

TextImporter::TextImporter(ImportOptions options)
    : m_options(std::move(options)), m_counts(m_options.phrases.size(), 0)
{}

void TextImporter::addLog(const QString &line)
{
    m_log.append(line);
    if (onLog)
        onLog(line);
}

bool TextImporter::isNumberLine(const QString &line, qint32 *value)
{
    qsizetype i = 0;
    const qsizetype n = line.size();
    while (i < n && line.at(i) == QLatin1Char(' '))
        ++i;
    bool negative = false;
    if (i < n && (line.at(i) == QLatin1Char('+') || line.at(i) == QLatin1Char('-'))) {
        negative = line.at(i) == QLatin1Char('-');
        ++i;
    }
    if (i >= n)
        return false;
    qint64 number = 0;
    for (; i < n; ++i) {
        if (!isAsciiDigit(line.at(i)))
            return false;
        number = number * 10 + (line.at(i).unicode() - kFirstDigit);
        // Beyond 32 bits the book could not read the number back: the line is text.
        if (number > qint64(std::numeric_limits<qint32>::max()) + (negative ? 1 : 0))
            return false;
    }
    if (value)
        *value = qint32(negative ? -number : number);
    return true;
}

bool TextImporter::looksLikeUtf8(const QByteArray &bytes)
{
    bool high = false;
    for (char c : bytes) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            high = true;
            break;
        }
    }
    if (!high)
        return false;
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(bytes);
    return !decoder.hasError();
}

QString TextImporter::groupThousands(int value, const QString &separator)
{
    QString digits = QString::number(value < 0 ? -qint64(value) : qint64(value));
    for (qsizetype at = digits.size() - 3; at > 0; at -= 3)
        digits.insert(at, separator);
    return value < 0 ? QLatin1Char('-') + digits : digits;
}

void TextImporter::AggiungiStringa(QString &appo, QString stringa, bool CR)
{
    if (stringa.endsWith(QLatin1Char('.')))
        stringa += QLatin1Char(' ');
    if (appo.isEmpty()) {
        appo = stringa;
    } else if (!CR) {
        appo += QLatin1String("\r\n") + stringa;
    } else {
        const QChar last = appo.at(appo.size() - 1);
        const QChar beforeLast = appo.size() > 1 ? appo.at(appo.size() - 2) : QChar();
        const bool sentenceEnds = last == QLatin1Char('.') || last == QLatin1Char(':') ||
                                  last == QLatin1Char(';') || last == QLatin1Char('?') ||
                                  beforeLast == QLatin1Char('.') || beforeLast == QLatin1Char('?');
        appo += (sentenceEnds ? QStringLiteral("\r\n") : QStringLiteral(" ")) + stringa;
    }
}

bool TextImporter::isExclusion(const QString &phrase)
{
    return phrase.size() > 1 && phrase.startsWith(QLatin1Char('!'));
}

void TextImporter::Links(QString &appo)
{
    const QString alreadyDone = TrMsg(QStringLiteral("Link già processato"));
    const QString incorrect = TrMsg(QStringLiteral("Link non corretto"));
    const QString linkWord = TrMsg(QStringLiteral("Link "));
    const qsizetype window = qMax(0, m_options.window);
    QList<int> exclusions;
    for (int k = 0; k < m_options.phrases.size(); ++k) {
        if (isExclusion(m_options.phrases.at(k)))
            exclusions << k;
    }
    // The exclusion (by its index in the list) whose occurrence in `lower` overlaps
    // [from, to); -1 when none does.
    const auto excludedBy = [this, &exclusions](const QString &lower, qsizetype from,
                                                qsizetype to) {
        for (const int k : exclusions) {
            const QStringView words = QStringView(m_options.phrases.at(k)).mid(1);
            for (qsizetype at = qMax<qsizetype>(0, from - words.size() + 1); at < to; ++at) {
                if (QStringView(lower).mid(at).startsWith(words))
                    return k;
            }
        }
        return -1;
    };
    // One lowered copy serves every phrase until one of them changes the text: the rest of a
    // pass is always a tail of the text the phrase started on.
    QString lower = lowerAsciiLetters(appo);
    CharCounts counts = countChars(lower);
    for (int k = 0; k < m_options.phrases.size(); ++k) {
        const QString &phrase = m_options.phrases.at(k);
        if (phrase.isEmpty() || isExclusion(phrase))
            continue; // an empty phrase would match everywhere and never move on
        const QString text = appo;
        if (lower.isNull()) {
            lower = lowerAsciiLetters(text);
            counts = countChars(lower);
        }
        const qsizetype pivot = rarestChar(phrase, counts);
        if (pivot < 0)
            continue;
        const qsizetype n = text.size();
        QString done;
        qsizetype rest = 0;
        qsizetype from = 0;
        while (true) {
            const qsizetype found = findPhrase(lower, phrase, pivot, from);
            if (found < 0)
                break;
            const qsizetype pin = found + phrase.size();
            from = pin;
            // Words that hold the phrase but never lead to a paragraph ("igual al número 6"):
            // the occurrence stays as written.
            const int excluded = excludedBy(lower, found, pin);
            if (excluded >= 0) {
                ++m_counts[excluded];
                continue;
            }
            const qsizetype windowEnd = qMin(n, pin + window);
            bool processed = false;
            qsizetype digit = -1;
            for (qsizetype j = pin; j < windowEnd; ++j) {
                if (isAsciiDigit(text.at(j))) {
                    digit = j;
                    break;
                }
                if (text.at(j) == m_options.linkIn) {
                    addLog(alreadyDone);
                    processed = true;
                }
            }
            if (digit < 0) {
                addLog(incorrect);
                done += QStringView(text).mid(rest, windowEnd - rest);
                rest = from = windowEnd;
                continue;
            }
            qsizetype end = digit;
            while (end < n && isAsciiDigit(text.at(end)))
                ++end;
            const QString number = text.mid(digit, end - digit);
            if (processed) {
                const qsizetype through = qMin(n, end + 1); // the closing symbol
                done += QStringView(text).mid(rest, through - rest);
                rest = from = through;
            } else {
                addLog(linkWord + number);
                ++m_counts[k];
                // Only the number becomes the link: words between phrase and number ("número",
                // "page") are the author's and stay; the blanks before the number become one.
                qsizetype kept = digit;
                while (kept > pin && text.at(kept - 1).isSpace())
                    --kept;
                done += QStringView(text).mid(rest, kept - rest);
                done += QLatin1Char(' ') + QString(m_options.linkIn) + number + m_options.linkOut;
                rest = from = end;
            }
        }
        if (rest > 0) {
            appo = done + QStringView(text).mid(rest).toString();
            lower = QString();
        }
    }
}

ImportResult TextImporter::run(const QByteArray &input)
{
    m_log.clear();
    m_counts = QList<int>(m_options.phrases.size(), 0);
    ImportResult result;

    QByteArray bytes = input;
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    LineReader reader(bytes);
    reader.setUtf8(looksLikeUtf8(bytes));

    QList<Record> records;
    QString appo;
    QString line;
    const auto openParagraph = [&](const QString &numberLine) {
        qint32 numero = 0;
        isNumberLine(numberLine, &numero);
        records.append(Record{numberLine, QString()});
        addLog(QString::number(numero));
    };
    const auto closeParagraph = [&] {
        Links(appo);
        records.last().text = appo;
        appo.clear();
    };
    // An empty file, or a first line that is no number line, is no gamebook.
    const bool failed = !reader.readLine(line) || !isNumberLine(line);
    if (!failed) {
        openParagraph(line);
        // Every number line opens a paragraph, the last line of the text too.
        while (reader.readLine(line)) {
            if (isNumberLine(line)) {
                closeParagraph();
                openParagraph(line);
            } else {
                AggiungiStringa(appo, line, m_options.joinLines);
            }
        }
        closeParagraph();
    }

    result.counts = m_counts;
    result.paragraphs = int(records.size());
    if (failed) {
        result.ok = false;
        result.error = TrMsg(QStringLiteral("Errore nel caricare il file."));
        result.log = m_log;
        return result;
    }

    addLog(QStringLiteral(" "));
    addLog(TrMsg(QStringLiteral("Risultati:")));
    addLog(QStringLiteral(" "));
    int total = 0;
    for (int k = 0; k < m_options.phrases.size(); ++k) {
        addLog(m_options.phrases.at(k) + QStringLiteral(" : ") + QString::number(m_counts.at(k)));
        if (!isExclusion(m_options.phrases.at(k)))
            total += m_counts.at(k); // an exclusion counts the occurrences it spared
    }
    addLog(QStringLiteral(" "));
    addLog(TrMsg(QStringLiteral("Totale di ")) + groupThousands(total, m_options.groupSeparator) +
           QLatin1Char(' ') + TrMsg(QStringLiteral("link convertiti")));

    result.ok = true;
    result.total = total;
    result.book = bookBytes(records, m_options);
    result.log = m_log;
    return result;
}

QByteArray TextImporter::logFile(const QStringList &log)
{
    QByteArray out;
    for (const QString &l : log) {
        win1252::append(out, l);
        out += "\r\n";
    }
    return out;
}

QStringList TextImporter::readPhraseList(const QByteArray &input)
{
    QByteArray bytes = input;
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    LineReader reader(bytes);
    reader.setUtf8(looksLikeUtf8(bytes));
    QStringList phrases;
    QString line;
    while (reader.readLine(line)) {
        if (!line.isEmpty())
            phrases << line;
    }
    return phrases;
}

QByteArray TextImporter::phraseListFile(const QStringList &phrases)
{
    return logFile(phrases);
}

QString importLogPath(const QString &bookPath)
{
    return QFileInfo(bookPath).absoluteDir().filePath(QStringLiteral("links.txt"));
}

QString saveImport(const ImportResult &result, const QString &bookPath, bool backup,
                   bool *backupFailed)
{
    std::function<QString()> keep;
    bool keptFailed = false;
    if (backup) {
        keep = [&bookPath, &keptFailed] {
            const BackupResult kept = Backup(bookPath);
            keptFailed = !kept.ok;
            return kept.error;
        };
    }
    if (backupFailed)
        *backupFailed = false;
    // The system's reason for a write that fails part-way, never "Unknown error".
    QString error = WriteWhole(bookPath, result.book, keep);
    if (keptFailed) {
        if (backupFailed)
            *backupFailed = true;
        return error;
    }
    if (!error.isEmpty())
        return bookPath + QStringLiteral(": ") + error;
    const QString logPath = importLogPath(bookPath);
    error = WriteWhole(logPath, TextImporter::logFile(result.log));
    return error.isEmpty() ? QString() : logPath + QStringLiteral(": ") + error;
}

QString importGroupSeparator(int language)
{
    switch (language) {
    case 1:
        return QLocale(QLocale::English, QLocale::UnitedStates).groupSeparator();
    case 2:
        return QLocale(QLocale::Spanish, QLocale::Spain).groupSeparator();
    default:
        return QLocale(QLocale::Italian, QLocale::Italy).groupSeparator();
    }
}
