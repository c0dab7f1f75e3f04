// The status footer: status text, the name of the shown text's encoding
// (right-click offers others), the buffer's byte count and a size grip.
// The texts live in the labels; the footer stores nothing itself.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/data/String.h"
#include "platform/ui/Event.h"
#include "platform/ui/ContainerControl.h"

namespace platform {
class Canvas;
class Graphics;
class Label;
class MenuItem;
class Separator;
struct Rect;
} // namespace platform

namespace tarnex {

class ContainerFooter : public platform::ContainerControl {
public:
    ContainerFooter();
    ~ContainerFooter() override;

    static const platform::PropertyTable& ClassProperties();
    const platform::PropertyTable& Properties() const override { return ClassProperties(); }

    platform::String StatusText() const;
    void StatusText(const platform::String& value);
    // Write-only: the byte count as "1 byte", "n bytes" or kilobytes.
    void BufferBytes(std::int64_t value);
    platform::String EncodingText() const;
    void EncodingText(const platform::String& value);

    virtual platform::Label& lbBytes() const;
    virtual platform::Canvas& cnGripImage() const;
    virtual platform::Separator& Separator1() const;
    virtual platform::Separator& Separator2() const;
    virtual platform::Label& lbEncoding() const;

    void cnGripImage_Paint(platform::Canvas& sender, platform::Graphics& g, const std::vector<platform::Rect>& areas);
    bool lbEncoding_ConstructContextualMenu(platform::Label& sender, platform::MenuItem& base, std::int64_t x,
                                            std::int64_t y);
    bool lbEncoding_ContextualMenuAction(platform::Label& sender, platform::MenuItem& hitItem);

    // The encoding name the user picked from the encoding label's menu.
    platform::Event<void(ContainerFooter&, const platform::String& name)> TextEncodingChanged;

protected:
    void _Layout() override;
    void _CreateControls0() override;

private:
    platform::Label& lbStatusText() const;
};

} // namespace tarnex
