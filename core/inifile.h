#pragma once

#include <QString>
#include <QStringList>

// The settings file in Windows profile format: "[section]" lines open sections, "key=value" lines
// give raw values, everything else is ignored. Section and key names compare without regard to
// case. Reads never fail: a missing file, section or key, or a value that does not parse, yields
// the default of the call site. A section may appear more than once: the keys of all its headers
// count, the first occurrence of a key wins, and writes go to the first header. Writes change only the line of the key (or add it) and keep the
// rest of the file as it was.
class IniFile
{
public:
    explicit IniFile(const QString &path);

    QString path() const { return m_path; }
    void reload();

    QString readString(const QString &section, const QString &key, const QString &def) const;
    // Decimal text; anything else yields the default.
    int readInteger(const QString &section, const QString &key, int def) const;
    // "0" is no, any other integer yes; text that is not an integer yields the default.
    bool readBool(const QString &section, const QString &key, bool def) const;
    // Keys the programs hold in one byte: the value modulo 256.
    int readByte(const QString &section, const QString &key, int def) const;

    // Writes the text unchanged, creating section and key if needed. A file the program creates
    // is readable by its owner only. Returns false when the file could not be written.
    bool writeString(const QString &section, const QString &key, const QString &value);
    bool writeInteger(const QString &section, const QString &key, int value)
    {
        return writeString(section, key, QString::number(value));
    }

private:
    // Index of the first "[section]" line at or after `from`, -1 when absent.
    int findSection(const QString &section, int from = 0) const;
    // Index of the key's line inside the section starting at sectionLine, -1 when absent.
    int findKey(int sectionLine, const QString &key) const;
    bool readValue(const QString &section, const QString &key, QString *value) const;

    QString m_path;
    QStringList m_lines;
    bool m_crlf = false;
};

// Parses decimal text as the settings reader does (optional sign, surrounding blanks allowed).
bool parseIniInteger(const QString &text, int *value);

// The text of a file: UTF-8, or the Turkish Windows code page of older installations when the
// bytes are not valid UTF-8.
QString decodeText(const QByteArray &bytes);

// The program folder: $YEMEKHANE_HOME when set, else the folder of the executable.
QString programFolder();

// The path of `name` inside `folder`, matched without regard to case; when no such file exists,
// folder + "/" + name.
QString findFileNoCase(const QString &folder, const QString &name);

// The settings file of the program folder, "dodorodir.ini" in any letter case.
QString settingsFilePath(const QString &spelledAs = QStringLiteral("dodorodir.ini"));
