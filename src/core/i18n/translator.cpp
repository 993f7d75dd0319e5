/*
 * Holds one shared set of message translations and reads language files into it. LoadFile
 * classifies each line with GetTokenKind. It stores msg[NNN] lines by slot in m_messages, and
 * passes window lines that name the given window to the caller's setter as tokens. TrMsg finds an
 * Italian text's slot through a hash built once, and falls back to the text itself, logging the
 * miss. messageIn reads other language files into a per-path cache guarded by a mutex, leaving
 * m_messages untouched.
 */
#include "core/i18n/translator.h"

#include "core/i18n/catalogue.h"
#include "core/settings/apppaths.h"
#include "core/text/linereader.h"
#include "core/text/numbers.h"
#include "core/text/win1252.h"

#include <QFile>
#include <QHash>

namespace {

/** Catalogue text -> slot index of its first occurrence. */
const QHash<QString, int> &catalogueIndex()
{
    static const QHash<QString, int> index = [] {
        QHash<QString, int> h;
        const QStringList &msgs = ItaMsgs();
        // Walking backwards lets an earlier slot overwrite a later one holding the same text, so
        // duplicates map to their first slot; empty slots are skipped, so an empty text finds no
        // slot.
        for (int i = msgs.size() - 1; i >= 0; --i) {
            if (!msgs.at(i).isEmpty())
                h.insert(msgs.at(i), i);
        }
        return h;
    }();
    return index;
}

/** The line without leading and trailing blanks and control characters. */
QString stripped(const QString &line)
{
    qsizetype b = 0, e = line.size();
    // Every code unit up to 0x20 counts as blank, so tabs, CR and NUL are stripped along with
    // spaces.
    while (b < e && line.at(b).unicode() <= 0x20)
        ++b;
    while (e > b && line.at(e - 1).unicode() <= 0x20)
        --e;
    return line.mid(b, e - b);
}

} // namespace

Translator &Translator::instance()
{
    static Translator t;
    return t;
}

Translator::Translator()
{
    // Starts with MsgCount() empty slots, so AddMessage and TrMsg can index any slot before any
    // file is read.
    clearMessages();
}

void Translator::clearMessages()
{
    m_messages = QStringList();
    for (int i = 0; i < MsgCount(); ++i)
        m_messages << QString();
}

void Translator::setLanguage(int language)
{
    static const char *const codes[] = {"ita", "eng", "esp"};
    // Any value outside 0 to 2 leaves the current code as it was.
    if (language >= 0 && language < 3)
        m_langFile = QLatin1String(codes[language]);
}

QString Translator::languagePath() const
{
    return m_langDir + QLatin1Char('/') + m_langFile + QStringLiteral(".lng");
}

QString Translator::missingLogPath() const
{
    return m_missingLog.isEmpty() ? AppPaths::logDir() + QStringLiteral("/Missing.log")
                                  : m_missingLog;
}

LineKind Translator::GetTokenKind(const QString &line)
{
    const QString t = stripped(line);
    // Prefixes are tested before '=', so a comment or message line that contains '=' keeps its own
    // kind.
    if (t.isEmpty())
        return LineKind::tkUnknown;
    if (t.startsWith(QLatin1String("//")) || t.startsWith(QLatin1Char(';')))
        return LineKind::tkComment;
    if (t.startsWith(QLatin1String("msg[")))
        return LineKind::tkMessage;
    if (t.contains(QLatin1Char('=')))
        return LineKind::tkTranslation;
    return LineKind::tkUnknown;
}

QString Translator::RemoveQuotes(const QString &text)
{
    // Only the opening quote is checked; one character is then dropped from each end, so "Salva"
    // gives Salva.
    if (text.startsWith(QLatin1Char('"')) || text.startsWith(QLatin1Char('\'')))
        return text.mid(1, text.size() - 2);
    return text;
}

TTokens Translator::Tokenize(const QString &line)
{
    TTokens tokens;
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    if (eq < 0)
        return tokens;
    // For mainForm.btn.Caption=Save the tokens are mainForm and btn (tkScoper), Caption
    // (tkProperty), then Save (tkData); the value keeps any later '=' and its quotes.
    const QStringList names = line.left(eq).split(QLatin1Char('.'));
    for (int i = 0; i < names.size(); ++i)
        tokens.append(TToken{names.at(i), i + 1 == names.size() ? tkProperty : tkScoper});
    tokens.append(TToken{line.mid(eq + 1), tkData});
    return tokens;
}

namespace {
/** A message line's slot (1 to MsgCount()) and text; false with `error` set when the slot is bad.
 */
bool readMessageLine(const QString &line, qint32 &slot, QString &text, QString &error)
{
    // The number is the three characters after the first '[', as in msg[012]; a shorter number
    // brings ']' and what follows into that text.
    const qsizetype open = line.indexOf(QLatin1Char('['));
    const QString number = line.mid(open + 1, 3);
    if (!ConvertiNumero(number, &slot)) {
        error = QStringLiteral("'%1' is not a valid integer value").arg(number);
        return false;
    }
    if (slot < 1 || slot > MsgCount()) {
        error = QStringLiteral("Message number %1 out of range").arg(slot);
        return false;
    }
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    // A message line without '=' stores an empty text, which TrMsg treats as untranslated.
    text = Translator::RemoveQuotes(eq < 0 ? QString() : line.mid(eq + 1));
    return true;
}
} // namespace

bool Translator::AddMessage(const QString &line, QString &error)
{
    qint32 slot = 0;
    QString text;
    if (!readMessageLine(line, slot, text, error))
        return false;
    // The slot was checked to lie between 1 and MsgCount(), so slot - 1 is in range; a later line
    // for the same slot overwrites the earlier one.
    m_messages[slot - 1] = text;
    return true;
}

QString Translator::LoadFile(const QString &fileName, const QString &windowName,
                             const PropertySetter &setter)
{
    QFile file(fileName);
    // A missing file is not an error: the messages already held stay, and the empty result means
    // success.
    if (!file.exists())
        return QString();
    if (!file.open(QIODevice::ReadOnly))
        return file.errorString();
    LineReader reader(file.readAll());
    QString line;
    QString error;
    while (reader.readLine(line)) {
        switch (GetTokenKind(line)) {
        case LineKind::tkMessage:
            // The first bad line stops the reading; lines before it have already been applied.
            if (!AddMessage(line, error))
                return error;
            break;
        case LineKind::tkTranslation:
            if (!windowName.isEmpty() && line.contains(windowName) && setter &&
                !setter(Tokenize(line), error))
                return error;
            break;
        case LineKind::tkComment:
        case LineKind::tkUnknown:
            break;
        }
    }
    return QString();
}

QString Translator::LoadLanguage(const QString &windowName, const PropertySetter &setter)
{
    return LoadFile(languagePath(), windowName, setter);
}

QString Translator::TrMsg(const QString &italiano)
{
    const int slot = catalogueIndex().value(italiano, -1);
    // An empty slot counts as untranslated, like a text missing from the catalogue; both are
    // logged and the Italian text is returned.
    if (slot >= 0 && !m_messages.at(slot).isEmpty())
        return m_messages.at(slot);
    noteMissing(italiano);
    return italiano;
}

QString Translator::messageIn(const QString &code, const QString &italiano)
{
    const int slot = catalogueIndex().value(italiano, -1);
    if (slot < 0)
        return QString();
    const QString path = m_langDir + QLatin1Char('/') + code + QStringLiteral(".lng");
    QMutexLocker lock(&m_otherFilesMutex);
    auto found = m_otherFiles.find(path);
    // Each path is read only on first request; a file that cannot be opened is cached as all empty
    // and is not tried again.
    if (found == m_otherFiles.end()) {
        // A reader of its own, so that the messages in use stay as they are.
        QStringList messages(MsgCount());
        QFile file(path);
        if (file.open(QIODevice::ReadOnly)) {
            LineReader reader(file.readAll());
            QString line;
            qint32 number = 0;
            QString text, error;
            // A bad line is the current language's reader's to report; here it is passed over.
            while (reader.readLine(line)) {
                if (GetTokenKind(line) == LineKind::tkMessage &&
                    readMessageLine(line, number, text, error))
                    messages[number - 1] = text;
            }
        }
        found = m_otherFiles.insert(path, messages);
    }
    // The slot came from the catalogue, and every cached list has MsgCount() entries, so it is in
    // range.
    return found->at(slot);
}

void Translator::noteMissing(const QString &text)
{
    QFile f(missingLogPath());
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append))
        return; // noting a miss must never stop the message itself
    // Each miss is appended as one Windows-1252 line ending in CR LF, so the same miss repeats in
    // the log every time it occurs.
    QByteArray line = win1252::encode(text);
    line.append("\r\n", 2);
    f.write(line);
}
