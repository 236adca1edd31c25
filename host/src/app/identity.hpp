// Compiled-in identity of the application and the record of its one window.
// Nothing here is configurable at run time: the host has no settings file.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace lumora::app {

struct Identity {
    std::string_view product_name;
    std::string_view version;
    std::string_view identifier;
    std::string_view description;
    std::string_view authors;
    std::array<std::string_view, 5> bundle_icons;
};

inline constexpr Identity kIdentity{
    .product_name = "万特利",
    .version = "1.7.4",
    .identifier = "org.lumora.desktop",
    .description = "万特利桌面客户端",
    .authors = "lumora",
    .bundle_icons = {"icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png",
                     "icons/icon.icns", "icons/icon.ico"},
};

// The page recognises the desktop host by the LumoraApp token; its "1.0" is
// fixed on purpose and does not follow the application version.
inline constexpr std::string_view kUserAgent =
    "Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/605.1.15 (KHTML, like Gecko) "
    "Version/17.4 Safari/605.1.15 LumoraApp/1.0 (desktop; macos)";

struct LogicalSize {
    double width;
    double height;
    friend bool operator==(const LogicalSize&, const LogicalSize&) = default;
};

enum class TitleBarStyle { Visible, Overlay };

struct WindowRecord {
    std::string_view label;
    std::string_view address;  // relative to the in-app origin
    std::string_view title;
    LogicalSize inner_size;
    LogicalSize min_inner_size;
    bool visible_at_creation;
    TitleBarStyle title_bar_style;
    bool hidden_title;
    bool decorations;
    bool shadow;
    bool resizable;
    bool maximizable;
    bool minimizable;
    bool closable;
    bool focused;
    bool file_drop_enabled;
    bool incognito;
    bool zoom_hotkeys;
    std::string_view user_agent;
};

inline constexpr WindowRecord kMainWindow{
    .label = "main",
    .address = "index.html",
    .title = "万特利 · 账号交易平台",
    .inner_size = {1280, 800},
    .min_inner_size = {1024, 640},
    .visible_at_creation = false,
    .title_bar_style = TitleBarStyle::Overlay,
    .hidden_title = true,
    .decorations = true,
    .shadow = true,
    .resizable = true,
    .maximizable = true,
    .minimizable = true,
    .closable = true,
    .focused = true,
    .file_drop_enabled = true,
    .incognito = false,
    .zoom_hotkeys = false,
    .user_agent = kUserAgent,
};

// The origin the page is served from. It must never change between runs or
// versions: the page's local storage is keyed by it and has to survive updates.
inline constexpr std::string_view kAppScheme = "lumora";
inline constexpr std::string_view kAppOrigin = "lumora://app";

// The 32x32 window icon, RGBA, drawn from the brand mark at build time.
extern const std::array<std::uint8_t, 32 * 32 * 4> kWindowIconRgba;

}  // namespace lumora::app
