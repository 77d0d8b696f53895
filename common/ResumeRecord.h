#pragma once

#include "common/FlashControl.h"
#include "common/IniFile.h"

#include <QString>

#include <cstdint>

namespace vdn {

// The movie and frame a player shows at exit, kept in section ResumeInfo for
// whichever player next starts without a movie. All three players share it.
struct ResumeRecord {
    QString movie;
    std::int32_t position = 0;
};

// The stored path is read whole, however long: a path cut short would name
// another file. A missing record gives an empty movie at frame 0.
[[nodiscard]] ResumeRecord iniRead4(const IniFile& file);

// Hands the stored movie and frame to the control and plays, whatever they
// are: an empty or vanished movie is the control's to refuse.
void ResumePlay(FlashControl& control, const IniFile& file);

// The players' resume at start-up: only a player started without a movie,
// whose Movie still reads "file://" alone, continues the stored one.
void resumeWhenStartedWithoutMovie(FlashControl& control, const IniFile& file);

// The record of what the control shows now.
[[nodiscard]] ResumeRecord resumeRecordOf(const FlashControl& control);

// Writes FilePath, then Position in full 32-bit decimal.
void ResumeWrite(const IniFile& file, const ResumeRecord& record);

} // namespace vdn
