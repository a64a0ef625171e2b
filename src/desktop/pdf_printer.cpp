/*
 * Prints an HTML string to a PDF file from another thread by handing a heap PrintJob to the
 * default main context and waiting on a promise. There, start loads the HTML into an offscreen,
 * scriptless web view, and print_loaded prints it to A4 pages once the load finishes. A load
 * failure, a print failure or completion settles the job once. settle sets the promise, then
 * destroys the window and frees the job from an idle callback. The caller gives up after 60
 * seconds, and the job is not cancelled then.
 */
#include "desktop/pdf_printer.h"

#include <webkit2/webkit2.h>

#include <chrono>
#include <future>
#include <memory>

namespace morvo {

namespace {

constexpr auto kPrintTimeout = std::chrono::seconds(60);

// One print, owned by the window's thread from start to end; the waiting
// thread holds only the outcome.
struct PrintJob {
    std::string html;
    std::string uri;
    // Held by the job as well, so the promise stays valid after the caller has timed out and
    // returned.
    std::shared_ptr<std::promise<Status>> outcome;
    GtkWidget* window = nullptr;
    bool settled = false;

    void settle(Status status) {
        // Later outcomes are dropped, since set_value may be called only once on a promise.
        if (settled) return;
        settled = true;
        outcome->set_value(std::move(status));
        // Not from inside the operation's own signal.
        g_idle_add([](gpointer self) -> gboolean {
            auto* job = static_cast<PrintJob*>(self);
            // Destroying the toplevel window also destroys the view inside it.
            gtk_widget_destroy(job->window);
            delete job;
            return G_SOURCE_REMOVE;
        }, this);
    }
};

GtkPrintSettings* pdf_settings(const std::string& uri) {
    GtkPrintSettings* settings = gtk_print_settings_new();
    // The "Print to File" printer writes to OUTPUT_URI in the given format instead of sending to a
    // device.
    gtk_print_settings_set_printer(settings, "Print to File");
    gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_FILE_FORMAT, "pdf");
    gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_URI, uri.c_str());
    return settings;
}

void print_loaded(WebKitWebView* view, PrintJob* job) {
    WebKitPrintOperation* operation = webkit_print_operation_new(view);
    GtkPrintSettings* settings = pdf_settings(job->uri);
    webkit_print_operation_set_print_settings(operation, settings);
    g_object_unref(settings);
    GtkPageSetup* page = gtk_page_setup_new();
    GtkPaperSize* a4 = gtk_paper_size_new(GTK_PAPER_NAME_A4);
    gtk_page_setup_set_paper_size_and_default_margins(page, a4);
    gtk_paper_size_free(a4);
    webkit_print_operation_set_page_setup(operation, page);
    g_object_unref(page);
    g_signal_connect(operation, "failed", G_CALLBACK(+[](WebKitPrintOperation*, GError* error, gpointer self) {
        static_cast<PrintJob*>(self)->settle(Error{error ? error->message : "printing failed"});
    }), job);
    g_signal_connect(operation, "finished", G_CALLBACK(+[](WebKitPrintOperation* op, gpointer self) {
        // "failed" comes first when there was a failure; then this is a no-op.
        static_cast<PrintJob*>(self)->settle(success());
        // Drops the reference from webkit_print_operation_new.
        g_object_unref(op);
    }), job);
    webkit_print_operation_print(operation);
}

void start(PrintJob* job) {
    // The ephemeral context keeps nothing from this load on disk.
    WebKitWebContext* context = webkit_web_context_new_ephemeral();
    WebKitSettings* settings = webkit_settings_new();
    webkit_settings_set_enable_javascript(settings, FALSE);
    webkit_settings_set_print_backgrounds(settings, TRUE);
    webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    GtkWidget* view = GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "settings", settings, nullptr));
    g_object_unref(settings);
    g_object_unref(context);
    // An offscreen toplevel gives the view a realized widget to render in without showing a
    // window.
    job->window = gtk_offscreen_window_new();
    gtk_container_add(GTK_CONTAINER(job->window), view);
    gtk_widget_show_all(job->window);
    g_signal_connect(view, "load-changed", G_CALLBACK(+[](WebKitWebView* v, WebKitLoadEvent event, gpointer self) {
        auto* job = static_cast<PrintJob*>(self);
        // settled stops a print after a load failure has already settled the job.
        if (event == WEBKIT_LOAD_FINISHED && !job->settled) print_loaded(v, job);
    }), job);
    g_signal_connect(view, "load-failed",
                     G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent, gchar*, GError* error, gpointer self) -> gboolean {
                         static_cast<PrintJob*>(self)->settle(Error{error ? error->message : "the report did not load"});
                         // TRUE stops other handlers, including WebKit's error page.
                         return TRUE;
                     }),
                     job);
    webkit_web_view_load_html(WEBKIT_WEB_VIEW(view), job->html.c_str(), nullptr);
}

}  // namespace

Status print_html_to_pdf(const std::string& html, const std::filesystem::path& target) {
    // A relative path makes g_filename_to_uri fail, giving this error.
    gchar* uri = g_filename_to_uri(target.c_str(), nullptr, nullptr);
    if (!uri) return Error{"the PDF's path cannot be named as a file address"};
    auto outcome = std::make_shared<std::promise<Status>>();
    auto finished = outcome->get_future();
    auto* job = new PrintJob{html, uri, outcome};
    g_free(uri);
    // start runs on the thread that owns the default main context.
    g_main_context_invoke(nullptr, [](gpointer self) -> gboolean {
        start(static_cast<PrintJob*>(self));
        return G_SOURCE_REMOVE;
    }, job);
    // After the timeout the job keeps running; its outcome goes to a promise nobody waits on.
    if (finished.wait_for(kPrintTimeout) != std::future_status::ready) return Error{"the PDF was not printed in time"};
    return finished.get();
}

}  // namespace morvo
