#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <vector>

// A Windows-style INI file whose section and key names match without regard to case.
// Reads never fail: a missing or unreadable file simply has no keys, and so has a file far
// larger than any settings file (`tooLarge()`; it is then never written over). Reading takes a
// time linear in the file's size. Every write saves the file at once, keeping the other
// sections, keys and their order; a name or a value holding a line break is refused.
class IniFile {
public:
    static constexpr qint64 MaxBytes = 8 * 1024 * 1024; // real files hold a few hundred bytes

    explicit IniFile(QString path);

    const QString& path() const { return m_path; }
    void reload();
    bool tooLarge() const { return m_tooLarge; }

    bool contains(const QString& section, const QString& key) const;
    QString readString(const QString& section, const QString& key, const QString& def = QString()) const;
    int readInt(const QString& section, const QString& key, int def) const;

    // Writes and saves; returns false when the file could not be written or the text was refused.
    bool writeString(const QString& section, const QString& key, const QString& value);
    bool writeInt(const QString& section, const QString& key, int value);

private:
    struct Entry {
        QString key;
        QString value;
    };
    struct Section {
        QString name;
        std::vector<Entry> entries;
        QHash<QString, size_t> index; // folded key -> entry
    };
    Section* findSection(const QString& name);
    const Section* findSection(const QString& name) const;
    const Entry* findEntry(const QString& section, const QString& key) const;
    Section& sectionFor(const QString& name);
    static void set(Section& s, const QString& key, const QString& value);
    bool save() const;

    QString m_path;
    std::vector<Section> m_sections;
    QHash<QString, size_t> m_index; // folded section name -> section
    bool m_tooLarge = false;
};
