#pragma once

// Xlib and the extension headers the backend uses, included in one place.
// Xlib defines `Status` as a macro, which would rename base::Status in every
// header read after it; it is undefined here (Xlib's Status is an int).

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XInput2.h>
#include <X11/extensions/Xfixes.h>
#include <X11/extensions/Xrandr.h>
#include <X11/extensions/shape.h>
#include <X11/keysym.h>

#undef Status
