#include "engine/swf/MovieAttributes.h"

#include "engine/swf/Reader.h"

namespace vdn::swf {

FileAttributes readFileAttributes(Reader& body)
{
    FileAttributes attributes;
    body.readUB(1);
    attributes.useDirectBlit = body.readFlag();
    attributes.useGpu = body.readFlag();
    attributes.hasMetadata = body.readFlag();
    attributes.actionScript3 = body.readFlag();
    body.readUB(2);
    attributes.useNetwork = body.readFlag();
    // 24 reserved bits follow; writers of SWF 8 sometimes leave them out.
    return attributes;
}

ScriptLimits readScriptLimits(Reader& body)
{
    ScriptLimits limits;
    limits.maxRecursionDepth = body.readU16();
    limits.scriptTimeoutSeconds = body.readU16();
    return limits;
}

std::vector<ExportedAsset> readExportAssets(Reader& body)
{
    const std::size_t count = body.readU16();
    std::vector<ExportedAsset> assets;
    body.reserveRecords(assets, count, 3, "exported assets");
    for (std::size_t i = 0; i < count; ++i) {
        ExportedAsset asset;
        asset.characterId = body.readU16();
        asset.name = body.readString();
        assets.push_back(std::move(asset));
    }
    return assets;
}

SceneAndFrameLabelData readSceneAndFrameLabelData(Reader& body)
{
    SceneAndFrameLabelData data;
    const std::size_t sceneCount = body.readEncodedU32();
    body.reserveRecords(data.scenes, sceneCount, 2, "scenes");
    for (std::size_t i = 0; i < sceneCount; ++i) {
        Scene scene;
        scene.firstFrame = body.readEncodedU32();
        scene.name = body.readString();
        data.scenes.push_back(std::move(scene));
    }
    const std::size_t labelCount = body.readEncodedU32();
    body.reserveRecords(data.labels, labelCount, 2, "frame labels");
    for (std::size_t i = 0; i < labelCount; ++i) {
        SceneLabel label;
        label.frame = body.readEncodedU32();
        label.name = body.readString();
        data.labels.push_back(std::move(label));
    }
    return data;
}

} // namespace vdn::swf
