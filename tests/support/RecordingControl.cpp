#include "tests/support/RecordingControl.h"

namespace vdn::test {

namespace {

QString describe(const QVariant& value) { return value.toString(); }

} // namespace

QString RecordingControl::memberName(std::int32_t member)
{
    switch (member) {
    case dispid::Movie: return QStringLiteral("Movie");
    case dispid::Loop: return QStringLiteral("Loop");
    case dispid::FrameNum: return QStringLiteral("FrameNum");
    case dispid::Play: return QStringLiteral("Play");
    case dispid::Stop: return QStringLiteral("Stop");
    case dispid::Back: return QStringLiteral("Back");
    case dispid::Forward: return QStringLiteral("Forward");
    case dispid::Rewind: return QStringLiteral("Rewind");
    case dispid::ScaleMode: return QStringLiteral("ScaleMode");
    case dispid::BackgroundColor: return QStringLiteral("BackgroundColor");
    case dispid::TotalFrames: return QStringLiteral("TotalFrames");
    case dispid::Playing: return QStringLiteral("Playing");
    case dispid::GotoFrame: return QStringLiteral("GotoFrame");
    case dispid::Left: return QStringLiteral("Left");
    case dispid::Top: return QStringLiteral("Top");
    case dispid::Width: return QStringLiteral("Width");
    case dispid::Height: return QStringLiteral("Height");
    case dispid::Visible: return QStringLiteral("Visible");
    default: return QString::number(member);
    }
}

QVariant RecordingControl::get(std::int32_t member)
{
    log << QStringLiteral("get ") + memberName(member);
    if (failingMember == member)
        throw ControlError(member, "recorded failure");
    if (const auto found = values.find(member); found != values.end())
        return found->second;
    switch (member) {
    case dispid::Movie: return QString();
    case dispid::Loop:
    case dispid::Visible: return QVariant::fromValue<short>(VariantTrue);
    case dispid::BackgroundColor: return -1;
    case dispid::Playing: return QVariant::fromValue<short>(VariantFalse);
    default: return 0;
    }
}

void RecordingControl::put(std::int32_t member, const QVariant& value)
{
    log << QStringLiteral("put %1 %2").arg(memberName(member), describe(value));
    if (failingMember == member)
        throw ControlError(member, "recorded failure");
    values[member] = value;
}

QVariant RecordingControl::call(std::int32_t member, const QVariantList& arguments)
{
    QString line = QStringLiteral("call ") + memberName(member);
    for (const QVariant& argument : arguments)
        line += QLatin1Char(' ') + describe(argument);
    log << line;
    if (failingMember == member)
        throw ControlError(member, "recorded failure");
    return {};
}

QStringList RecordingControl::callsTo(const QString& member) const
{
    QStringList lines;
    for (const QString& line : log)
        if (line.section(QLatin1Char(' '), 1, 1) == member)
            lines << line;
    return lines;
}

} // namespace vdn::test
