/*
 * Builds the GTK 3 desktop platform: one object that owns the main window and provides dialogs,
 * clipboard access, SDL audio, and the main loop with its idle calls and timers. openGtkPlatform
 * starts GTK with a fixed argument list and returns a GtkPlatform. createWindow makes the new
 * window the owner of later dialogs, and quitLoop clears that owner again. Posted calls and timers
 * are packed into g_new blocks, and GLib frees each one with g_free when its source is removed.
 * runLoop enters gtk_main only if quitLoop has not run yet, so a quit that arrives first makes
 * runLoop return at once with its code.
 */
#include "platform/gtk/gtk_platform.h"

#include <gtk/gtk.h>

#include <memory>
#include <new>

#include "platform/dialog_text.h"
#include "platform/gtk/gtk_main_window.h"
#include "platform/gtk/sdl_audio_device.h"
#include "resources/strings.h"

namespace vexa {

namespace {

// A response id of our own for the Browse button; GTK's predefined response ids are all negative,
// so this positive value cannot collide with them.
constexpr int kBrowseResponse = 526;

// A null filter text counts as empty and adds no filters. Each parsed entry becomes one named
// GtkFileFilter holding all of its patterns.
void addFilters(GtkFileChooser* chooser, const char* filterText) {
    for (const FileFilter& entry : parseFileFilter(filterText ? filterText : "")) {
        GtkFileFilter* filter = gtk_file_filter_new();
        gtk_file_filter_set_name(filter, entry.name.c_str());
        for (const std::string& pattern : entry.patterns) {
            // "*.*" means every file, also those without an extension.
            gtk_file_filter_add_pattern(filter, pattern == "*.*" ? "*" : pattern.c_str());
        }
        gtk_file_chooser_add_filter(chooser, filter);
    }
}

// Every dialog is modal to owner_, which is null until a window is created and again after
// quitLoop.
class GtkDialogs : public PlatformDialogs {
public:
    void setOwner(GtkWindow* owner) { owner_ = owner; }

    // Returns the entry text when OK is chosen and an empty string on Cancel or when the dialog is
    // closed. Browse opens a file chooser above this dialog and then shows the same dialog again.
    std::string openLocation() override {
        GtkWidget* dialog = gtk_dialog_new_with_buttons(kOpenLocationTitle, owner_, GTK_DIALOG_MODAL,
                                                        mnemonicLabel(kOpenLocationBrowse).c_str(), kBrowseResponse,
                                                        "_Cancel", GTK_RESPONSE_CANCEL, "_OK", GTK_RESPONSE_OK, nullptr);
        gtk_window_set_position(GTK_WINDOW(dialog), GTK_WIN_POS_CENTER);
        GtkWidget* content = gtk_dialog_get_content_area(GTK_DIALOG(dialog));
        gtk_container_set_border_width(GTK_CONTAINER(content), 12);
        gtk_box_set_spacing(GTK_BOX(content), 8);
        GtkWidget* prompt = gtk_label_new(kOpenLocationPrompt);
        gtk_label_set_line_wrap(GTK_LABEL(prompt), TRUE);
        gtk_label_set_max_width_chars(GTK_LABEL(prompt), 50);
        gtk_label_set_xalign(GTK_LABEL(prompt), 0);
        gtk_box_pack_start(GTK_BOX(content), prompt, FALSE, FALSE, 0);
        GtkWidget* row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
        GtkWidget* entry = gtk_entry_new();
        gtk_entry_set_activates_default(GTK_ENTRY(entry), TRUE);
        gtk_box_pack_start(GTK_BOX(row), gtk_label_new(kOpenLocationLabel), FALSE, FALSE, 0);
        gtk_box_pack_start(GTK_BOX(row), entry, TRUE, TRUE, 0);
        gtk_box_pack_start(GTK_BOX(content), row, FALSE, FALSE, 0);
        gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
        // OK is available exactly while the field is not empty.
        gtk_dialog_set_response_sensitive(GTK_DIALOG(dialog), GTK_RESPONSE_OK, FALSE);
        // The unary + turns the capture-less lambda into a plain function pointer for G_CALLBACK.
        // The dialog is passed as user data, so the lambda needs no capture.
        g_signal_connect(entry, "changed", G_CALLBACK(+[](GtkEditable* editable, gpointer owner) {
                             bool filled = gtk_entry_get_text_length(GTK_ENTRY(editable)) > 0;
                             gtk_dialog_set_response_sensitive(GTK_DIALOG(owner), GTK_RESPONSE_OK, filled);
                         }),
                         dialog);
        gtk_widget_show_all(dialog);
        gtk_widget_grab_focus(entry);
        std::string location;
        // gtk_dialog_run returns after every button, so the loop lets Browse come back to the
        // dialog. For example, a cancelled chooser leaves the entry unchanged and runs the dialog
        // again.
        for (;;) {
            int response = gtk_dialog_run(GTK_DIALOG(dialog));
            if (response == kBrowseResponse) {
                std::string file = chooseFile(GTK_WINDOW(dialog), GTK_FILE_CHOOSER_ACTION_OPEN, kOpenFileTitle,
                                              kMovieFileFilter, nullptr);
                if (!file.empty()) gtk_entry_set_text(GTK_ENTRY(entry), file.c_str());
                continue;
            }
            // Copies the text before the dialog is destroyed below, since the entry owns that
            // string. Any other response, including closing the window, leaves location empty.
            if (response == GTK_RESPONSE_OK) location = gtk_entry_get_text(GTK_ENTRY(entry));
            break;
        }
        gtk_widget_destroy(dialog);
        return location;
    }

    std::string openFile(const char* title, const char* filter, const char* defaultExtension) override {
        return chooseFile(owner_, GTK_FILE_CHOOSER_ACTION_OPEN, title, filter, defaultExtension);
    }

    std::string saveFile(const char* title, const char* filter, const char* defaultExtension) override {
        return chooseFile(owner_, GTK_FILE_CHOOSER_ACTION_SAVE, title, filter, defaultExtension);
    }

    void about(const std::string& text) override {
        // Passing the text through "%s" keeps any % signs in it from being read as format
        // directives.
        GtkWidget* dialog = gtk_message_dialog_new(owner_, GTK_DIALOG_MODAL, GTK_MESSAGE_INFO, GTK_BUTTONS_OK, "%s",
                                                   text.c_str());
        gtk_window_set_title(GTK_WINDOW(dialog), kAboutTitle);
        gtk_window_set_position(GTK_WINDOW(dialog), GTK_WIN_POS_CENTER);
        gtk_dialog_run(GTK_DIALOG(dialog));
        gtk_widget_destroy(dialog);
    }

    bool askYesNo(const char* caption, const char* question) override {
        GtkWidget* dialog = gtk_message_dialog_new(owner_, GTK_DIALOG_MODAL, GTK_MESSAGE_WARNING, GTK_BUTTONS_YES_NO,
                                                   "%s", question);
        gtk_window_set_title(GTK_WINDOW(dialog), caption);
        int response = gtk_dialog_run(GTK_DIALOG(dialog));
        gtk_widget_destroy(dialog);
        // Closing the dialog returns a response other than YES, so it counts as no.
        return response == GTK_RESPONSE_YES;
    }

private:
    // Returns an empty string when the chooser is cancelled or gives no filename. The default
    // extension is applied only when saving, and only when one is given.
    static std::string chooseFile(GtkWindow* owner, GtkFileChooserAction action, const char* title, const char* filter,
                                  const char* defaultExtension) {
        bool saving = action == GTK_FILE_CHOOSER_ACTION_SAVE;
        GtkWidget* dialog = gtk_file_chooser_dialog_new(title, owner, action, "_Cancel", GTK_RESPONSE_CANCEL,
                                                        saving ? "_Save" : "_Open", GTK_RESPONSE_ACCEPT, nullptr);
        gtk_window_set_position(GTK_WINDOW(dialog), GTK_WIN_POS_CENTER);
        GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
        // With local_only set, the chooser offers only local files, for which
        // gtk_file_chooser_get_filename can return a path.
        gtk_file_chooser_set_local_only(chooser, TRUE);
        if (saving) gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
        addFilters(chooser, filter);
        std::string chosen;
        if (gtk_dialog_run(GTK_DIALOG(dialog)) == GTK_RESPONSE_ACCEPT) {
            // GTK returns a newly allocated string, so it is copied into chosen and then freed.
            if (gchar* name = gtk_file_chooser_get_filename(chooser)) {
                chosen = name;
                g_free(name);
            }
        }
        gtk_widget_destroy(dialog);
        if (saving && defaultExtension) chosen = withDefaultExtension(chosen, defaultExtension);
        return chosen;
    }

    GtkWindow* owner_ = nullptr;
};

class GtkDesktopClipboard : public PlatformClipboard {
public:
    void setText(const std::string& text) override {
        gtk_clipboard_set_text(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD), text.c_str(), static_cast<gint>(text.size()));
    }
    std::string text() override {
        std::string result;
        // gtk_clipboard_wait_for_text waits for the clipboard owner to answer and returns null
        // when there is no text, which gives an empty result.
        if (gchar* text = gtk_clipboard_wait_for_text(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD))) {
            result = text;
            g_free(text);
        }
        return result;
    }
};

// Boxes a callback with its data for a one-shot idle source; the block is freed with g_free once
// the source is removed.
struct PostedCall {
    LoopCallback callback;
    void* data;
};

// The same pairing for a repeating timer source, also freed with g_free when the source is
// removed.
struct TimerCall {
    LoopCallback callback;
    void* data;
};

class GtkPlatform : public DesktopPlatform {
public:
    // Members are destroyed in reverse order, so window_ would otherwise go last; resetting it
    // here destroys the window before dialogs_ and clipboard_.
    ~GtkPlatform() override { window_.reset(); }

    // Replaces any earlier window, and later dialogs become modal to the new one.
    PlatformWindow* createWindow(WindowEvents& events, const std::string& title) override {
        window_ = std::make_unique<GtkMainWindow>(events, title);
        dialogs_.setOwner(window_->gtkWindow());
        return window_.get();
    }
    PlatformDialogs& dialogs() override { return dialogs_; }
    PlatformClipboard& clipboard() override { return clipboard_; }
    bool openInBrowser(const std::string& url) override {
        GError* error = nullptr;
        // Only the success flag is reported; any GError is freed without being read.
        const bool opened = g_app_info_launch_default_for_uri(url.c_str(), nullptr, &error);
        if (error) g_error_free(error);
        return opened;
    }

    std::unique_ptr<AudioDevice> openAudioDevice(int32_t rate, int32_t channels) override {
        return openSdlAudioDevice(rate, channels);
    }

    int runLoop() override {
        // When quitLoop has already run, the loop is skipped and its code is returned at once.
        if (!quitRequested_) gtk_main();
        return exitCode_;
    }
    void quitLoop(int code) override {
        exitCode_ = code;
        quitRequested_ = true;
        // Dialogs opened after a quit request have no parent window.
        dialogs_.setOwner(nullptr);
        // gtk_main_quit is called only inside a running gtk_main. Otherwise the quitRequested_
        // flag stops runLoop from starting the loop at all.
        if (gtk_main_level() > 0) gtk_main_quit();
    }

    void postToLoop(LoopCallback callback, void* data) override {
        PostedCall* call = g_new(PostedCall, 1);
        call->callback = callback;
        call->data = data;
        // Runs once at default priority on the next idle pass. g_free releases the block after
        // runPosted returns.
        g_idle_add_full(G_PRIORITY_DEFAULT, &GtkPlatform::runPosted, call, g_free);
    }

    uint32_t startTimer(int32_t intervalMs, LoopCallback callback, void* data) override {
        TimerCall* call = g_new(TimerCall, 1);
        call->callback = callback;
        call->data = data;
        // Intervals below 1 ms are raised to 1, so 0 or -5 both become 1.
        return g_timeout_add_full(G_PRIORITY_DEFAULT, static_cast<guint>(intervalMs < 1 ? 1 : intervalMs),
                                  &GtkPlatform::runTimer, call, g_free);
    }
    void stopTimer(uint32_t id) override {
        // GLib never hands out source id 0, so 0 stands for no timer and is ignored.
        if (id) g_source_remove(id);
    }

private:
    static gboolean runPosted(gpointer data) {
        PostedCall* call = static_cast<PostedCall*>(data);
        call->callback(call->data);
        // Returning G_SOURCE_REMOVE makes a posted call run only once.
        return G_SOURCE_REMOVE;
    }
    static gboolean runTimer(gpointer data) {
        TimerCall* call = static_cast<TimerCall*>(data);
        call->callback(call->data);
        // Returning G_SOURCE_CONTINUE keeps the timer firing until stopTimer removes it.
        return G_SOURCE_CONTINUE;
    }

    std::unique_ptr<GtkMainWindow> window_;
    GtkDialogs dialogs_;
    GtkDesktopClipboard clipboard_;
    int exitCode_ = 0;
    bool quitRequested_ = false;
};

}  // namespace

DesktopPlatform* openGtkPlatform() {
    // GTK sees only the program name, so it never takes a movie argument for one of its
    // own options.
    static char program[] = "vexa";
    static char* argvStorage[] = {program, nullptr};
    // gtk_init_check may rewrite argc and argv, so they are writable locals that point at static
    // storage.
    int argc = 1;
    char** argv = argvStorage;
    // The stage is drawn with cairo only. Without this GTK sets up OpenGL when it opens
    // the display, which costs a few hundred milliseconds of start-up on a server that
    // renders GL in software. A value the user set is kept.
    g_setenv("GDK_GL", "disable", FALSE);
    // Fails when GTK cannot open a display.
    if (!gtk_init_check(&argc, &argv)) return nullptr;
    // The nothrow new also yields null when allocation fails, which fits the null-on-failure
    // contract.
    return new (std::nothrow) GtkPlatform();
}

}  // namespace vexa

