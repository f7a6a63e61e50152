#pragma once

#include <QString>

struct xcb_connection_t;

// Whether the display that Qt would use can be reached, asked before QApplication exists:
// with DISPLAY naming a dead X server, Qt aborts the program instead of saying so.
namespace DisplayCheck {

// The check's own connection to the X server, kept until Qt has made its own: a server resets
// when its last client leaves, and one that has no other client (xvfb-run korvane) would then
// refuse Qt's connection while it starts again.
class HeldConnection {
  public:
    HeldConnection() = default;
    ~HeldConnection() { release(); }
    HeldConnection(const HeldConnection&) = delete;
    HeldConnection& operator=(const HeldConnection&) = delete;

    void hold(xcb_connection_t* connection);
    void release();

  private:
    xcb_connection_t* m_connection = nullptr;
};

// Empty when a display can be reached (or Qt was told to use another platform); else what is
// wrong, in one line. The connection that showed an X server reachable goes into `held`.
QString problem(HeldConnection& held);

}  // namespace DisplayCheck
