#pragma once

#include <QLineEdit>

#include <cstdint>
#include <functional>

namespace vdn {

// The players' hidden text box `Text1`: it holds the keyboard focus, hands
// every key to the key-down handler as a virtual-key code, and collects the
// characters typed, commands included, as the frame entry.
class KeyCaptureBox : public QLineEdit {
public:
    using KeyDownHandler = std::function<void(std::int16_t& keyCode)>;

    explicit KeyCaptureBox(QWidget* parent = nullptr);

    void setKeyDownHandler(KeyDownHandler handler) { m_keyDown = std::move(handler); }

    // Whenever `source` gets the focus and `redirect` says so, the focus moves
    // on to this box, so clicks still reach `source` but the keys do not.
    void takeFocusFrom(QWidget& source, std::function<bool()> redirect);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    KeyDownHandler m_keyDown;
    QWidget* m_focusSource = nullptr;
    std::function<bool()> m_redirectFocus;
};

} // namespace vdn
