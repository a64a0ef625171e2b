/*
 * Decides each navigation of the app's view. A user's link asking for a new window goes to the
 * system handler when its scheme is openable. A blob URL of the app's origin is downloaded.
 * Anything off the origin, and any other new-window request, is ignored. Returning FALSE leaves
 * WebKit's default policy for same-origin navigations, about:blank and other decision types.
 */
#include "desktop/link_opener.h"

#include <algorithm>
#include <cctype>

#include "host/same_origin.h"

namespace morvo {

namespace {

struct Policy {
    std::string origin;
};

std::string scheme_of(const std::string& uri) {
    const auto colon = uri.find(':');
    // No colon gives an empty scheme, which no openable scheme matches.
    if (colon == std::string::npos) return "";
    std::string s = uri.substr(0, colon);
    // Lower-cased so "HTTPS:" counts as https.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer data) {
    auto* policy = static_cast<Policy*>(data);
    if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION)
        return FALSE;
    WebKitNavigationAction* action =
        webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    WebKitURIRequest* request = webkit_navigation_action_get_request(action);
    const std::string uri = webkit_uri_request_get_uri(request);
    const guint modifiers = webkit_navigation_action_get_modifiers(action);
    const bool user_link = webkit_navigation_action_get_navigation_type(action) == WEBKIT_NAVIGATION_TYPE_LINK_CLICKED;
    // A Ctrl- or Shift-click counts as a new-window request as well.
    const bool new_window = type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION ||
                            (modifiers & (GDK_CONTROL_MASK | GDK_SHIFT_MASK)) != 0;
    // Only navigations WebKit types as link clicks qualify; a failed launch is dropped and the
    // navigation ignored either way.
    if (user_link && new_window && is_openable_link(uri)) {
        (void)open_with_system(uri);
        webkit_policy_decision_ignore(decision);
        return TRUE;
    }
    // The page's own files (blob URLs it made) are saved, never shown.
    if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && uri.rfind("blob:", 0) == 0 &&
        is_same_origin(uri.substr(5), policy->origin)) {
        webkit_policy_decision_download(decision);
        return TRUE;
    }
    // A new-window request that reaches here is refused even on the app's origin.
    if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION ||
        !(is_same_origin(uri, policy->origin) || uri == "about:blank")) {
        webkit_policy_decision_ignore(decision);
        return TRUE;
    }
    return FALSE;
}

}  // namespace

bool is_openable_link(const std::string& uri) {
    const std::string s = scheme_of(uri);
    return s == "http" || s == "https" || s == "mailto" || s == "tel";
}

Status open_with_system(const std::string& uri) {
    if (!is_openable_link(uri)) return Error{"Not allowed to open " + uri};
    GError* error = nullptr;
    if (!g_app_info_launch_default_for_uri(uri.c_str(), nullptr, &error)) {
        std::string message = error ? error->message : "cannot open " + uri;
        g_clear_error(&error);
        return Error{message};
    }
    return success();
}

void install_navigation_policy(WebKitWebView* view, std::string app_origin) {
    // The Policy lives as long as the connection; the destroy notify deletes it.
    g_signal_connect_data(view, "decide-policy", G_CALLBACK(on_decide_policy), new Policy{std::move(app_origin)},
                          [](gpointer p, GClosure*) { delete static_cast<Policy*>(p); }, GConnectFlags(0));
}

}  // namespace morvo
