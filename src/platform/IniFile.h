#pragma once

#include <QString>
#include <QStringList>
#include <vector>

// A Windows-style INI file whose section and key names match without regard to case.
// Reads never fail: a missing or unreadable file simply has no keys. Every write saves
// the file at once, keeping the other sections, keys and their order.
class IniFile {
public:
    explicit IniFile(QString path);

    const QString& path() const { return m_path; }
    void reload();

    bool contains(const QString& section, const QString& key) const;
    QString readString(const QString& section, const QString& key, const QString& def = QString()) const;
    int readInt(const QString& section, const QString& key, int def) const;

    // Writes and saves; returns false when the file could not be written.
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
    };
    const Section* findSection(const QString& name) const;
    bool save() const;

    QString m_path;
    std::vector<Section> m_sections;
};
