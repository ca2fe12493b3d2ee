/*
 * Keeps an INI file in memory as sections and entries in file order, each list paired with an
 * index from folded name to position. Reads answer from memory as of the last reload(). A write
 * reloads the file, changes one entry and saves the whole text again, so only sections and entries
 * come through it: comment lines are not kept.
 */
#include "IniFile.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>

namespace {
// Folded names serve only as index keys, so "DbPath" and "DBPATH" are one key; save() writes the
// spelling first met.
QString fold(const QString& name)
{
    return name.toCaseFolded();
}

bool hasLineBreak(const QString& text)
{
    return text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'));
}
} // namespace

IniFile::IniFile(QString path) : m_path(std::move(path))
{
    reload();
}

void IniFile::reload()
{
    m_sections.clear();
    m_index.clear();
    m_tooLarge = false;
    QFile f(m_path);
    // A file that does not exist leaves no sections, so reads give their defaults.
    if (!f.open(QIODevice::ReadOnly)) return;
    if (f.size() > MaxBytes) {
        m_tooLarge = true;
        return;
    }
    // The extra byte tells a file of exactly MaxBytes from a longer one.
    QByteArray bytes = f.read(MaxBytes + 1);
    if (bytes.size() > MaxBytes) { // not a regular file, or grown meanwhile
        m_tooLarge = true;
        return;
    }
    // Files written by this program are UTF-8; an older file written in the Windows code page
    // is read as Latin-1 rather than refused.
    QStringDecoder utf8(QStringDecoder::Utf8);
    // The decoding happens on this assignment, so hasError() means something only after it.
    QString text = utf8.decode(bytes);
    if (utf8.hasError()) text = QString::fromLatin1(bytes);
    if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);

    Section* current = nullptr;
    for (QStringView line : QStringView(text).split(QLatin1Char('\n'))) {
        // Also removes the "\r" that save() puts before each "\n".
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')) || line.startsWith(QLatin1Char('#'))) continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            current = &sectionFor(line.mid(1, line.size() - 2).trimmed().toString());
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // Drops a line with no "=", with nothing before it, or ahead of the first section. The
        // first "=" splits: "a=b=c" is key "a", value "b=c".
        if (eq <= 0 || !current) continue;
        set(*current, line.left(eq).trimmed().toString(), line.mid(eq + 1).trimmed().toString());
    }
}

IniFile::Section* IniFile::findSection(const QString& name)
{
    const auto it = m_index.constFind(fold(name));
    return it == m_index.constEnd() ? nullptr : &m_sections[*it];
}

const IniFile::Section* IniFile::findSection(const QString& name) const
{
    return const_cast<IniFile*>(this)->findSection(name);
}

IniFile::Section& IniFile::sectionFor(const QString& name)
{
    if (Section* s = findSection(name)) return *s;
    // The size before push_back is the new section's position, so the index goes first.
    m_index.insert(fold(name), m_sections.size());
    m_sections.push_back({name, {}, {}});
    return m_sections.back();
}

void IniFile::set(Section& s, const QString& key, const QString& value)
{
    const QString folded = fold(key);
    const auto it = s.index.constFind(folded);
    // A repeated key keeps its first place and takes the last value.
    if (it != s.index.constEnd()) {
        s.entries[*it].value = value;
        return;
    }
    s.index.insert(folded, s.entries.size());
    s.entries.push_back({key, value});
}

const IniFile::Entry* IniFile::findEntry(const QString& section, const QString& key) const
{
    const Section* s = findSection(section);
    if (!s) return nullptr;
    const auto it = s->index.constFind(fold(key));
    return it == s->index.constEnd() ? nullptr : &s->entries[*it];
}

bool IniFile::contains(const QString& section, const QString& key) const
{
    return findEntry(section, key) != nullptr;
}

QString IniFile::readString(const QString& section, const QString& key, const QString& def) const
{
    const Entry* e = findEntry(section, key);
    // A key present with an empty value gives that empty text, not def.
    return e ? e->value : def;
}

int IniFile::readInt(const QString& section, const QString& key, int def) const
{
    bool ok = false;
    int v = readString(section, key).toInt(&ok);
    // A missing key, an empty value, "12abc" or a number beyond int all give def.
    return ok ? v : def;
}

bool IniFile::writeString(const QString& section, const QString& key, const QString& value)
{
    // A line break would make the rest of the value a key of its own ("\r\nDbPath=...").
    if (hasLineBreak(section) || hasLineBreak(key) || hasLineBreak(value) || key.contains(QLatin1Char('=')) ||
        section.contains(QLatin1Char(']')) || key.trimmed().isEmpty())
        return false;
    // Take in what another window may have written since this one was read.
    reload();
    // The sections are empty after such a reload, so saving would replace the whole file with one
    // entry.
    if (m_tooLarge) return false; // not a settings file: left as it is
    set(sectionFor(section), key, value);
    return save();
}

bool IniFile::writeInt(const QString& section, const QString& key, int value)
{
    return writeString(section, key, QString::number(value));
}

bool IniFile::save() const
{
    QString text;
    for (const auto& s : m_sections) {
        text += QLatin1Char('[') + s.name + QStringLiteral("]\r\n");
        for (const auto& e : s.entries)
            text += e.key + QLatin1Char('=') + e.value + QStringLiteral("\r\n");
        text += QStringLiteral("\r\n");
    }
    QSaveFile f(m_path);
    if (!f.open(QIODevice::WriteOnly)) return false;
    f.write(text.toUtf8());
    // QSaveFile writes to a temporary file and replaces the real one only here; an earlier write
    // error makes commit() fail and leaves the old file.
    return f.commit();
}
