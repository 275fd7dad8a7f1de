// The folders EnsureDirectory has handled, each known by its folded text (the path as the file
// functions see it: "/" between the parts, "." and ".." folded away). The set keeps a 128-bit
// key of each text, not the text: whatever the texts, deep or long, a folder costs the same few
// bytes. The keys are polynomial hashes with bases drawn for each set, so no list can be made to
// give two folders one key (the chance is below 2^-90 for any two texts the file system takes).
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <unordered_set>

class FolderSet {
public:
    FolderSet();

    // The length of the longest start of folder, ending at one of its "/" or at its end, that is
    // in the set; none when there is no such start.
    std::optional<size_t> LongestKnown(std::string_view folder) const;
    void Insert(std::string_view folder);
    size_t Size() const { return m_keys.size(); }

private:
    struct Key {
        std::uint64_t first;
        std::uint64_t second;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        size_t operator()(const Key& key) const noexcept { return key.first ^ (key.second * 0x9e3779b97f4a7c15ull); }
    };
    // Adds byte to the key of the text before it.
    Key Extended(Key key, unsigned char byte) const;

    std::uint64_t m_firstBase;
    std::uint64_t m_secondBase;
    std::unordered_set<Key, KeyHash> m_keys;
};
