/*
 * Finds a window by its title in xwininfo's output, and closes or moves it by its id over a
 * short-lived xcb connection separate from Qt's. Both requests are followed by a round trip to the
 * server, so true means that the server has handled the request, not that the window obeyed.
 */
#include "xwindow.h"

#include <QByteArray>
#include <QProcess>
#include <QRegularExpression>

#include <cstdlib>
#include <memory>
#include <xcb/xcb.h>

namespace {

using Connection = std::unique_ptr<xcb_connection_t, void (*)(xcb_connection_t *)>;

// A connection of its own to the display the tests run on; null when there is none.
Connection connect_display()
{
    Connection connection(xcb_connect(nullptr, nullptr), xcb_disconnect);
    // xcb_connect reports failure through the connection's error state, not by null; the reset
    // also releases a failed connection.
    if (xcb_connection_has_error(connection.get()))
        connection.reset();
    return connection;
}

xcb_atom_t atom(xcb_connection_t *connection, const QByteArray &name)
{
    const std::unique_ptr<xcb_intern_atom_reply_t, void (*)(void *)>
        reply(xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, quint16(name.size()), name.constData()),
                                    nullptr),
              std::free);
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// Flushes the requests and waits until the server has handled them.
bool sent(xcb_connection_t *connection)
{
    // The server handles a connection's requests in order, so the reply to this one shows that the
    // earlier ones are done; its content does not matter.
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    return !xcb_connection_has_error(connection);
}

} // namespace

XWindow xwindow(const QString &name)
{
    QProcess info;
    info.start(QStringLiteral("xwininfo"), {QStringLiteral("-name"), name});
    // The empty result has id 0, which close_xwindow and move_xwindow refuse.
    if (!info.waitForFinished(5000) || info.exitCode() != 0)
        return {};
    const QString out = QString::fromUtf8(info.readAllStandardOutput());
    // Reads the number behind a label: "Width: 640" gives 640, and a label that is absent gives 0.
    const auto number = [&out](const char *label) {
        const QRegularExpression re(QLatin1String(label) + QStringLiteral(":\\s+(-?\\d+)"));
        return re.match(out).captured(1).toInt();
    };
    XWindow window;
    window.id = quint32(
        QRegularExpression(QStringLiteral("Window id: (0x[0-9a-fA-F]+)")).match(out).captured(1).toUInt(nullptr, 16));
    window.viewable = out.contains(QStringLiteral("Map State: IsViewable"));
    window.geometry = QRect(number("Absolute upper-left X"), number("Absolute upper-left Y"), number("Width"),
                            number("Height"));
    return window;
}

bool has_xwininfo()
{
    return QProcess::execute(QStringLiteral("xwininfo"), {QStringLiteral("-version")}) == 0;
}

bool close_xwindow(quint32 id)
{
    const Connection connection = connect_display();
    if (!connection || id == 0)
        return false;
    xcb_client_message_event_t event = {};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = id;
    event.type = atom(connection.get(), "WM_PROTOCOLS");
    event.data.data32[0] = atom(connection.get(), "WM_DELETE_WINDOW");
    event.data.data32[1] = XCB_CURRENT_TIME;
    if (event.type == XCB_ATOM_NONE || event.data.data32[0] == XCB_ATOM_NONE)
        return false;
    // With an empty event mask the server delivers the event to the client that created the
    // window.
    xcb_send_event(connection.get(), 0, id, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char *>(&event));
    return sent(connection.get());
}

bool move_xwindow(quint32 id, const QPoint &position)
{
    const Connection connection = connect_display();
    if (!connection || id == 0)
        return false;
    // The values must follow the order of the mask's bits, x before y. A negative coordinate keeps
    // its bit pattern, which the server reads as signed.
    const quint32 values[] = {quint32(position.x()), quint32(position.y())};
    xcb_configure_window(connection.get(), id, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, values);
    return sent(connection.get());
}
