/*
 * Holds registration keys and their values in memory and moves them to and from a text file. load
 * rebuilds the list through createKey and setValue, the same calls used for edits, so repeated
 * keys and names merge on the way in. save writes the keys in list order, and an edit reaches the
 * disk only through it.
 */
#include "sms/registry.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <pwd.h>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace quistel {
namespace {

char lower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

bool sameName(const std::string &a, const std::string &b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [](char x, char y) { return lower(x) == lower(y); });
}

// The backslash test keeps siblings apart: CLSID\AB is not below CLSID\A, but CLSID\A\B is. A path
// is not below itself.
bool isBelow(const std::string &path, const std::string &parent) {
    return path.size() > parent.size() && path[parent.size()] == '\\' &&
           sameName(path.substr(0, parent.size()), parent);
}

std::string quote(const std::string &text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '\\' || c == '"') out += '\\';
        // A raw newline would split the entry over two lines, and load reads one entry per line.
        if (c == '\n') {
            out += "\\n";
            continue;
        }
        out += c;
    }
    return out + '"';
}

// Reads a quoted text from pos; pos ends after the closing quote.
bool unquote(const std::string &line, size_t &pos, std::string &out) {
    if (pos >= line.size() || line[pos] != '"') return false;
    out.clear();
    for (++pos; pos < line.size(); ++pos) {
        char c = line[pos];
        if (c == '"') {
            ++pos;
            return true;
        }
        if (c == '\\') {
            if (++pos >= line.size()) return false;
            // Undoes quote: \n becomes a newline, and a backslash before another character yields
            // that character.
            c = line[pos] == 'n' ? '\n' : line[pos];
        }
        out += c;
    }
    return false;
}

bool makeDirs(const std::string &dir) {
    if (dir.empty()) return true;
    struct stat st;
    if (stat(dir.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
    auto slash = dir.find_last_of('/');
    // Parents are made first; slash > 0 ends the recursion at the root directory.
    if (slash != std::string::npos && slash > 0 && !makeDirs(dir.substr(0, slash))) return false;
    // EEXIST counts as success, since another process may create the directory between stat and
    // mkdir.
    return mkdir(dir.c_str(), 0700) == 0 || errno == EEXIST;
}

}  // namespace

RegistryFile::Key *RegistryFile::find(const std::string &path) {
    for (Key &k : keys_)
        if (sameName(k.path, path)) return &k;
    return nullptr;
}

bool RegistryFile::load(const std::string &file) {
    keys_.clear();
    std::ifstream in(file, std::ios::binary);
    // A missing file is an empty registry, not an error; another cause of a failed open returns
    // false.
    if (!in) return errno == ENOENT;
    std::string line;
    Key *current = nullptr;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == ';') continue;
        if (line[0] == '[') {
            if (line.size() < 3 || line.back() != ']') return false;
            createKey(line.substr(1, line.size() - 2));
            // Looked up after createKey, because push_back may move the keys and a repeated
            // heading has to reach the key already there.
            current = find(line.substr(1, line.size() - 2));
            continue;
        }
        if (!current) return false;
        std::string name, data;
        size_t pos = 0;
        if (line[0] == '@')
            pos = 1;
        else if (!unquote(line, pos, name))
            return false;
        if (pos >= line.size() || line[pos] != '=') return false;
        ++pos;
        if (!unquote(line, pos, data) || pos != line.size()) return false;
        // The key exists, so setValue adds none and current stays valid. A repeated name takes the
        // later data.
        setValue(current->path, name, data);
    }
    return !in.bad();
}

bool RegistryFile::save(const std::string &file) const {
    std::ostringstream text;
    text << "; Quistel registration entries (classes root)\n";
    for (const Key &k : keys_) {
        text << '\n' << '[' << k.path << "]\n";
        for (const Value &v : k.values)
            text << (v.name.empty() ? std::string("@") : quote(v.name)) << '=' << quote(v.data)
                 << '\n';
    }
    const std::string body = text.str();

    auto slash = file.find_last_of('/');
    if (slash != std::string::npos && !makeDirs(file.substr(0, slash))) return false;
    // In the same directory, so that the rename stays on one file system and replaces the old file
    // in one step.
    const std::string temp = file + ".new";
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    size_t done = 0;
    while (done < body.size()) {
        ssize_t n = ::write(fd, body.data() + done, body.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += size_t(n);
    }
    // The data must be on disk before the rename, or a crash could leave the final name on an
    // incomplete file.
    bool ok = done == body.size() && ::fsync(fd) == 0;
    int saved = errno;
    ok = ::close(fd) == 0 && ok;
    if (ok && std::rename(temp.c_str(), file.c_str()) == 0) return true;
    saved = errno ? errno : saved;
    ::unlink(temp.c_str());
    // unlink may change errno, which the caller reads for the cause of the failure.
    errno = saved;
    return false;
}

void RegistryFile::createKey(const std::string &path) {
    if (!find(path)) keys_.push_back({path, {}});
}

void RegistryFile::setValue(const std::string &path, const std::string &name,
                            const std::string &data) {
    createKey(path);
    Key *k = find(path);
    for (Value &v : k->values)
        if (sameName(v.name, name)) {
            v.data = data;
            return;
        }
    k->values.push_back({name, data});
}

void RegistryFile::deleteTree(const std::string &path) {
    std::erase_if(keys_, [&](const Key &k) { return sameName(k.path, path) || isBelow(k.path, path); });
}

std::string registryFilePath() {
    if (const char *p = std::getenv("QUISTEL_REGISTRY"); p && *p) return p;
    std::string base;
    // A relative XDG_CONFIG_HOME is ignored and HOME is tried next.
    if (const char *x = std::getenv("XDG_CONFIG_HOME"); x && *x == '/') {
        base = x;
    } else {
        const char *home = std::getenv("HOME");
        if (!home || !*home) {
            const passwd *pw = getpwuid(getuid());
            home = pw ? pw->pw_dir : "/tmp";
        }
        base = std::string(home) + "/.config";
    }
    return base + "/Quistel/registry.reg";
}

}  // namespace quistel
