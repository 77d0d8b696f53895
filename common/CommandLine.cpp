#include "common/CommandLine.h"

namespace vdn {

QString commandLineText(const QStringList& argumentsAfterProgram) { return argumentsAfterProgram.join(QLatin1Char(' ')); }

QString PathUnquoteSpaces(const QString& text)
{
    // A lone quote both starts and ends the text, and so goes too.
    if (text.startsWith(QLatin1Char('"')) && text.endsWith(QLatin1Char('"')))
        return text.size() <= 2 ? QString() : text.mid(1, text.size() - 2);
    return text;
}

QString movieFromCommandLine(const QString& commandLine)
{
    return QStringLiteral("file://") + PathUnquoteSpaces(commandLine);
}

} // namespace vdn
