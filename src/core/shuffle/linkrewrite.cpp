#include "linkrewrite.h"

#include "model/win1252.h"
#include "rtf/rtfreader.h"
#include "rtf/rtfwriter.h"

#include <algorithm>
#include <vector>

namespace shuffle {
namespace {

qint32 mapped(const NumberMap &map, qint32 value)
{
    return map.value(value, value);
}

/** A character of an RTF stream's text and the stretch of RTF source that wrote it. */
struct SourceChar
{
    char16_t c;
    qsizetype start;
    qsizetype end;
};

bool isLetter(char16_t c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isDigit(char16_t c)
{
    return c >= '0' && c <= '9';
}

int hexValue(char16_t c)
{
    if (isDigit(c))
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool isHiddenDestination(QStringView word)
{
    static const char *const words[] = {
        "fonttbl",   "colortbl",  "stylesheet",   "info",      "pict",
        "object",    "fldinst",   "bkmkstart",    "bkmkend",   "header",
        "footer",    "footnote",  "annotation",   "listtable", "listoverridetable",
        "themedata", "datastore", "latentstyles", "generator", "xmlnstbl",
        "rsidtbl"};
    for (const char *w : words) {
        if (word == QLatin1String(w))
            return true;
    }
    return false;
}

/**
 * A light scan of an RTF stream that finds where each character of its text stands in the
 * source. It only proposes where links can be changed in place; the result is always checked
 * against the real reader, so a stream it reads differently is simply written anew.
 */
QList<SourceChar> scanText(QStringView rtf)
{
    struct Group
    {
        bool hidden = false;
        int uc = 1;
    };
    QList<SourceChar> out;
    std::vector<Group> stack;
    Group cur;
    int ucSkip = 0;
    const qsizetype n = rtf.size();
    qsizetype i = 0;
    const auto emit = [&](char16_t c, qsizetype s, qsizetype e) {
        if (ucSkip > 0) {
            --ucSkip;
            return;
        }
        if (!cur.hidden)
            out.append(SourceChar{c, s, e});
    };
    while (i < n) {
        const char16_t ch = rtf[i].unicode();
        if (ch == '{') {
            stack.push_back(cur);
            ucSkip = 0;
            ++i;
            continue;
        }
        if (ch == '}') {
            if (!stack.empty()) {
                cur = stack.back();
                stack.pop_back();
            }
            ucSkip = 0;
            ++i;
            continue;
        }
        if (ch == '\r' || ch == '\n') {
            ++i;
            continue;
        }
        if (ch != '\\') {
            emit(ch, i, i + 1);
            ++i;
            continue;
        }
        const qsizetype s = i++;
        if (i >= n)
            break;
        const char16_t c = rtf[i].unicode();
        if (isLetter(c)) {
            const qsizetype w = i;
            while (i < n && isLetter(rtf[i].unicode()))
                ++i;
            const QStringView word = rtf.sliced(w, i - w);
            bool negative = false;
            if (i + 1 < n && rtf[i] == QLatin1Char('-') && isDigit(rtf[i + 1].unicode())) {
                negative = true;
                ++i;
            }
            long long param = 0;
            bool hasParam = false;
            while (i < n && isDigit(rtf[i].unicode())) {
                param = std::min(param * 10 + (rtf[i].unicode() - '0'), 2000000000LL);
                hasParam = true;
                ++i;
            }
            if (negative)
                param = -param;
            if (i < n && rtf[i] == QLatin1Char(' '))
                ++i;
            if (word == QLatin1String("bin") && param > 0) {
                i += std::min<qsizetype>(param, n - i);
                continue;
            }
            if (ucSkip > 0) {
                --ucSkip;
                continue;
            }
            if (word == QLatin1String("u") && hasParam) {
                emit(char16_t(param < 0 ? param + 65536 : param), s, i);
                ucSkip = cur.uc;
            } else if (word == QLatin1String("uc")) {
                cur.uc = int(std::clamp<long long>(param, 0, 10));
            } else if (word == QLatin1String("par") || word == QLatin1String("line") ||
                       word == QLatin1String("sect") || word == QLatin1String("row")) {
                emit(u'\n', s, i);
            } else if (word == QLatin1String("tab") || word == QLatin1String("cell")) {
                emit(u'\t', s, i);
            } else if (isHiddenDestination(word)) {
                cur.hidden = true;
            }
            continue;
        }
        ++i;
        if (c == '\'') {
            int value = 0;
            int digits = 0;
            while (digits < 2 && i < n && hexValue(rtf[i].unicode()) >= 0) {
                value = value * 16 + hexValue(rtf[i].unicode());
                ++i;
                ++digits;
            }
            if (digits > 0) {
                const char byte = char(value);
                emit(win1252::decode(&byte, 1).at(0).unicode(), s, i);
            }
            continue;
        }
        switch (c) {
        case '\\':
        case '{':
        case '}':
            emit(c, s, i);
            break;
        case '~':
            emit(0x00A0, s, i);
            break;
        case '-':
            emit(0x00AD, s, i);
            break;
        case '_':
            emit(0x2011, s, i);
            break;
        case '*':
            cur.hidden = true;
            break;
        case '\r':
        case '\n':
            emit(u'\n', s, i);
            break;
        default:
            break;
        }
    }
    return out;
}

/** Replaces `length` characters at `from` of a paragraph's text, keeping the runs' formats. */
void replaceInParagraph(rtf::Paragraph &p, qsizetype from, qsizetype length, const QString &with)
{
    qsizetype pos = 0;
    bool inserted = false;
    for (rtf::Run &run : p.runs) {
        const qsizetype rs = pos;
        const qsizetype re = pos + run.text.size();
        pos = re;
        if (re <= from && !(re == from && length == 0))
            continue;
        if (rs >= from + length && inserted)
            break;
        const qsizetype a = std::max(from, rs) - rs;
        const qsizetype b = std::min(from + length, re) - rs;
        if (!inserted) {
            run.text.replace(a, b - a, with);
            inserted = true;
        } else {
            run.text.remove(a, b - a);
        }
    }
    // The reader merges neighbours of one format and keeps no empty run: so must we.
    QList<rtf::Run> runs;
    for (const rtf::Run &run : std::as_const(p.runs)) {
        if (run.text.isEmpty())
            continue;
        if (!runs.isEmpty() && runs.last().format == run.format)
            runs.last().text += run.text;
        else
            runs.append(run);
    }
    p.runs = runs;
    const qsizetype delta = with.size() - length;
    for (rtf::Bookmark &b : p.bookmarks) {
        if (b.offset >= from + length)
            b.offset += int(delta);
        else if (b.offset > from)
            b.offset = int(from);
    }
}

} // namespace

QString rewriteLinks(QStringView text, const QList<LinkSpan> &spans, const NumberMap &map)
{
    QString out;
    out.reserve(text.size() + 8);
    qsizetype done = 0;
    for (const LinkSpan &span : spans) {
        const qint32 to = mapped(map, span.value);
        if (to == span.value)
            continue;
        out += text.sliced(done, span.textStart() - done);
        out += QString::number(to);
        done = span.close;
    }
    out += text.sliced(done);
    return out;
}

StreamRewrite rewriteStreamLinks(const QString &stream, const LinkSymbols &symbols,
                                 const NumberMap &map)
{
    StreamRewrite result;
    result.stream = stream;
    if (stream.isEmpty())
        return result;
    const rtf::ReadResult read = rtf::read(stream);
    if (!read.ok) {
        result.ok = false;
        return result;
    }
    // The document's text with one separator per paragraph: a link never spans two, since a
    // line end inside a link text makes it invalid.
    QString text;
    QList<qsizetype> paraStart;
    for (const rtf::Paragraph &p : read.document.paragraphs) {
        if (!paraStart.isEmpty())
            text += QLatin1Char('\n');
        paraStart.append(text.size());
        text += p.text();
    }
    QList<LinkSpan> spans;
    if (!FindLinks(text, symbols.in, symbols.out, spans)) {
        result.ok = false;
        return result;
    }
    bool changes = false;
    for (const LinkSpan &span : spans) {
        result.targets.append(span.value);
        changes = changes || mapped(map, span.value) != span.value;
    }
    if (!changes)
        return result;

    // The model with the links rewritten, last link first so earlier offsets hold.
    rtf::Document expected = read.document;
    for (qsizetype k = spans.size() - 1; k >= 0; --k) {
        const LinkSpan &span = spans.at(k);
        const qint32 to = mapped(map, span.value);
        if (to == span.value)
            continue;
        const qsizetype para =
            std::upper_bound(paraStart.begin(), paraStart.end(), span.textStart()) -
            paraStart.begin() - 1;
        replaceInParagraph(expected.paragraphs[para], span.textStart() - paraStart.at(para),
                           span.textLength(), QString::number(to));
    }

    // In place where every changed link stands whole in the source.
    const QList<SourceChar> chars = scanText(stream);
    QString scanned;
    scanned.reserve(chars.size());
    for (const SourceChar &c : chars)
        scanned += QChar(c.c);
    QList<LinkSpan> scannedSpans;
    bool inPlace = FindLinks(scanned, symbols.in, symbols.out, scannedSpans) &&
                   scannedSpans.size() == spans.size();
    for (qsizetype k = 0; inPlace && k < spans.size(); ++k) {
        const LinkSpan &s = scannedSpans.at(k);
        if (s.value != spans.at(k).value) {
            inPlace = false;
            break;
        }
        if (mapped(map, s.value) == s.value)
            continue;
        for (qsizetype j = s.open; j < s.close; ++j) {
            if (chars.at(j).end != chars.at(j + 1).start) {
                inPlace = false;
                break;
            }
        }
    }
    if (inPlace) {
        QString edited = stream;
        for (qsizetype k = scannedSpans.size() - 1; k >= 0; --k) {
            const LinkSpan &s = scannedSpans.at(k);
            const qint32 to = mapped(map, s.value);
            if (to == s.value)
                continue;
            const qsizetype from = chars.at(s.open).end;
            edited.replace(from, chars.at(s.close).start - from, QString::number(to));
        }
        const rtf::ReadResult check = rtf::read(edited);
        if (check.ok && check.document == expected) {
            result.stream = edited;
            return result;
        }
    }
    result.stream = rtf::write(expected);
    result.throughModel = true;
    return result;
}

} // namespace shuffle
