#pragma once

// Other programs' windows on X11, as the window list describes them: the
// process from _NET_WM_PID, the application's identity from WM_CLASS, the
// frame around the client from _NET_FRAME_EXTENTS (in model coordinates),
// on screen when viewable and not hidden, and the layer from the window's
// type and state.
//
// Clients keeps that list from the server's events, so that reading it costs
// no round trip: the stacking of the root's children (created, destroyed,
// reparented, restacked and circulated, seen through the root's
// SubstructureNotify), the window manager's clients (_NET_CLIENT_LIST_STACKING,
// re-read when the root's property changes) and, for each client, its
// properties (read once when it is listed, and again when one of them
// changes), its size and its place inside its frame (its StructureNotify) and
// the frame's place (the root's ConfigureNotify). Round trips happen only
// while an event is handled: when a client is first listed, when one of its
// properties changes, and when it moves inside a frame it is not a direct
// child of.

#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "Platform/WindowSystem.hpp"

union _XEvent;

namespace platform::x11 {

class Connection;
class X11Window;

// A window that is gone reads as off screen. `rootHeight` is the root
// window's height.
WindowInfo clientInfo(Connection& connection, unsigned long client, double rootHeight);

class Clients {
 public:
  struct Links {
    // Our window by its id (nullptr for any other): ours are described by
    // what they know of themselves, and their event masks are left alone.
    std::function<X11Window*(unsigned long)> ours;
    std::function<double()> rootHeight;
    // The entry of one of our windows.
    std::function<WindowInfo(X11Window&)> describe;
  };

  // The root's SubstructureNotify and PropertyChange must already be
  // selected: what changes between the selection and start() is then both
  // read and told, and telling it again changes nothing.
  Clients(Connection& connection, Links links);
  // Reads the root's children and the listed clients.
  void start();

  // Every event the window system receives passes here first.
  void handle(const _XEvent& event);
  // One of our windows was just made, on the root, in front: listed at once
  // (its CreateNotify, still on its way, then changes nothing).
  void created(unsigned long xid);
  // The root's _NET_CLIENT_LIST_STACKING changed.
  void clientListChanged();

  // Every listed client and every window of ours that is a child of the
  // root, front to back. No round trip.
  std::vector<WindowInfo> list() const;
  // The entry of a listed client, from what is kept; none for a window not
  // listed (yet).
  std::optional<WindowInfo> known(unsigned long client) const;

 private:
  struct Geometry {
    int x = 0, y = 0, width = 0, height = 0, border = 0;
    bool mapped = false;
  };
  struct Client {
    unsigned long top = 0;     // the child of the root holding it
    unsigned long parent = 0;  // its direct parent
    int offsetX = 0, offsetY = 0;  // its origin inside the top-level's
    int width = 0, height = 0;
    bool mapped = false;
    bool hidden = false;
    WindowInfo info;  // everything but the frame and being on screen
  };

  void adopt(unsigned long xid);
  void readProperties(unsigned long xid, Client& client);
  void readPlace(unsigned long xid, Client& client);
  void reparented(unsigned long xid, unsigned long parent);
  void raise(unsigned long xid, std::optional<unsigned long> above);
  bool isRootChild(unsigned long xid) const;
  const Geometry* geometryOf(unsigned long xid);
  WindowInfo entry(unsigned long xid, const Client& client) const;

  Connection& connection_;
  Links links_;
  unsigned long desktopAtom_ = 0;  // _NET_WM_DESKTOP
  unsigned long wmClassAtom_ = 0;  // WM_CLASS
  std::vector<unsigned long> children_;  // the root's, bottom to top
  std::map<unsigned long, Geometry> geometry_;  // of the root's children whose place is known
  std::map<unsigned long, Client> clients_;     // the listed clients, ours included
};

}  // namespace platform::x11
