// The settings store (in place of a registry): sections of key-value pairs in
// one file under the user's configuration folder, written atomically; and the
// recent-file list kept in it.
//
// The file is shared: the user may edit it while the program runs, and
// several programs may run at once. The store therefore keeps what this
// program set or removed apart from what it read; Refresh and Save read the
// file as it is on disk and lay those changes over it, so a line another
// writer added (or a setting this program does not manage) is never dropped.
// Save locks the file's folder so that two writers merge one after the
// other.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace ui {

// "$XDG_CONFIG_HOME/<app>" or "$HOME/.config/<app>" (no trailing separator).
std::string ConfigFolder(const std::string& appName);

class Settings {
public:
    Settings() = default;
    explicit Settings(std::string path) : path_(std::move(path)) {}

    const std::string& Path() const { return path_; }
    void SetPath(std::string path) { path_ = std::move(path); }

    // Reads the file; a missing file is an empty store (true). False when the
    // file exists but cannot be read. Forgets the changes not yet saved.
    bool Load();
    // Reads the file again and lays this store's unsaved changes over it
    // (what other writers did since shows; nothing set here is lost).
    bool Refresh();
    // Under the lock: the file as it is on disk, this store's changes over
    // it, then `merge` (which may set more), written to a temporary file
    // beside the target and renamed over it, creating the folder first.
    // False on any failure (the changes stay pending).
    bool Save(const std::function<void(Settings&)>& merge = {});

    bool Has(const std::string& section, const std::string& key) const;
    // Value, or nothing when absent.
    bool Get(const std::string& section, const std::string& key, std::string& value) const;
    std::string GetString(const std::string& section, const std::string& key, const std::string& fallback = "") const;
    int GetInt(const std::string& section, const std::string& key, int fallback = 0) const;
    void SetString(const std::string& section, const std::string& key, const std::string& value);
    void SetInt(const std::string& section, const std::string& key, int value);
    void Remove(const std::string& section, const std::string& key);
    std::vector<std::string> Keys(const std::string& section) const;

private:
    using Table = std::map<std::string, std::map<std::string, std::string>>;
    bool ReadFile(Table& table) const;
    void ApplyChanges(Table& table) const;
    bool WriteFile(const Table& table) const;

    std::string path_;
    Table data_;
    // What this store set (a value) or removed (nothing) since it was read.
    std::map<std::pair<std::string, std::string>, std::optional<std::string>> changes_;
};

// Most recently used files, newest first, at most 'size' entries.
class RecentFileList {
public:
    explicit RecentFileList(int size = 4) : size_(size) {}
    int Size() const { return size_; }
    int Count() const { return static_cast<int>(files_.size()); }
    const std::string& At(int index) const { return files_.at(index); }
    const std::vector<std::string>& Files() const { return files_; }
    // Moves an existing entry (same absolute path) to the front or inserts it.
    void Add(const std::string& path);
    void Remove(int index);
    // Menu text of entry i: "&1 path" (ampersands in the path doubled).
    std::string MenuText(int index) const;
    // Kept in section "Recent File List" as "File1" .. "File<size>".
    void Load(const Settings& s);
    void Save(Settings& s) const;
    // Joins the list stored in `s` (another program's, perhaps): the files
    // opened here since the list was read come first, then the stored ones
    // not removed here, newest first, at most 'size'.
    void Merge(const Settings& s);

private:
    int size_;
    std::vector<std::string> files_;
    std::vector<std::string> opened_;  // added here, newest first
    std::set<std::string> removed_;    // removed here
};

}  // namespace ui
