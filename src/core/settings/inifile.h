#pragma once

#include <QString>
#include <QStringList>

/**
 * An INI file edited in place. Section and key names match without regard to case; writing a key
 * replaces its line or appends it to its section, and every other line (comments, hand-written
 * keys, blank lines) stays exactly as it was. QSettings would rewrite the whole file and match
 * names with case, which loses what users wrote by hand.
 */
class IniFile
{
public:
    enum class Encoding { Windows1252, Utf8 };

    explicit IniFile(Encoding encoding = Encoding::Windows1252) : m_encoding(encoding) {}

    /** Reads the file; a missing file reads as empty. False when it exists but cannot be read. */
    bool load(const QString &path);
    /** Writes the file whole through a temporary file; false (see errorString) on failure. */
    bool save(const QString &path);
    QString errorString() const { return m_error; }

    /** The value without surrounding blanks; `found` tells whether the key exists. */
    QString value(const QString &section, const QString &key, bool *found = nullptr) const;
    /** The value as a decimal or 0x-hexadecimal integer; the default when missing or no number. */
    qint32 readInteger(const QString &section, const QString &key, qint32 defaultValue) const;
    /** An integer, any non-zero value meaning true. */
    bool readBool(const QString &section, const QString &key, bool defaultValue) const;
    QString readString(const QString &section, const QString &key,
                       const QString &defaultValue = QString()) const;

    /** Replaces the key's line, or appends it to its section, creating the section at the end. */
    void setValue(const QString &section, const QString &key, const QString &value);
    void writeInteger(const QString &section, const QString &key, qint32 value)
    {
        setValue(section, key, QString::number(value));
    }
    void writeBool(const QString &section, const QString &key, bool value)
    {
        setValue(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
    }
    /** Removes a key's line; true when it was there. */
    bool removeKey(const QString &section, const QString &key);
    /** Removes the section's heading and every line of it. */
    void eraseSection(const QString &section);
    /** The keys of a section, in file order, as they are written. */
    QStringList keys(const QString &section) const;

    const QStringList &lines() const { return m_lines; }

private:
    /** Index of the section heading, or -1. */
    int findSection(const QString &section) const;
    /** One past the last line of the section that starts at `heading`. */
    int sectionEnd(int heading) const;
    /** Index of the key's line within the section, or -1. */
    int findKey(int heading, const QString &key) const;

    Encoding m_encoding;
    QStringList m_lines;
    QString m_error;
};
