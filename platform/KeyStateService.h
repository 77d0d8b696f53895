#pragma once

namespace vdn::platform {

// Whether a key is held down at this moment, whichever widget of the program
// has the keyboard: the full-screen player's way out while the movie, not
// its command box, takes the keys.
class KeyStateService {
public:
    virtual ~KeyStateService() = default;
    [[nodiscard]] virtual bool escapeHeld() const = 0;
};

} // namespace vdn::platform
