/*
 * Keeps writes that an inner store refuses in a map and lets that map shadow the store until they
 * get through. Reads look in the map first and ask the inner store only for keys not found there.
 * Both setters meet in write(), where a success also drains the map through retry(), so one
 * accepted write can flush all the others.
 */
#include "engine/store/RetryingStore.h"

#include <cassert>
#include <utility>

namespace sky {

RetryingStore::RetryingStore(std::unique_ptr<ProgressStore> inner, Report report)
    : inner_(std::move(inner)), report_(std::move(report)) {
    assert(inner_ && "RetryingStore needs a store to write to");
}

bool RetryingStore::hasKey(std::string_view key) const {
    return unsaved_.find(key) != unsaved_.end() || inner_->hasKey(key);
}

int64_t RetryingStore::getInt(std::string_view key) const {
    auto it = unsaved_.find(key);
    if (it == unsaved_.end()) return inner_->getInt(key);
    // A kept value of the other type hides the inner one: with 7 stored and a refused text "x"
    // kept, this reads 0, not 7.
    const auto* value = std::get_if<int64_t>(&it->second);
    return value ? *value : 0;
}

std::string RetryingStore::getString(std::string_view key) const {
    auto it = unsaved_.find(key);
    if (it == unsaved_.end()) return inner_->getString(key);
    const auto* value = std::get_if<std::string>(&it->second);
    return value ? *value : std::string();
}

bool RetryingStore::setInt(std::string_view key, int64_t value) {
    return write(key, value);
}

bool RetryingStore::setString(std::string_view key, std::string_view value) {
    return write(key, std::string(value));
}

// The new value goes first: when the store refuses it, the older kept ones would be refused too and
// each refusal may have waited for a lock.
bool RetryingStore::write(std::string_view key, Value value) {
    std::string name(key);
    if (!writeThrough(name, value)) {
        unsaved_.insert_or_assign(std::move(name), std::move(value));
        // Uses `key`, since `name` has been moved into the map.
        noteFailure(key);
        return false;
    }
    // Must precede retry(), which would otherwise write the older value over the new one.
    unsaved_.erase(name); // the older kept value of this key is outdated now
    // The result is ignored because true speaks for this key only; others may still be kept.
    retry();
    return true;
}

bool RetryingStore::retry() {
    while (!unsaved_.empty()) {
        auto it = unsaved_.begin();
        if (!writeThrough(it->first, it->second)) {
            noteFailure(it->first);
            return false;
        }
        // Erased only once accepted, so a refusal leaves this entry and those after it kept.
        unsaved_.erase(it);
    }
    noteProgress();
    return true;
}

bool RetryingStore::writeThrough(const std::string& key, const Value& value) {
    if (const auto* number = std::get_if<int64_t>(&value)) return inner_->setInt(key, *number);
    return inner_->setString(key, std::get<std::string>(value));
}

void RetryingStore::noteFailure(std::string_view key) {
    // Only the first refused key of a failing spell is named.
    if (failing_) return;
    failing_ = true;
    if (report_)
        report_("progress could not be saved (the store refused '" + std::string(key) +
                "'); keeping it and trying again");
}

void RetryingStore::noteProgress() {
    if (!failing_) return;
    failing_ = false;
    if (report_) report_("progress saved again: the kept writes reached the store");
}

} // namespace sky
