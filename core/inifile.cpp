/*
 * Reads and rewrites a profile-format settings file kept as a list of text lines. The constructor
 * and reload decode the file, drop a byte-order mark, note whether lines end in CR LF, and split
 * it into lines. findSection and findKey scan those lines, readValue walks every matching header,
 * and the typed readers build on readValue. writeString reloads, changes or adds one line, and
 * saves the whole list through QSaveFile. The free functions find the program folder and a file in
 * it without regard to letter case.
 */
#include "inifile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>

QString decodeText(const QByteArray &bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8.decode(bytes);
    // One invalid sequence anywhere in the bytes sends the whole file to the fallback decoders.
    if (!utf8.hasError()) return text;
    // Not UTF-8: files written by the sites' older installations use the Turkish Windows code page.
    QStringDecoder turkish("windows-1254");
    // When the code page is not available the decoder is invalid, and Latin-1 maps each byte to
    // one character instead.
    if (turkish.isValid()) return turkish.decode(bytes);
    return QString::fromLatin1(bytes);
}

namespace
{

bool isSectionLine(const QString &line, QString *name)
{
    const QString t = line.trimmed();
    // "[]" counts as a section line with an empty name; "[a" does not.
    if (t.size() < 2 || !t.startsWith(u'[') || !t.endsWith(u']')) return false;
    if (name) *name = t.mid(1, t.size() - 2).trimmed();
    return true;
}

} // namespace

bool parseIniInteger(const QString &text, int *value)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok, 10);
    if (ok) *value = v;
    return ok;
}

IniFile::IniFile(const QString &path) : m_path(path)
{
    reload();
}

void IniFile::reload()
{
    m_lines.clear();
    m_crlf = false;
    QFile f(m_path);
    if (!f.open(QIODevice::ReadOnly)) return;
    QString text = decodeText(f.readAll());
    if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
    m_crlf = text.contains(QLatin1String("\r\n"));
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    m_lines = text.split(u'\n');
    // A final newline leaves one empty element; dropping it stops each save from adding another
    // blank line, since writeString appends a line ending after the last line.
    if (!m_lines.isEmpty() && m_lines.last().isEmpty()) m_lines.removeLast();
}

int IniFile::findSection(const QString &section, int from) const
{
    QString name;
    for (int i = from; i < m_lines.size(); ++i)
        if (isSectionLine(m_lines[i], &name) && name.compare(section, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

int IniFile::findKey(int sectionLine, const QString &key) const
{
    for (int i = sectionLine + 1; i < m_lines.size(); ++i) {
        const QString &line = m_lines[i];
        if (isSectionLine(line, nullptr)) break;
        const int eq = line.indexOf(u'=');
        // Blank lines and other lines without '=' are skipped and do not end the section.
        if (eq < 0) continue;
        if (line.left(eq).trimmed().compare(key, Qt::CaseInsensitive) == 0) return i;
    }
    return -1;
}

bool IniFile::readValue(const QString &section, const QString &key, QString *value) const
{
    // A file may hold the same section more than once (headers spelled in other letter cases
    // among them): all of them count, the first occurrence of the key wins.
    for (int s = findSection(section); s >= 0; s = findSection(section, s + 1)) {
        const int k = findKey(s, key);
        if (k < 0) continue;
        const QString &line = m_lines[k];
        *value = line.mid(line.indexOf(u'=') + 1).trimmed();
        return true;
    }
    return false;
}

QString IniFile::readString(const QString &section, const QString &key, const QString &def) const
{
    QString v;
    return readValue(section, key, &v) ? v : def;
}

int IniFile::readInteger(const QString &section, const QString &key, int def) const
{
    QString text;
    int v = def;
    if (readValue(section, key, &text) && parseIniInteger(text, &v)) return v;
    return def;
}

bool IniFile::readBool(const QString &section, const QString &key, bool def) const
{
    // The default goes in as 1 or 0, so "abc" yields def and "5" yields true.
    return readInteger(section, key, def ? 1 : 0) != 0;
}

int IniFile::readByte(const QString &section, const QString &key, int def) const
{
    // Keeps the low eight bits: 300 gives 44, -1 gives 255.
    return readInteger(section, key, def) & 0xFF;
}

bool IniFile::writeString(const QString &section, const QString &key, const QString &value)
{
    // Work on the file as it stands now, so another program's edits since start-up survive.
    reload();
    const QString entry = key + u'=' + value;
    int s = findSection(section);
    if (s < 0) {
        // A new section gets one blank line before it unless the file is empty or already ends
        // blank.
        if (!m_lines.isEmpty() && !m_lines.last().trimmed().isEmpty()) m_lines.append(QString());
        m_lines.append(u'[' + section + u']');
        m_lines.append(entry);
    } else {
        const int k = findKey(s, key);
        if (k >= 0) {
            m_lines[k] = entry;
        } else {
            // After the last non-blank line of the section.
            int last = s;
            // Blank lines that trail the section stay after the new key, keeping the spacing
            // before the next header.
            for (int i = s + 1; i < m_lines.size() && !isSectionLine(m_lines[i], nullptr); ++i)
                if (!m_lines[i].trimmed().isEmpty()) last = i;
            m_lines.insert(last + 1, entry);
        }
    }

    const bool existed = QFile::exists(m_path);
    QSaveFile f(m_path);
    if (!f.open(QIODevice::WriteOnly)) return false;
    const QString eol = m_crlf ? QStringLiteral("\r\n") : QStringLiteral("\n");
    // Always written as UTF-8 with a final line ending, whatever encoding the file was read in.
    f.write((m_lines.join(eol) + eol).toUtf8());
    if (!f.commit()) return false;
    // Only a file this call created has its permissions narrowed; an existing file keeps its mode.
    if (!existed) QFile::setPermissions(m_path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return true;
}

QString programFolder()
{
    const QString home = qEnvironmentVariable("YEMEKHANE_HOME");
    if (!home.isEmpty()) return QDir(home).absolutePath();
    if (QCoreApplication::instance()) return QCoreApplication::applicationDirPath();
    return QDir::currentPath();
}

QString findFileNoCase(const QString &folder, const QString &name)
{
    const QDir dir(folder);
    if (dir.exists(name)) return dir.filePath(name);
    const QStringList entries = dir.entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &e : entries)
        if (e.compare(name, Qt::CaseInsensitive) == 0) return dir.filePath(e);
    // With no match the requested spelling is returned, so a write creates the file under that
    // name.
    return dir.filePath(name);
}

QString settingsFilePath(const QString &spelledAs)
{
    return findFileNoCase(programFolder(), spelledAs);
}
