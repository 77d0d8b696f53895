#pragma once

#include "common/IniFile.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <sstream>
#include <string>

namespace vdn::test {

// A fresh folder holding (or not) a settings file with given bytes.
class SettingsFolder {
public:
    SettingsFolder() { EXPECT_TRUE(m_dir.isValid()); }

    [[nodiscard]] QString folder() const { return m_dir.path(); }
    [[nodiscard]] QString filePath() const { return m_dir.filePath(QStringLiteral("vdnset.ini")); }
    [[nodiscard]] IniFile file() const { return IniFile(filePath()); }

    void writeBytes(const std::string& bytes) const
    {
        std::ofstream out(filePath().toStdString(), std::ios::binary | std::ios::trunc);
        out << bytes;
        ASSERT_TRUE(out.good());
    }

    // nullopt when the file does not exist.
    [[nodiscard]] std::optional<std::string> readBytes() const
    {
        std::ifstream in(filePath().toStdString(), std::ios::binary);
        if (!in)
            return std::nullopt;
        std::ostringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    }

    // Everything in the folder but the settings file and its lock, such as a
    // temporary file a write left behind.
    [[nodiscard]] QStringList strayEntries() const
    {
        QStringList entries = QDir(folder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        entries.removeAll(QStringLiteral("vdnset.ini"));
        entries.removeAll(QStringLiteral("vdnset.ini.lock"));
        return entries;
    }

private:
    QTemporaryDir m_dir;
};

} // namespace vdn::test
