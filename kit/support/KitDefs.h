#pragma once
// The kit's plain types, status codes and constants. Numeric values that appear in
// the application's own code (message codes, resizing modes, window flags) are fixed here.

#include <cstdint>
#include <sys/types.h>

using int32 = std::int32_t;
using uint32 = std::uint32_t;
using status_t = std::int32_t;
using thread_id = std::int32_t;

// Status codes: B_OK is success, everything else is negative.
enum : status_t {
    B_OK = 0,
    B_ERROR = -1,
    B_BAD_VALUE = -2,
    B_NAME_NOT_FOUND = -3,
    B_BAD_INDEX = -4,
    B_ENTRY_NOT_FOUND = -5,
    B_PERMISSION_DENIED = -6,
    B_IS_A_DIRECTORY = -7,
    B_BAD_TYPE = -8,
    B_NO_INIT = -9,
    B_IO_ERROR = -10,
    B_BAD_PORT_ID = -11,
};

// A message code is the 32-bit value of four characters, the first in the top byte.
constexpr uint32 FourCC(const char (&c)[5])
{
    return (uint32(std::uint8_t(c[0])) << 24) | (uint32(std::uint8_t(c[1])) << 16)
        | (uint32(std::uint8_t(c[2])) << 8) | uint32(std::uint8_t(c[3]));
}

enum : uint32 {
    B_SIMPLE_DATA = FourCC("DATA"),
    B_REFS_RECEIVED = FourCC("_REF"),
    B_ABOUT_REQUESTED = FourCC("_ABR"),
    B_QUIT_REQUESTED = FourCC("_QRQ"),
    B_ZOOM = FourCC("_ZOM"),
};

// Resizing modes: one rule for each edge of a view, packed as top, left, bottom, right
// (four bits each). An edge keeps its distance to the parent's top, left, bottom or right
// side, or to its centre line.
enum : uint32 {
    kFollowTopSide = 1,
    kFollowLeftSide = 2,
    kFollowBottomSide = 3,
    kFollowRightSide = 4,
    kFollowCentre = 5,
};
constexpr uint32 FollowRule(uint32 top, uint32 left, uint32 bottom, uint32 right)
{
    return (top << 12) | (left << 8) | (bottom << 4) | right;
}
enum : uint32 {
    B_FOLLOW_NONE = 0,
    B_FOLLOW_LEFT = FollowRule(0, kFollowLeftSide, 0, kFollowLeftSide),
    B_FOLLOW_RIGHT = FollowRule(0, kFollowRightSide, 0, kFollowRightSide),
    B_FOLLOW_LEFT_RIGHT = FollowRule(0, kFollowLeftSide, 0, kFollowRightSide),
    B_FOLLOW_H_CENTER = FollowRule(0, kFollowCentre, 0, kFollowCentre),
    B_FOLLOW_TOP = FollowRule(kFollowTopSide, 0, kFollowTopSide, 0),
    B_FOLLOW_BOTTOM = FollowRule(kFollowBottomSide, 0, kFollowBottomSide, 0),
    B_FOLLOW_TOP_BOTTOM = FollowRule(kFollowTopSide, 0, kFollowBottomSide, 0),
    B_FOLLOW_V_CENTER = FollowRule(kFollowCentre, 0, kFollowCentre, 0),
    B_FOLLOW_ALL = FollowRule(kFollowTopSide, kFollowLeftSide, kFollowBottomSide, kFollowRightSide),
    B_FOLLOW_ALL_SIDES = B_FOLLOW_ALL,
};

// View flags.
enum : uint32 {
    B_WILL_DRAW = 0x20000000,
    B_NAVIGABLE = 0x02000000,
    B_FRAME_EVENTS = 0x04000000,
};

// Windows.
enum window_type { B_UNTYPED_WINDOW = 0, B_TITLED_WINDOW = 1, B_MODAL_WINDOW = 3, B_DOCUMENT_WINDOW = 11 };
enum : uint32 {
    B_NOT_RESIZABLE = 0x00000002,
    B_NOT_ZOOMABLE = 0x00000008,
    B_ASYNCHRONOUS_CONTROLS = 0x00080000,
    B_CURRENT_WORKSPACE = 0,
};

// Menus.
enum menu_layout { B_ITEMS_IN_ROW = 0, B_ITEMS_IN_COLUMN = 1, B_ITEMS_IN_MATRIX = 2 };

// Alerts.
enum alert_type {
    B_EMPTY_ALERT = 0,
    B_INFO_ALERT = 1,
    B_IDEA_ALERT = 2,
    B_WARNING_ALERT = 3,
    B_STOP_ALERT = 4
};
enum button_width { B_WIDTH_AS_USUAL = 0, B_WIDTH_FROM_WIDEST = 1, B_WIDTH_FROM_LABEL = 2 };
enum button_spacing { B_EVEN_SPACING = 0, B_OFFSET_SPACING = 1 };

// Keys.
enum : char { B_ENTER = '\n', B_ESCAPE = 0x1b };

// Files.
enum : uint32 { B_READ_ONLY = 0 };
enum file_panel_mode { B_OPEN_PANEL = 0, B_SAVE_PANEL = 1 };
