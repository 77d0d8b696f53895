#include "common/SettingsKeys.h"

namespace vdn {

PlayerOptions readPlayerOptions(const IniFile& file)
{
    PlayerOptions options{};
    for (std::size_t index = 0; index < PlayerOptionCount; ++index)
        options[index] = file.readInt(SettingsSection::Veldorine3, PlayerOptionKeys[index], 0);
    return options;
}

} // namespace vdn
