/*
 * Packs progress values into tagged texts for a StringStorage and parses them back. Both getters
 * and hasKey go through read, so an entry that fails to parse looks absent to all three.
 */
#include "engine/store/StringStorageStore.h"

#include <charconv>

namespace sky {

StringStorageStore::StringStorageStore(StringStorage& storage, std::string prefix)
    : storage_(storage), prefix_(std::move(prefix)) {}

std::optional<StringStorageStore::Entry> StringStorageStore::read(std::string_view key) const {
    std::optional<std::string> raw = storage_.get(prefix_ + std::string(key));
    // The shortest valid entry is two characters: "s:" is a present, empty text, while "i:" has no
    // digits and is dropped below.
    if (!raw || raw->size() < 2 || (*raw)[1] != ':') return std::nullopt;
    Entry e;
    std::string_view body = std::string_view(*raw).substr(2);
    if ((*raw)[0] == 's') {
        e.text = std::string(body);
        return e;
    }
    if ((*raw)[0] != 'i' || body.empty()) return std::nullopt;
    auto [end, ec] = std::from_chars(body.data(), body.data() + body.size(), e.number);
    // The number must fill the whole body and fit 64 bits, so "i:42x" counts as absent instead of
    // reading as 42.
    if (ec != std::errc() || end != body.data() + body.size()) return std::nullopt;
    e.isInt = true;
    return e;
}

bool StringStorageStore::hasKey(std::string_view key) const {
    return read(key).has_value();
}

int64_t StringStorageStore::getInt(std::string_view key) const {
    std::optional<Entry> e = read(key);
    // A key holding text reads as 0 here, though hasKey says true.
    return e && e->isInt ? e->number : 0;
}

bool StringStorageStore::setInt(std::string_view key, int64_t value) {
    return storage_.set(prefix_ + std::string(key), "i:" + std::to_string(value));
}

std::string StringStorageStore::getString(std::string_view key) const {
    std::optional<Entry> e = read(key);
    return e && !e->isInt ? e->text : std::string();
}

bool StringStorageStore::setString(std::string_view key, std::string_view value) {
    return storage_.set(prefix_ + std::string(key), "s:" + std::string(value));
}

} // namespace sky
