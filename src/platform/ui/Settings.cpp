/*
 * Keeps settings as sections of key-value pairs in a text file, one line per value with section,
 * key and value separated by tabs and escaped with backslashes, and keeps the recent-file list
 * inside it. Settings holds what it read in data_ and records each set or removal in changes_.
 * Refresh and Save read the file again and lay changes_ over it before the table is written to a
 * temporary file that is renamed over the target. RecentFileList remembers what was opened and
 * removed here, so Merge can combine that with another writer's stored list before Save writes it
 * back.
 */
#include "platform/ui/Settings.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace ui {

namespace {

const char* const kRecentSection = "Recent File List";

// A backslash becomes a double backslash, so SplitLine can tell an escaped tab inside a field from
// the raw tab that separates fields.
std::string Escape(const std::string& s) {
    std::string out;
    for (char c : s) {
        switch (c) {
            case '\\': out += "\\\\"; break;
            case '\t': out += "\\t"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            default: out += c;
        }
    }
    return out;
}

// Splits one line into unescaped fields at raw tabs.
std::vector<std::string> SplitLine(const std::string& line) {
    // Starts with one empty field, so an empty line gives one field and "a<tab><tab>b" gives "a",
    // "", "b".
    std::vector<std::string> fields(1);
    for (size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (c == '\t') {
            fields.emplace_back();
        } else if (c == '\\' && i + 1 < line.size()) {
            const char n = line[++i];
            fields.back() += n == 't' ? '\t' : n == 'n' ? '\n' : n == 'r' ? '\r' : n;
        } else {
            fields.back() += c;
        }
    }
    return fields;
}

}  // namespace

std::string ConfigFolder(const std::string& appName) {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    std::string base;
    // Only an absolute XDG_CONFIG_HOME counts; a relative or empty one falls back to HOME, and
    // without HOME to the temporary folder.
    if (xdg && xdg[0] == '/') {
        base = xdg;
    } else if (const char* home = std::getenv("HOME"); home && home[0]) {
        base = std::string(home) + "/.config";
    } else {
        base = std::filesystem::temp_directory_path().string();
    }
    return base + "/" + appName;
}

bool Settings::ReadFile(Table& table) const {
    table.clear();
    std::error_code ec;
    // When the check fails, ec is set and exists gives false, so an unreadable folder is also read
    // as an empty store.
    if (!std::filesystem::exists(path_, ec)) return true;
    std::ifstream in(path_, std::ios::binary);
    if (!in) return false;
    std::string line;
    while (std::getline(in, line)) {
        // Drops the carriage return of a line with CRLF ending.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        std::vector<std::string> f = SplitLine(line);
        // Lines without exactly three fields are skipped rather than misread; a later line with
        // the same section and key overwrites an earlier one.
        if (f.size() != 3) continue;
        table[f[0]][f[1]] = f[2];
    }
    return true;
}

void Settings::ApplyChanges(Table& table) const {
    for (const auto& [where, value] : changes_) {
        if (value) {
            table[where.first][where.second] = *value;
            continue;
        }
        // Removing a key absent on disk does nothing; a section left empty is erased so no empty
        // section stays in the table.
        auto s = table.find(where.first);
        if (s == table.end()) continue;
        s->second.erase(where.second);
        if (s->second.empty()) table.erase(s);
    }
}

bool Settings::WriteFile(const Table& table) const {
    // The process id in the name keeps two writers from sharing one temporary file. Because the
    // file sits beside the target, the rename replaces the target in one step.
    const std::string tmp = path_ + ".tmp." + std::to_string(::getpid());
    std::FILE* f = std::fopen(tmp.c_str(), "wb");
    if (!f) return false;
    std::string text = "# settings: section, key and value separated by tabs\n";
    for (const auto& [section, values] : table)
        for (const auto& [key, value] : values)
            text += Escape(section) + "\t" + Escape(key) + "\t" + Escape(value) + "\n";
    // Each later step still runs after a failure, so the file is always closed. fsync puts the
    // contents on disk before the rename makes them visible.
    bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    ok = std::fflush(f) == 0 && ok;
    ok = ::fsync(::fileno(f)) == 0 && ok;
    ok = std::fclose(f) == 0 && ok;
    if (ok) ok = std::rename(tmp.c_str(), path_.c_str()) == 0;
    // On failure only the temporary file goes; the target keeps its old contents.
    if (!ok) std::remove(tmp.c_str());
    return ok;
}

bool Settings::Load() {
    changes_.clear();
    return ReadFile(data_);
}

bool Settings::Refresh() {
    // Without a path nothing is read, and data_ and changes_ stay as they are.
    if (path_.empty()) return true;
    Table disk;
    if (!ReadFile(disk)) return false;
    ApplyChanges(disk);
    // Swapping only after a successful read leaves data_ untouched when the file cannot be read.
    data_.swap(disk);
    return true;
}

namespace {

// An exclusive lock on a folder for the lifetime of the object.
class FolderLock {
public:
    // A path without a folder part locks ".". If the folder cannot be opened, no lock is taken and
    // the object still constructs. The lock is released when the descriptor is closed.
    explicit FolderLock(const std::string& folder)
        : fd_(::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
        if (fd_ < 0) return;
        int rc;
        do rc = ::flock(fd_, LOCK_EX);
        while (rc != 0 && errno == EINTR);
    }
    ~FolderLock() {
        if (fd_ >= 0) ::close(fd_);
    }
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

private:
    int fd_;
};

}  // namespace

bool Settings::Save(const std::function<void(Settings&)>& merge) {
    if (path_.empty()) return false;
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path target(path_);
    // Errors from creating the folder are ignored here; they show later when WriteFile cannot open
    // its temporary file.
    if (target.has_parent_path()) fs::create_directories(target.parent_path(), ec);
    // The settings folder is locked while the file is merged and replaced.
    // Without the lock the merge still happens, only not serialised against
    // another writer.
    FolderLock lock(target.parent_path().string());
    if (!Refresh()) return false;
    // The merge runs on the refreshed table. Its Set and Remove calls also land in changes_, which
    // are cleared only after a successful write.
    if (merge) merge(*this);
    if (!WriteFile(data_)) return false;
    changes_.clear();
    return true;
}

bool Settings::Has(const std::string& section, const std::string& key) const {
    auto s = data_.find(section);
    return s != data_.end() && s->second.count(key) != 0;
}

bool Settings::Get(const std::string& section, const std::string& key, std::string& value) const {
    auto s = data_.find(section);
    if (s == data_.end()) return false;
    auto k = s->second.find(key);
    if (k == s->second.end()) return false;
    value = k->second;
    return true;
}

std::string Settings::GetString(const std::string& section, const std::string& key, const std::string& fallback) const {
    std::string v;
    return Get(section, key, v) ? v : fallback;
}

int Settings::GetInt(const std::string& section, const std::string& key, int fallback) const {
    std::string v;
    if (!Get(section, key, v)) return fallback;
    try {
        size_t used = 0;
        // The whole text must be a number: "12abc" or "12 " gives the fallback, and so does an
        // out-of-range value, through the exception.
        const int n = std::stoi(v, &used);
        return used == v.size() ? n : fallback;
    } catch (...) {
        return fallback;
    }
}

void Settings::SetString(const std::string& section, const std::string& key, const std::string& value) {
    data_[section][key] = value;
    // Recording the value in changes_ keeps it over whatever Refresh or Save read from disk.
    changes_[{section, key}] = value;
}

void Settings::SetInt(const std::string& section, const std::string& key, int value) {
    SetString(section, key, std::to_string(value));
}

void Settings::Remove(const std::string& section, const std::string& key) {
    // The removal is recorded even when the key is not loaded here, so a key another writer added
    // is removed on disk at Save.
    changes_[{section, key}] = std::nullopt;
    auto s = data_.find(section);
    if (s == data_.end()) return;
    s->second.erase(key);
    if (s->second.empty()) data_.erase(s);
}

std::vector<std::string> Settings::Keys(const std::string& section) const {
    std::vector<std::string> keys;
    auto s = data_.find(section);
    if (s != data_.end())
        for (const auto& [k, v] : s->second) keys.push_back(k);
    return keys;
}

void RecentFileList::Add(const std::string& path) {
    if (path.empty()) return;
    std::string full = path;
    std::error_code ec;
    // A relative path is stored absolute and normalised: "./x/../a.slb" from /home/u becomes
    // "/home/u/a.slb". When absolute fails, the path is kept as given.
    auto abs = std::filesystem::absolute(path, ec);
    if (!ec) full = abs.lexically_normal().string();
    files_.erase(std::remove(files_.begin(), files_.end(), full), files_.end());
    files_.insert(files_.begin(), full);
    if (static_cast<int>(files_.size()) > size_) files_.resize(size_);
    opened_.erase(std::remove(opened_.begin(), opened_.end(), full), opened_.end());
    opened_.insert(opened_.begin(), full);
    // A path added again after Remove must not stay in removed_, or Merge would drop it.
    removed_.erase(full);
}

void RecentFileList::Remove(int index) {
    if (index < 0 || index >= Count()) return;
    const std::string path = files_[index];
    files_.erase(files_.begin() + index);
    opened_.erase(std::remove(opened_.begin(), opened_.end(), path), opened_.end());
    // Remembered so that Merge does not bring the path back from the stored list.
    removed_.insert(path);
}

// Example with size 4: opened_ {C}, stored {A, B, C, D}, removed_ {B} gives C, A, D.
void RecentFileList::Merge(const Settings& s) {
    RecentFileList stored(size_);
    stored.Load(s);
    std::vector<std::string> merged;
    auto take = [&](const std::string& path) {
        if (static_cast<int>(merged.size()) < size_ && !removed_.count(path) &&
            std::find(merged.begin(), merged.end(), path) == merged.end())
            merged.push_back(path);
    };
    for (const std::string& path : opened_) take(path);
    for (const std::string& path : stored.files_) take(path);
    files_ = merged;
}

std::string RecentFileList::MenuText(int index) const {
    if (index < 0 || index >= Count()) return "";
    // The leading "&" marks the number as the menu mnemonic. A lone "&" in the path is doubled so
    // it shows literally: "a&b" at index 0 gives "&1 a&&b".
    std::string text = "&";
    text += std::to_string(index + 1);
    text += ' ';
    for (char c : files_[index]) {
        text += c;
        if (c == '&') text += '&';
    }
    return text;
}

void RecentFileList::Load(const Settings& s) {
    files_.clear();
    opened_.clear();
    removed_.clear();
    // Reads only File1 to File<size>; a gap is allowed, while empty values and repeats are
    // skipped.
    for (int i = 1; i <= size_; ++i) {
        const std::string v = s.GetString(kRecentSection, "File" + std::to_string(i));
        if (!v.empty() && std::find(files_.begin(), files_.end(), v) == files_.end()) files_.push_back(v);
    }
}

void RecentFileList::Save(Settings& s) const {
    // Removing every key first keeps entries from a longer earlier list, such as File5, from
    // lingering. The removals are recorded as changes, so Save deletes them on disk too.
    for (const std::string& key : s.Keys(kRecentSection)) s.Remove(kRecentSection, key);
    for (int i = 0; i < Count(); ++i) s.SetString(kRecentSection, "File" + std::to_string(i + 1), files_[i]);
}

}  // namespace ui
