#include "common/ResumeRecord.h"

#include "common/SettingsKeys.h"

namespace vdn {

namespace {

// The profile reader's buffer holds 1024 characters, one of them its end.
constexpr std::size_t StoredPathBytes = 1023;

// Cutting UTF-8 inside a character would leave a broken one at the end of
// the path; the cut goes back to the start of that character.
std::string cutToWholeCharacters(std::string text, std::size_t limit)
{
    if (text.size() <= limit)
        return text;
    std::size_t end = limit;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    text.resize(end);
    return text;
}

} // namespace

ResumeRecord iniRead4(const IniFile& file)
{
    const std::string path = file.readString(SettingsSection::ResumeInfo, SettingsKey::FilePath);
    return {QString::fromStdString(cutToWholeCharacters(path, StoredPathBytes)),
            file.readInt(SettingsSection::ResumeInfo, SettingsKey::Position, 0)};
}

void ResumePlay(FlashControl& control, const IniFile& file)
{
    const ResumeRecord record = iniRead4(file);
    control.setMovie(record.movie);
    control.setFrameNum(record.position);
    control.Play();
}

void resumeWhenStartedWithoutMovie(FlashControl& control, const IniFile& file)
{
    if (control.Movie() == QLatin1String("file://"))
        ResumePlay(control, file);
}

ResumeRecord resumeRecordOf(const FlashControl& control) { return {control.Movie(), control.FrameNum()}; }

void ResumeWrite(const IniFile& file, const ResumeRecord& record)
{
    file.writeString(SettingsSection::ResumeInfo, SettingsKey::FilePath, record.movie.toStdString());
    file.writeInt(SettingsSection::ResumeInfo, SettingsKey::Position, record.position);
}

} // namespace vdn
