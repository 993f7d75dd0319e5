/*
 * Keeps an INI file as its list of lines and edits that list in place. Lookups scan the lines on
 * each call: first for a heading, then for a key up to the next heading, matching names without
 * case. save writes every line back through QSaveFile. Only the first section of a name is read or
 * written, while eraseSection removes all of them.
 */
#include "core/settings/inifile.h"

#include "core/text/linereader.h"
#include "core/text/win1252.h"

#include <QFile>
#include <QSaveFile>

#include <limits>

namespace {

// A heading is any line that, trimmed, starts with '[' and holds a ']' anywhere, so "[a]b" counts;
// headingName takes what lies between, "[ General ]" giving "General".
bool isHeading(const QString &line)
{
    const QString t = line.trimmed();
    return t.startsWith(QLatin1Char('[')) && t.contains(QLatin1Char(']'));
}

QString headingName(const QString &line)
{
    const QString t = line.trimmed();
    return t.mid(1, t.indexOf(QLatin1Char(']')) - 1).trimmed();
}

/** The key of a "key=value" line, or an empty text for any other line. */
QString lineKey(const QString &line)
{
    const QString t = line.trimmed();
    // Lines starting with ';' or '#' are comments even when they hold '='. Otherwise the key is
    // what precedes the first '=', so "a=b=c" has key "a" and value "b=c".
    if (t.startsWith(QLatin1Char(';')) || t.startsWith(QLatin1Char('#')))
        return QString();
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    return eq < 0 ? QString() : line.left(eq).trimmed();
}

} // namespace

bool IniFile::load(const QString &path)
{
    m_lines.clear();
    m_error.clear();
    QFile f(path);
    // A missing file leaves the lines empty and still succeeds, so a later save creates it.
    if (!f.exists())
        return true;
    if (!f.open(QIODevice::ReadOnly)) {
        m_error = f.errorString();
        return false;
    }
    const QByteArray data = f.readAll();
    if (m_encoding == Encoding::Utf8) {
        QString text = QString::fromUtf8(data);
        // Removing every '\r' turns CRLF into LF. A final line end leaves an empty last piece,
        // dropped so that each load and save round does not add a blank line.
        text.remove(QLatin1Char('\r'));
        m_lines = text.split(QLatin1Char('\n'));
        if (!m_lines.isEmpty() && m_lines.last().isEmpty())
            m_lines.removeLast();
        return true;
    }
    LineReader reader(data);
    QString line;
    while (reader.readLine(line))
        m_lines << line;
    return true;
}

bool IniFile::save(const QString &path)
{
    QByteArray bytes;
    // Every line, the last included, gets a line end: LF for UTF-8, CRLF for Windows-1252.
    const char *eol = m_encoding == Encoding::Utf8 ? "\n" : "\r\n";
    for (const QString &line : m_lines) {
        if (m_encoding == Encoding::Utf8)
            bytes += line.toUtf8();
        else
            win1252::append(bytes, line);
        bytes += eol;
    }
    QSaveFile f(path);
    // QSaveFile replaces the target only on commit, so a short write or failed commit leaves the
    // old file as it was.
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit()) {
        m_error = f.errorString();
        return false;
    }
    return true;
}

int IniFile::findSection(const QString &section) const
{
    for (int i = 0; i < m_lines.size(); ++i) {
        if (isHeading(m_lines.at(i)) &&
            headingName(m_lines.at(i)).compare(section, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

int IniFile::sectionEnd(int heading) const
{
    int i = heading + 1;
    while (i < m_lines.size() && !isHeading(m_lines.at(i)))
        ++i;
    return i;
}

int IniFile::findKey(int heading, const QString &key) const
{
    const int end = sectionEnd(heading);
    for (int i = heading + 1; i < end; ++i) {
        if (lineKey(m_lines.at(i)).compare(key, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QString IniFile::value(const QString &section, const QString &key, bool *found) const
{
    const int heading = findSection(section);
    const int line = heading < 0 ? -1 : findKey(heading, key);
    if (found)
        *found = line >= 0;
    if (line < 0)
        return QString();
    const QString &l = m_lines.at(line);
    return l.mid(l.indexOf(QLatin1Char('=')) + 1).trimmed();
}

qint32 IniFile::readInteger(const QString &section, const QString &key, qint32 defaultValue) const
{
    bool found = false;
    const QString v = value(section, key, &found);
    if (!found)
        return defaultValue;
    // One sign is stripped, then "0x" selects hexadecimal. "-0x10" reads -16, while "--5", "1e3"
    // or "3000000000" (beyond qint32) give the default.
    bool negative = false;
    QStringView digits(v);
    if (digits.startsWith(QLatin1Char('-')) || digits.startsWith(QLatin1Char('+'))) {
        negative = digits.startsWith(QLatin1Char('-'));
        digits = digits.mid(1);
    }
    bool ok = false;
    qint64 n = 0;
    if (digits.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        n = digits.mid(2).toLongLong(&ok, 16);
    else if (!digits.isEmpty() && digits.front().isDigit())
        n = digits.toLongLong(&ok, 10);
    if (!ok)
        return defaultValue;
    n = negative ? -n : n;
    if (n < std::numeric_limits<qint32>::min() || n > std::numeric_limits<qint32>::max())
        return defaultValue;
    return qint32(n);
}

bool IniFile::readBool(const QString &section, const QString &key, bool defaultValue) const
{
    // A value that is no number gives the default, so "yes" never reads as true.
    return readInteger(section, key, defaultValue ? 1 : 0) != 0;
}

QString IniFile::readString(const QString &section, const QString &key,
                            const QString &defaultValue) const
{
    bool found = false;
    const QString v = value(section, key, &found);
    return found ? v : defaultValue;
}

void IniFile::setValue(const QString &section, const QString &key, const QString &value)
{
    // The whole line is replaced, so it takes the caller's spelling of the key and loses any
    // blanks around '='.
    const QString line = key + QLatin1Char('=') + value;
    int heading = findSection(section);
    if (heading < 0) {
        m_lines << QLatin1Char('[') + section + QLatin1Char(']') << line;
        return;
    }
    const int existing = findKey(heading, key);
    if (existing >= 0) {
        m_lines[existing] = line;
        return;
    }
    // After the section's last non-blank line, so blank lines between sections stay put.
    int at = sectionEnd(heading);
    // For "[A]", "x=1", "", "[B]", sectionEnd is 3 and stepping back gives 2, so the new key
    // follows x=1.
    while (at > heading + 1 && m_lines.at(at - 1).trimmed().isEmpty())
        --at;
    m_lines.insert(at, line);
}

bool IniFile::removeKey(const QString &section, const QString &key)
{
    const int heading = findSection(section);
    const int line = heading < 0 ? -1 : findKey(heading, key);
    if (line < 0)
        return false;
    m_lines.removeAt(line);
    return true;
}

void IniFile::eraseSection(const QString &section)
{
    int heading;
    // Each pass removes the first section of that name, from its heading through its last line,
    // until none is left.
    while ((heading = findSection(section)) >= 0) {
        const int end = sectionEnd(heading);
        m_lines.erase(m_lines.begin() + heading, m_lines.begin() + end);
    }
}

QStringList IniFile::keys(const QString &section) const
{
    QStringList out;
    const int heading = findSection(section);
    if (heading < 0)
        return out;
    const int end = sectionEnd(heading);
    for (int i = heading + 1; i < end; ++i) {
        const QString k = lineKey(m_lines.at(i));
        if (!k.isEmpty())
            out << k;
    }
    return out;
}
