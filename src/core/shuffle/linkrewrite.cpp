#include "core/shuffle/linkrewrite.h"

#include "core/rtf/rtfreader.h"
#include "core/rtf/rtfsyntax.h"
#include "core/rtf/rtfwriter.h"
#include "core/text/win1252.h"

#include <algorithm>
#include <limits>
#include <memory>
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
    qint32 start;
    qint32 end;
};

using rtf::syntax::hexValue;
using rtf::syntax::isAsciiLetter;
using rtf::syntax::isDigit;

/** A control word the scan acts on: a destination whose text is hidden, or a character. */
struct ScanWord
{
    const char *name;
    char16_t symbol; // 0: a hidden destination
};

// Sorted by name, for a binary search.
constexpr ScanWord kScanWords[] = {{"annotation", 0},   {"bkmkend", 0},
                                   {"bkmkstart", 0},    {"bullet", 0x2022},
                                   {"cell", u'\t'},     {"colortbl", 0},
                                   {"datastore", 0},    {"emdash", 0x2014},
                                   {"emspace", 0x2003}, {"endash", 0x2013},
                                   {"enspace", 0x2002}, {"fldinst", 0},
                                   {"fonttbl", 0},      {"footer", 0},
                                   {"footnote", 0},     {"generator", 0},
                                   {"header", 0},       {"info", 0},
                                   {"latentstyles", 0}, {"ldblquote", 0x201C},
                                   {"line", 0x2028},    {"listoverridetable", 0},
                                   {"listtable", 0},    {"lquote", 0x2018},
                                   {"ltrmark", 0x200E}, {"nestcell", u'\t'},
                                   {"nestrow", u'\n'},  {"object", 0},
                                   {"par", u'\n'},      {"pict", 0},
                                   {"qmspace", 0x2005}, {"rdblquote", 0x201D},
                                   {"row", u'\n'},      {"rquote", 0x2019},
                                   {"rsidtbl", 0},      {"rtlmark", 0x200F},
                                   {"sect", u'\n'},     {"stylesheet", 0},
                                   {"tab", u'\t'},      {"themedata", 0},
                                   {"xmlnstbl", 0},     {"zwj", 0x200D},
                                   {"zwnj", 0x200C}};

const ScanWord *scanWord(QStringView word)
{
    const auto end = std::end(kScanWords);
    const auto it =
        std::lower_bound(std::begin(kScanWords), end, word, [](const ScanWord &w, QStringView key) {
            return rtf::syntax::compareWord(key, w.name) > 0;
        });
    if (it != end && rtf::syntax::compareWord(word, it->name) == 0)
        return it;
    return nullptr;
}

/** The characters a scan found; one buffer per thread serves every stream of a book. */
struct ScanBuffer
{
    std::unique_ptr<SourceChar[]> data;
    size_t capacity = 0;
    size_t size = 0;
};

/**
 * A light scan of an RTF stream that finds where each character of its text stands in the
 * source. It only proposes where links can be changed in place; the result is always checked
 * against the real reader, so a stream it reads differently is simply written anew.
 */
void scanText(QStringView rtf, ScanBuffer &buffer)
{
    struct Group
    {
        bool hidden = false;
        bool v = false; // hidden text (\v): not part of the text either
        int uc = 1;
    };
    // Every character comes from at least one of the source: the source's size is room enough.
    if (buffer.capacity < size_t(rtf.size())) {
        buffer.capacity = std::max(size_t(rtf.size()), buffer.capacity * 2);
        buffer.data.reset(new SourceChar[buffer.capacity]);
    }
    SourceChar *const out = buffer.data.get();
    size_t m = 0;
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
        if (!cur.hidden && !cur.v)
            out[m++] = SourceChar{c, qint32(s), qint32(e)};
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
            if (ucSkip == 0 && !cur.hidden && !cur.v) {
                // A stretch of visible plain text, taken in one loop.
                for (; i < n; ++i) {
                    const char16_t t = rtf[i].unicode();
                    if (t == '{' || t == '}' || t == '\\')
                        break;
                    if (t >= 0x20 || t == u'\t')
                        out[m++] = SourceChar{t, qint32(i), qint32(i + 1)};
                }
                continue;
            }
            if (ch >= 0x20 || ch == u'\t')
                emit(ch, i, i + 1);
            ++i;
            continue;
        }
        const qsizetype s = i++;
        if (i >= n)
            break;
        const char16_t c = rtf[i].unicode();
        if (isAsciiLetter(c)) {
            const qsizetype w = i;
            while (i < n && isAsciiLetter(rtf[i].unicode()))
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
            if (word == u"bin" && param > 0) {
                i += std::min<qsizetype>(param, n - i);
                continue;
            }
            if (ucSkip > 0) {
                --ucSkip;
                continue;
            }
            if (word == u"u" && hasParam) {
                emit(char16_t(param < 0 ? param + 65536 : param), s, i);
                ucSkip = cur.uc;
            } else if (word == u"v") {
                cur.v = !hasParam || param != 0;
            } else if (word == u"uc") {
                cur.uc = int(std::clamp<long long>(param, 0, 10));
            } else if (const ScanWord *known = scanWord(word)) {
                if (known->symbol)
                    emit(known->symbol, s, i);
                else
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
    buffer.size = m;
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

/** The text of a read document as the scan gives it (paragraphs joined by line ends) is `text`. */
bool documentTextIs(const rtf::Document &doc, QStringView text)
{
    qsizetype pos = 0;
    for (qsizetype i = 0; i < doc.paragraphs.size(); ++i) {
        if (i > 0) {
            if (pos >= text.size() || text[pos] != QLatin1Char('\n'))
                return false;
            ++pos;
        }
        for (const rtf::Run &run : doc.paragraphs.at(i).runs) {
            if (run.text.size() > text.size() - pos ||
                QStringView(run.text) != text.sliced(pos, run.text.size()))
                return false;
            pos += run.text.size();
        }
    }
    return pos == text.size();
}

/** Appends `value` in plain decimal, as QString::number() writes it. */
void appendNumber(QString &out, qint32 value)
{
    char16_t digits[12];
    int n = 0;
    qint64 v = value;
    const bool negative = v < 0;
    if (negative)
        v = -v;
    do {
        digits[n++] = char16_t(u'0' + v % 10);
        v /= 10;
    } while (v > 0);
    if (negative)
        digits[n++] = u'-';
    std::reverse(digits, digits + n);
    out.append(QStringView(digits, n));
}

/** `text` with the edits made, in one pass. */
void applyEdits(QStringView text, const std::vector<StreamEdit> &edits, QString &out)
{
    out.resize(0);
    out.reserve(text.size() + qsizetype(edits.size()) * 11);
    qsizetype done = 0;
    for (const StreamEdit &e : edits) {
        out.append(text.sliced(done, e.from - done));
        appendNumber(out, e.to);
        done = e.from + e.length;
    }
    out.append(text.sliced(done));
}

/**
 * The quick way, taken when every changed link stands whole in the RTF source: only its digits
 * change, and the reader must then find exactly the text the scan expects. False leaves the work
 * to the rich-text model.
 */
bool planInPlace(const QString &stream, const LinkSymbols &symbols, const NumberMap &map,
                 StreamPlan &plan)
{
    if (stream.size() >= std::numeric_limits<qint32>::max())
        return false;
    // The buffers stay with the thread: each stream would otherwise take fresh memory.
    thread_local ScanBuffer buffer;
    thread_local QString scanned;
    thread_local QString edited;
    thread_local QString expected;
    thread_local std::vector<StreamEdit> textEdits;
    scanText(stream, buffer);
    const SourceChar *const chars = buffer.data.get();
    scanned.resize(qsizetype(buffer.size));
    QChar *out = scanned.data();
    for (size_t k = 0; k < buffer.size; ++k)
        *out++ = QChar(chars[k].c);
    QList<LinkSpan> spans;
    if (!FindLinks(scanned, symbols.in, symbols.out, spans))
        return false;
    bool changes = false;
    for (const LinkSpan &s : std::as_const(spans)) {
        if (mapped(map, s.value) == s.value)
            continue;
        changes = true;
        for (qsizetype j = s.open; j < s.close; ++j) {
            if (chars[size_t(j)].end != chars[size_t(j + 1)].start)
                return false;
        }
    }
    if (!changes)
        return false; // nothing to change: the reader decides what the links are
    std::vector<StreamEdit> edits;
    textEdits.clear();
    for (const LinkSpan &s : std::as_const(spans)) {
        const qint32 to = mapped(map, s.value);
        if (to == s.value)
            continue;
        const qsizetype from = chars[size_t(s.open)].end;
        edits.push_back(StreamEdit{from, chars[size_t(s.close)].start - from, to});
        textEdits.push_back(StreamEdit{s.textStart(), s.textLength(), to});
    }
    applyEdits(stream, edits, edited);
    applyEdits(scanned, textEdits, expected);
    // The last paragraph mark ends a paragraph; it does not start another.
    QStringView wanted(expected);
    if (wanted.endsWith(QLatin1Char('\n')))
        wanted.chop(1);
    const rtf::ReadResult check = rtf::read(edited);
    if (!check.ok || !documentTextIs(check.document, wanted))
        return false;
    for (const LinkSpan &s : std::as_const(spans))
        plan.targets.append(s.value);
    plan.edits = std::move(edits);
    return true;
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

StreamPlan planStreamLinks(const QString &stream, const LinkSymbols &symbols, const NumberMap &map)
{
    StreamPlan result;
    if (stream.isEmpty())
        return result;
    if (planInPlace(stream, symbols, map, result))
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

    result.stream = rtf::write(expected);
    result.throughModel = true;
    return result;
}

QString applyStreamPlan(const QString &stream, StreamPlan &plan)
{
    if (plan.throughModel)
        return std::move(plan.stream);
    if (plan.edits.empty())
        return stream;
    QString out;
    applyEdits(stream, plan.edits, out);
    return out;
}

StreamRewrite rewriteStreamLinks(const QString &stream, const LinkSymbols &symbols,
                                 const NumberMap &map)
{
    StreamPlan plan = planStreamLinks(stream, symbols, map);
    StreamRewrite result;
    result.ok = plan.ok;
    result.targets = plan.targets;
    result.throughModel = plan.throughModel;
    result.stream = plan.ok ? applyStreamPlan(stream, plan) : stream;
    return result;
}

} // namespace shuffle
