#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace sky {

// The game's log: plain lines to standard error, also kept for the automation console until read.
class Log {
  public:
    void line(std::string_view text);
    // The lines written since the last call.
    std::vector<std::string> drain();
    void setEcho(bool toStderr) { echo_ = toStderr; }

  private:
    std::vector<std::string> unread_;
    bool echo_ = true;
};

} // namespace sky
