#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vdn::avm1 {

// A file the user picked in an open dialog, as FileReference shows it.
struct ChosenFile {
    std::string name;
    // The file's place for the player; never shown to the movie.
    std::string localPath;
    double size = 0;
    // Milliseconds since 1970, UTC.
    double creationDate = 0;
    double modificationDate = 0;
};

// One entry of FileReference.browse's list: "Images", "*.jpg;*.png".
struct FileFilter {
    std::string description;
    std::string extension;
};

// The dialogs a movie may open through FileReference. They are the only way
// a movie reaches a local file: the user picks it, the movie never names it.
class FileDialogs {
public:
    virtual ~FileDialogs() = default;

    // Nothing when the user cancelled; otherwise one file, or any number
    // when `multiple` is set.
    [[nodiscard]] virtual std::optional<std::vector<ChosenFile>> open(const std::vector<FileFilter>& filters,
                                                                      bool multiple) = 0;
    // Where a download goes; nothing when the user cancelled.
    // suggestedName: the name the movie proposed.
    [[nodiscard]] virtual std::optional<ChosenFile> save(const std::string& suggestedName) = 0;
    // The content of a file picked in open(), for an upload; nothing when it
    // cannot be read.
    [[nodiscard]] virtual std::optional<std::vector<std::uint8_t>> read(const ChosenFile& file) = 0;
    // Puts a download into the file picked in save(); false when that failed.
    virtual bool write(const ChosenFile& file, const std::vector<std::uint8_t>& bytes) = 0;
};

} // namespace vdn::avm1
