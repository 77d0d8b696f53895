#include "common/ResumeRecord.h"

#include "common/SettingsKeys.h"

namespace vdn {

ResumeRecord iniRead4(const IniFile& file)
{
    return {QString::fromStdString(file.readString(SettingsSection::ResumeInfo, SettingsKey::FilePath)),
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
