#include "common/FlashControl.h"

namespace vdn {

namespace {

void invoke(ControlDispatch& dispatch, std::int32_t member) { dispatch.call(member, {}); }

} // namespace

std::int32_t FlashControl::getInt(std::int32_t member) const
{
    const QVariant value = m_dispatch.get(member);
    bool ok = false;
    const int result = value.toInt(&ok);
    if (!ok)
        throw ControlError(member, "the control gave no integer for member " + std::to_string(member));
    return result;
}

VariantBool FlashControl::getBool(std::int32_t member) const
{
    return getInt(member) != 0 ? VariantTrue : VariantFalse;
}

QString FlashControl::Movie() const { return m_dispatch.get(dispid::Movie).toString(); }
void FlashControl::setMovie(const QString& movie) { m_dispatch.put(dispid::Movie, movie); }
VariantBool FlashControl::Loop() const { return getBool(dispid::Loop); }
void FlashControl::setLoop(VariantBool loop) { m_dispatch.put(dispid::Loop, QVariant::fromValue<short>(loop)); }
std::int32_t FlashControl::FrameNum() const { return getInt(dispid::FrameNum); }
void FlashControl::setFrameNum(std::int32_t frame) { m_dispatch.put(dispid::FrameNum, frame); }
void FlashControl::Play() { invoke(m_dispatch, dispid::Play); }
void FlashControl::Stop() { invoke(m_dispatch, dispid::Stop); }
void FlashControl::Back() { invoke(m_dispatch, dispid::Back); }
void FlashControl::Forward() { invoke(m_dispatch, dispid::Forward); }
void FlashControl::Rewind() { invoke(m_dispatch, dispid::Rewind); }
void FlashControl::setScaleMode(std::int32_t mode) { m_dispatch.put(dispid::ScaleMode, mode); }
std::int32_t FlashControl::BackgroundColor() const { return getInt(dispid::BackgroundColor); }
void FlashControl::setBackgroundColor(std::int32_t color) { m_dispatch.put(dispid::BackgroundColor, color); }
std::int32_t FlashControl::TotalFrames() const { return getInt(dispid::TotalFrames); }
VariantBool FlashControl::Playing() const { return getBool(dispid::Playing); }
void FlashControl::GotoFrame(std::int32_t frame) { m_dispatch.call(dispid::GotoFrame, {frame}); }
void FlashControl::setLeft(float twips) { m_dispatch.put(dispid::Left, twips); }
void FlashControl::setTop(float twips) { m_dispatch.put(dispid::Top, twips); }
void FlashControl::setWidth(float twips) { m_dispatch.put(dispid::Width, twips); }
void FlashControl::setHeight(float twips) { m_dispatch.put(dispid::Height, twips); }
VariantBool FlashControl::Visible() const { return getBool(dispid::Visible); }
void FlashControl::setVisible(VariantBool visible) { m_dispatch.put(dispid::Visible, QVariant::fromValue<short>(visible)); }

} // namespace vdn
