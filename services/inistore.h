#pragma once

#include <QString>

// Reads and writes keys of the program's INI files in the user's
// configuration folder ($XDG_CONFIG_HOME, else ~/.config). A write keeps every
// other section, key and comment of the file and replaces it atomically.
class IniStore {
public:
    static IniStore& instance();
    QString ReadKey(const QString& file, const QString& section, const QString& key,
                    const QString& defaultValue) const;
    void WriteKey(const QString& file, const QString& section, const QString& key,
                  const QString& value);
    QString PathOf(const QString& file) const;

private:
    IniStore() = default;
};
