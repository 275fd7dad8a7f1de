/*
 * Computes the set's keys: each text is hashed twice, byte by byte, as a polynomial modulo 2^61 -
 * 1, using the two bases drawn at construction.
 */
#include "update/FolderSet.h"

#include <random>

namespace {

// The Mersenne prime 2^61 - 1: products of two residues fit 128 bits and reduce with shifts.
constexpr std::uint64_t kModulus = (std::uint64_t{1} << 61) - 1;

__extension__ typedef unsigned __int128 Wide;

// Gives (a*b + c) mod 2^61 - 1. Because 2^61 is 1 modulo it, the high bits fold onto the low ones;
// for example, 2^61 + 5 folds to 5 + 1 = 6.
std::uint64_t MultiplyAdd(std::uint64_t a, std::uint64_t b, std::uint64_t c)
{
    Wide product = static_cast<Wide>(a) * b + c;
    std::uint64_t reduced = static_cast<std::uint64_t>(product & kModulus) + static_cast<std::uint64_t>(product >> 61);
    reduced = (reduced & kModulus) + (reduced >> 61);
    return reduced >= kModulus ? reduced - kModulus : reduced;
}

std::uint64_t RandomBase(std::random_device& random)
{
    std::uint64_t drawn = (std::uint64_t{random()} << 32) | random();
    // Bases fall between 256 and 2^61 - 258.
    return (drawn % (kModulus - 512)) + 256;
}

}  // namespace

FolderSet::FolderSet()
{
    std::random_device random;
    m_firstBase = RandomBase(random);
    m_secondBase = RandomBase(random);
}

FolderSet::Key FolderSet::Extended(Key key, unsigned char byte) const
{
    // Every byte counts one more than its value, so that no text starts with a zero digit.
    return {MultiplyAdd(key.first, m_firstBase, byte + 1u), MultiplyAdd(key.second, m_secondBase, byte + 1u)};
}

std::optional<size_t> FolderSet::LongestKnown(std::string_view folder) const
{
    std::optional<size_t> known;
    if (m_keys.empty())
        return known;
    Key key{0, 0};
    for (size_t end = 0;; ++end) {
        // A start is looked up only where it ends, before its next byte is added, so known ends as
        // the longest match.
        if ((end == folder.size() || folder[end] == '/') && m_keys.count(key))
            known = end;
        if (end == folder.size())
            return known;
        key = Extended(key, static_cast<unsigned char>(folder[end]));
    }
}

void FolderSet::Insert(std::string_view folder)
{
    Key key{0, 0};
    for (char byte : folder)
        key = Extended(key, static_cast<unsigned char>(byte));
    // Only the whole text's key is stored; its starts stay unknown unless they are inserted
    // themselves.
    m_keys.insert(key);
}
