// huedial-save-dialog: the editor's save dialog on Linux, GTK's file chooser
// as zenity shows it, in a process of its own. Unlike zenity it reports the
// file type shown when the user accepted, decides the file's extension before
// anything is asked, and asks whether to replace the file that will be
// written, not the name as typed. The editor runs it directly (no shell) with
// the arguments of save_dialog_protocol.h; the answer goes to standard output.
#include "platform/vstgui/posix/save_dialog/save_dialog_protocol.h"
#include "platform/vstgui/posix/save_dialog/save_file_name.h"

#include <gtk/gtk.h>
#ifdef GDK_WINDOWING_X11
#include <gdk/gdkx.h>
#endif

#include <cstdio>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace {

using namespace VSTGUI::save_dialog;

// The toolkit's own words, in the user's language.
const char* gtk_text(const char* text)
{
    return g_dgettext("gtk30", text);
}

bool exists(const std::string& path)
{
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

// The toolkit's question before a file is replaced, asked over the chooser.
bool replace_confirmed(GtkWidget* chooser, const std::string& path)
{
    gchar* name = g_path_get_basename(path.c_str());
    gchar* folder_path = g_path_get_dirname(path.c_str());
    gchar* folder = g_filename_display_basename(folder_path);
    gchar* shown_name = g_filename_display_name(name);
    GtkWidget* question =
        gtk_message_dialog_new(GTK_WINDOW(chooser), GtkDialogFlags(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
                               GTK_MESSAGE_QUESTION, GTK_BUTTONS_NONE,
                               gtk_text("A file named “%s” already exists.  Do you want to replace it?"), shown_name);
    gtk_message_dialog_format_secondary_text(
        GTK_MESSAGE_DIALOG(question), gtk_text("The file already exists in “%s”.  Replacing it will overwrite its contents."),
        folder);
    gtk_dialog_add_button(GTK_DIALOG(question), gtk_text("_Cancel"), GTK_RESPONSE_CANCEL);
    GtkWidget* replace = gtk_dialog_add_button(GTK_DIALOG(question), gtk_text("_Replace"), GTK_RESPONSE_ACCEPT);
    gtk_style_context_add_class(gtk_widget_get_style_context(replace), "destructive-action");
    gtk_dialog_set_default_response(GTK_DIALOG(question), GTK_RESPONSE_ACCEPT);
    const bool confirmed = gtk_dialog_run(GTK_DIALOG(question)) == GTK_RESPONSE_ACCEPT;
    gtk_widget_destroy(question);
    g_free(shown_name);
    g_free(folder);
    g_free(folder_path);
    g_free(name);
    return confirmed;
}

// The dialog belongs to the editor's window: it stays above it, and the
// window manager treats it as that window's dialog.
void attach_to(GtkWidget* dialog, unsigned long parent)
{
#ifdef GDK_WINDOWING_X11
    if (parent == 0)
        return;
    GdkDisplay* display = gtk_widget_get_display(dialog);
    if (!GDK_IS_X11_DISPLAY(display))
        return;
    gtk_widget_realize(dialog);
    gdk_x11_display_error_trap_push(display);
    GdkWindow* owner = gdk_x11_window_foreign_new_for_display(display, parent);
    gdk_x11_display_error_trap_pop_ignored(display);
    if (!owner)
        return;
    gdk_window_set_transient_for(gtk_widget_get_window(dialog), owner);
    g_object_unref(owner);
#else
    (void)dialog;
    (void)parent;
#endif
}

void set_start(GtkFileChooser* chooser, const std::string& start)
{
    if (start.empty())
        return;
    if (start.back() == '/') {
        gtk_file_chooser_set_current_folder(chooser, start.c_str());
        return;
    }
    gchar* folder = g_path_get_dirname(start.c_str());
    gchar* name = g_path_get_basename(start.c_str());
    if (g_path_is_absolute(start.c_str()))
        gtk_file_chooser_set_current_folder(chooser, folder);
    gtk_file_chooser_set_current_name(chooser, name);
    g_free(name);
    g_free(folder);
}

int run(const request& r)
{
    GtkWidget* dialog =
        gtk_file_chooser_dialog_new(r.title.empty() ? nullptr : r.title.c_str(), nullptr, GTK_FILE_CHOOSER_ACTION_SAVE,
                                    gtk_text("_Cancel"), GTK_RESPONSE_CANCEL, gtk_text("_OK"),
                                    GTK_RESPONSE_ACCEPT, nullptr);
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
    // The question is asked below, about the name with its extension.
    gtk_file_chooser_set_do_overwrite_confirmation(chooser, FALSE);
    gtk_file_chooser_set_local_only(chooser, TRUE);
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);

    std::vector<GtkFileFilter*> filters;
    std::vector<std::string> offered;
    for (const file_type& type : r.types) {
        GtkFileFilter* filter = gtk_file_filter_new();
        gtk_file_filter_set_name(filter, type.name.c_str());
        for (const std::string& extension : type.extensions) {
            gtk_file_filter_add_pattern(filter, ("*." + extension).c_str());
            offered.push_back(extension);
        }
        gtk_file_chooser_add_filter(chooser, filter);
        filters.push_back(filter);
    }
    set_start(chooser, r.start);
    attach_to(dialog, r.parent);
    gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);

    int status = kCancelled;
    while (gtk_dialog_run(GTK_DIALOG(dialog)) == GTK_RESPONSE_ACCEPT) {
        gchar* chosen = gtk_file_chooser_get_filename(chooser);
        if (!chosen)
            continue;
        const std::string typed = chosen;
        g_free(chosen);
        answer a;
        GtkFileFilter* shown = gtk_file_chooser_get_filter(chooser);
        for (std::size_t i = 0; i < filters.size(); ++i)
            if (filters[i] == shown)
                a.type = i;
        a.path = save_file_name(typed, offered, r.types.empty() ? std::string() : r.types[a.type].extensions.front());
        if (exists(a.path) && !replace_confirmed(dialog, a.path))
            continue;
        const std::string text = format_answer(a);
        status = std::fwrite(text.data(), 1, text.size(), stdout) == text.size() && std::fflush(stdout) == 0
                     ? 0
                     : kCancelled;
        break;
    }
    gtk_widget_destroy(dialog);
    return status;
}

} // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    request r;
    std::string error;
    if (!parse_request(arguments, r, error)) {
        std::fprintf(stderr, "%s: %s\n", kHelperName, error.c_str());
        return kBadArguments;
    }
    // GTK's own options are not taken from our arguments.
    if (!gtk_init_check(nullptr, nullptr)) {
        std::fprintf(stderr, "%s: cannot open the display\n", kHelperName);
        return kNoDisplay;
    }
    return run(r);
}
