#pragma once

#include <QHash>
#include <QList>
#include <QMutex>
#include <QString>
#include <QStringList>

#include <functional>

enum TTokenKind { tkScoper, tkProperty, tkData };

/** One piece of a window line: a component name, the property name, or the value. */
struct TToken
{
    QString Data;
    TTokenKind Kind = tkScoper;
};
using TTokens = QList<TToken>;

/** The kinds of line in a language file. */
enum class LineKind { tkUnknown, tkComment, tkMessage, tkTranslation };

/**
 * Applies one window line to the window's controls; returns false with `error` set when the line
 * cannot be applied (a combo-box item that does not exist, for instance), which stops the reading.
 */
using PropertySetter = std::function<bool(const TTokens &tokens, QString &error)>;

/**
 * Language files and message translation. A language file holds message lines (msg[NNN]=text),
 * which translate the catalogue's Italian messages, and window lines
 * (mainForm.control.Caption=...), which a window applies to its controls by name.
 */
class Translator
{
public:
    static Translator &instance();

    /** The folder of the language files. */
    void setLangDir(const QString &dir) { m_langDir = dir; }
    QString langDir() const { return m_langDir; }
    /** The current language code (ita, eng, esp), without extension. */
    void setLangFile(const QString &code) { m_langFile = code; }
    QString langFile() const { return m_langFile; }
    /** Sets the code from the setting: 0 ita, 1 eng, 2 esp; any other value changes nothing. */
    void setLanguage(int language);
    /** The current language file's full path. */
    QString languagePath() const;
    /** Where untranslated messages are noted; by default Missing.log in the log folder. */
    void setMissingLogPath(const QString &path) { m_missingLog = path; }
    QString missingLogPath() const;

    /**
     * Reads the current language file: every message line fills its slot, and every window line
     * that names `windowName` goes to `setter`. Returns an error text, empty when all went well
     * or when the file does not exist.
     */
    QString LoadLanguage(const QString &windowName, const PropertySetter &setter);
    /** The reader behind LoadLanguage, for any file. */
    QString LoadFile(const QString &fileName, const QString &windowName,
                     const PropertySetter &setter);

    /** The translation of an Italian message, or the text itself (noted in Missing.log). */
    QString TrMsg(const QString &italiano);
    /**
     * The translation of an Italian message in the language file `code` (ita, eng, esp) of the
     * languages folder, whatever the current language; empty when that file lacks it. Each file
     * is read once; any thread may ask.
     */
    QString messageIn(const QString &code, const QString &italiano);
    /** The translations held, slot 1 at index 0; empty where none was given. */
    const QStringList &messages() const { return m_messages; }
    /** Forgets every translation (a fresh start). */
    void clearMessages();

    static LineKind GetTokenKind(const QString &line);
    static QString RemoveQuotes(const QString &text);
    static TTokens Tokenize(const QString &line);
    /** Reads one message line into its slot; false with `error` set when its slot is bad. */
    bool AddMessage(const QString &line, QString &error);

private:
    Translator();
    void noteMissing(const QString &text);

    QString m_langDir;
    QString m_langFile;
    QString m_missingLog;
    QStringList m_messages;
    /** Messages of other language files, by file path, as messageIn read them. */
    QHash<QString, QStringList> m_otherFiles;
    QMutex m_otherFilesMutex;
};
