#pragma once

#include <QString>
#include <QStringList>

namespace vdn {

// The players take their whole command line as one movie path: the
// arguments after the program's name, joined by single spaces.
[[nodiscard]] QString commandLineText(const QStringList& argumentsAfterProgram);

// Removes one pair of double quotes that encloses the whole text, as the
// shell's association passes a path with blanks; any other text is kept.
[[nodiscard]] QString PathUnquoteSpaces(const QString& text);

// The Movie text for a command line: "file://" and the unquoted path.
[[nodiscard]] QString movieFromCommandLine(const QString& commandLine);

} // namespace vdn
