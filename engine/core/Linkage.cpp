#include "engine/core/Linkage.h"

#include "engine/core/InstanceName.h"

namespace vdn::core {

std::optional<std::uint16_t> linkedCharacterId(const swf::MovieDefinition& movie, std::string_view name)
{
    for (const swf::ExportedAsset& asset : movie.exports)
        if (sameName(asset.name, name))
            return asset.characterId;
    for (const swf::ImportedAssets& imported : movie.imports)
        for (const swf::ExportedAsset& asset : imported.assets)
            if (sameName(asset.name, name))
                return asset.characterId;
    return std::nullopt;
}

std::vector<std::string_view> linkageNames(const swf::MovieDefinition& movie, std::uint16_t characterId)
{
    std::vector<std::string_view> names;
    for (const swf::ExportedAsset& asset : movie.exports)
        if (asset.characterId == characterId)
            names.push_back(asset.name);
    for (const swf::ImportedAssets& imported : movie.imports)
        for (const swf::ExportedAsset& asset : imported.assets)
            if (asset.characterId == characterId)
                names.push_back(asset.name);
    return names;
}

} // namespace vdn::core
