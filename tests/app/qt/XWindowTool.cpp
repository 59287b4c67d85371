// What the end-to-end test needs of the X server beyond xdotool, which can neither read a
// selection nor press a close box without a window manager:
//   XWindowTool selection      prints the PRIMARY selection's text (exit 1 when there is none)
//   XWindowTool close <window> asks the window to close, as its close box does (WM_DELETE_WINDOW)
//   XWindowTool maximize <window> asks the window manager to maximize it, as its maximize
//                              button does (_NET_WM_STATE)
//   XWindowTool icon <window>  prints the sizes of the window's icon (_NET_WM_ICON), as title
//                              bars and task bars read it (exit 1 when it has none, or none
//                              with a pixel that shows)

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <string>
#include <xcb/xcb.h>

namespace {

xcb_atom_t Atom(xcb_connection_t* connection, const char* name)
{
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

// The next event of `type`, waiting at most five seconds for it; null when none came.
xcb_generic_event_t* WaitForEvent(xcb_connection_t* connection, uint8_t type)
{
    pollfd socket { xcb_get_file_descriptor(connection), POLLIN, 0 };
    for (int waited = 0; waited < 50;) {
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection)) {
            if ((event->response_type & 0x7f) == type)
                return event;
            std::free(event);
        }
        if (::poll(&socket, 1, 100) == 0)
            ++waited;
    }
    return nullptr;
}

int PrintSelection(xcb_connection_t* connection, xcb_screen_t* screen)
{
    const xcb_window_t window = xcb_generate_id(connection);
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 1, 1, 0,
        XCB_WINDOW_CLASS_INPUT_ONLY, screen->root_visual, 0, nullptr);
    const xcb_atom_t property = Atom(connection, "VURL_SELECTION");
    xcb_convert_selection(
        connection, window, XCB_ATOM_PRIMARY, Atom(connection, "UTF8_STRING"), property, XCB_CURRENT_TIME);
    xcb_flush(connection);
    auto* notify
        = reinterpret_cast<xcb_selection_notify_event_t*>(WaitForEvent(connection, XCB_SELECTION_NOTIFY));
    const bool converted = notify != nullptr && notify->property != XCB_ATOM_NONE;
    std::free(notify);
    if (!converted)
        return 1;
    xcb_get_property_reply_t* reply = xcb_get_property_reply(connection,
        xcb_get_property(connection, 1, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 1 << 16), nullptr);
    if (reply == nullptr)
        return 1;
    std::fwrite(xcb_get_property_value(reply), 1, size_t(xcb_get_property_value_length(reply)), stdout);
    std::free(reply);
    return 0;
}

// Sends `message` to `destination`; checked, so the server has taken it before this client goes.
int Send(xcb_connection_t* connection, xcb_window_t destination, uint32_t mask,
    const xcb_client_message_event_t& message)
{
    xcb_void_cookie_t sent = xcb_send_event_checked(
        connection, 0, destination, mask, reinterpret_cast<const char*>(&message));
    if (xcb_generic_error_t* error = xcb_request_check(connection, sent)) {
        std::fprintf(stderr, "send: X error %d\n", error->error_code);
        std::free(error);
        return 1;
    }
    xcb_flush(connection);
    return 0;
}

xcb_client_message_event_t MessageFor(xcb_connection_t* connection, xcb_window_t window, const char* type)
{
    xcb_client_message_event_t message {};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = Atom(connection, type);
    return message;
}

int Close(xcb_connection_t* connection, xcb_window_t window)
{
    xcb_client_message_event_t message = MessageFor(connection, window, "WM_PROTOCOLS");
    message.data.data32[0] = Atom(connection, "WM_DELETE_WINDOW");
    message.data.data32[1] = XCB_CURRENT_TIME;
    return Send(connection, window, XCB_EVENT_MASK_NO_EVENT, message);
}

int Maximize(xcb_connection_t* connection, xcb_screen_t* screen, xcb_window_t window)
{
    // What a pager sends (wmctrl too): add both maximized states, from a source it does not name.
    xcb_client_message_event_t message = MessageFor(connection, window, "_NET_WM_STATE");
    message.data.data32[0] = 1;
    message.data.data32[1] = Atom(connection, "_NET_WM_STATE_MAXIMIZED_VERT");
    message.data.data32[2] = Atom(connection, "_NET_WM_STATE_MAXIMIZED_HORZ");
    message.data.data32[3] = 0;
    return Send(connection, screen->root,
        XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY, message);
}

int PrintIcon(xcb_connection_t* connection, xcb_window_t window)
{
    xcb_get_property_reply_t* reply = xcb_get_property_reply(connection,
        xcb_get_property(
            connection, 0, window, Atom(connection, "_NET_WM_ICON"), XCB_ATOM_CARDINAL, 0, 1 << 22),
        nullptr);
    if (reply == nullptr)
        return 1;
    // Images one after another: width, height, then width * height ARGB pixels.
    const auto* data = static_cast<const uint32_t*>(xcb_get_property_value(reply));
    const size_t length = size_t(xcb_get_property_value_length(reply)) / sizeof(uint32_t);
    bool shows = false;
    for (size_t at = 0; at + 2 <= length;) {
        const size_t width = data[at], height = data[at + 1], pixels = width * height;
        at += 2;
        if (width == 0 || height == 0 || pixels > length - at)
            break;
        std::printf("%zux%zu\n", width, height);
        for (size_t i = 0; i < pixels; ++i)
            shows = shows || (data[at + i] >> 24) != 0;
        at += pixels;
    }
    std::free(reply);
    return shows ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string command = argc > 1 ? argv[1] : "";
    if (command != "selection"
        && !((command == "close" || command == "maximize" || command == "icon") && argc > 2)) {
        std::fprintf(
            stderr, "usage: %s selection | close <window> | maximize <window> | icon <window>\n", argv[0]);
        return 2;
    }
    int screenNumber = 0;
    xcb_connection_t* connection = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(connection)) {
        std::fprintf(stderr, "%s: no X server\n", argv[0]);
        xcb_disconnect(connection);
        return 2;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; i < screenNumber; ++i)
        xcb_screen_next(&screens);
    const xcb_window_t window = argc > 2 ? xcb_window_t(std::strtoul(argv[2], nullptr, 0)) : 0;
    const int status = command == "selection" ? PrintSelection(connection, screens.data)
        : command == "close"                  ? Close(connection, window)
        : command == "icon"                   ? PrintIcon(connection, window)
                                              : Maximize(connection, screens.data, window);
    xcb_disconnect(connection);
    return status;
}
