#pragma once
// The desktop's light/dark preference: org.freedesktop.appearance
// color-scheme from the settings portal, followed while the app runs. GTK's
// dark-theme preference carries it to the web view, whose
// prefers-color-scheme the page's "System" theme reads. Without a portal,
// GTK's own preference stands.

namespace morvo {

// Main thread, after GTK has started.
void follow_desktop_color_scheme();

}  // namespace morvo
