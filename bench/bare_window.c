/* The baseline for the start-up benchmark: a bare WebKitGTK window that loads
 * one static page and prints "ready" when the page's first script runs. */
#include <stdio.h>
#include <webkit2/webkit2.h>

static const char *page =
    "<!doctype html><html><head><title>Bare</title></head><body><h1>Bare</h1>"
    "<script>window.webkit.messageHandlers.ready.postMessage('ready');</script></body></html>";

static void on_ready(WebKitUserContentManager *m, WebKitJavascriptResult *r, gpointer d) {
    (void)m; (void)r; (void)d;
    printf("ready\n");
    fflush(stdout);
}

int main(int argc, char **argv) {
    gtk_init(&argc, &argv);
    GtkWidget *window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(window), 1600, 1000);
    WebKitUserContentManager *content = webkit_user_content_manager_new();
    g_signal_connect(content, "script-message-received::ready", G_CALLBACK(on_ready), NULL);
    webkit_user_content_manager_register_script_message_handler(content, "ready");
    GtkWidget *view = webkit_web_view_new_with_user_content_manager(content);
    gtk_container_add(GTK_CONTAINER(window), view);
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), NULL);
    webkit_web_view_load_html(WEBKIT_WEB_VIEW(view), page, "about:blank");
    gtk_widget_show_all(window);
    gtk_main();
    return 0;
}
