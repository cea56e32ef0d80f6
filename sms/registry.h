// Registration entries kept in a file of our own in place of the system registry.
#pragma once

#include <string>
#include <vector>

namespace quistel {

// The keys and values under the classes root, as a .reg-style text file.
// Key paths and value names compare without regard to ASCII case.
class RegistryFile {
public:
    struct Value {
        std::string name;  // empty: the key's default value
        std::string data;
    };
    struct Key {
        std::string path;
        std::vector<Value> values;
    };

    // Empty when the file does not exist; false when it cannot be read or parsed.
    bool load(const std::string &file);
    // Writes beside the file and renames into place.
    bool save(const std::string &file) const;

    void createKey(const std::string &path);
    void setValue(const std::string &path, const std::string &name, const std::string &data);
    // Removes the key and every key below it.
    void deleteTree(const std::string &path);

    const std::vector<Key> &keys() const { return keys_; }

private:
    Key *find(const std::string &path);
    std::vector<Key> keys_;
};

// QUISTEL_REGISTRY, else Quistel/registry.reg in the user's configuration folder.
std::string registryFilePath();

}  // namespace quistel
