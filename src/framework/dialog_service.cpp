/*
 * Serves the page's open, save, message, ask and confirm requests with GTK dialogs. Each request
 * builds a dialog from its JSON arguments, moves its InvokeReply into a heap request object tied
 * to the dialog's "response" signal, and returns at once. The response handler takes that object
 * back, resolves the reply with the user's answer, and frees both the object and the dialog. The
 * window state given to dialog_service must therefore outlive every dialog it opens.
 */
#include <memory>

#include "framework/app_state.hpp"

namespace wh {
namespace {
using St = WindowApp::State;

// Falls back when the key is missing or holds a non-string value, so callers never meet a JSON
// type error.
std::string text_of(const Json& args, const char* key, const char* fallback = "") {
  auto it = args.find(key);
  return it != args.end() && it->is_string() ? it->get<std::string>() : fallback;
}

// Each object in "filters" becomes one named filter with a "*.<ext>" pattern per string extension.
// For example, {"name":"Images","extensions":["png","jpg"]} gives "*.png" and "*.jpg". Non-object
// entries and non-string extensions are skipped, and a filter without extensions is still added.
void add_filters(GtkFileChooser* chooser, const Json& options) {
  auto filters = options.find("filters");
  if (filters == options.end() || !filters->is_array()) return;
  for (const auto& f : *filters) {
    if (!f.is_object()) continue;
    GtkFileFilter* filter = gtk_file_filter_new();
    gtk_file_filter_set_name(filter, text_of(f, "name").c_str());
    if (auto exts = f.find("extensions"); exts != f.end() && exts->is_array()) {
      for (const auto& ext : *exts)
        if (ext.is_string()) gtk_file_filter_add_pattern(filter, ("*." + ext.get<std::string>()).c_str());
    }
    gtk_file_chooser_add_filter(chooser, filter);  // takes the floating reference
  }
}

// Keeps the reply with the dialog until the user answers.
struct ChooserRequest {
  InvokeReply reply;
  bool multiple = false;
};

void on_chooser_response(GtkNativeDialog* dialog, gint response, gpointer data) {
  // Takes back ownership of the request released in run_chooser, so it is freed after this single
  // response.
  std::unique_ptr<ChooserRequest> request(static_cast<ChooserRequest*>(data));
  auto* chooser = GTK_FILE_CHOOSER(dialog);
  // Stays null for cancel, for closing, and for an accepted dialog that yields no file name.
  Json answer = nullptr;
  if (response == GTK_RESPONSE_ACCEPT) {
    if (request->multiple) {
      answer = Json::array();
      GSList* files = gtk_file_chooser_get_filenames(chooser);
      for (GSList* it = files; it != nullptr; it = it->next) {
        // The JSON copies each name before the GLib string is freed.
        answer.push_back(static_cast<char*>(it->data));
        g_free(it->data);
      }
      g_slist_free(files);
    } else if (char* file = gtk_file_chooser_get_filename(chooser)) {
      answer = file;
      g_free(file);
    }
  }
  request->reply.resolve(answer);
  // Drops the reference that gtk_file_chooser_native_new returned.
  g_object_unref(dialog);
}

void run_chooser(St& st, GtkFileChooserAction action, const Json& options, const InvokeReply& reply) {
  const bool directory = action == GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER;
  const auto title = text_of(options, "title", action == GTK_FILE_CHOOSER_ACTION_SAVE ? "保存" : "打开");
  GtkFileChooserNative* dialog = gtk_file_chooser_native_new(
      title.c_str(), st.window, action, nullptr, nullptr);
  auto* chooser = GTK_FILE_CHOOSER(dialog);
  // Saving always picks one file, so "multiple" is ignored there.
  const bool multiple = options.value("multiple", false) && action != GTK_FILE_CHOOSER_ACTION_SAVE;
  gtk_file_chooser_set_select_multiple(chooser, multiple ? TRUE : FALSE);
  if (!directory) add_filters(chooser, options);
  // For saving, an existing folder becomes the current folder. A path with a slash is split, so
  // "/tmp/a.txt" opens "/tmp" with the name "a.txt", and a bare name only fills the name field.
  // For opening, a folder is shown and anything else is preselected as a file.
  if (const auto path = text_of(options, "defaultPath"); !path.empty()) {
    if (action == GTK_FILE_CHOOSER_ACTION_SAVE) {
      if (g_file_test(path.c_str(), G_FILE_TEST_IS_DIR)) {
        gtk_file_chooser_set_current_folder(chooser, path.c_str());
      } else if (path.find('/') != std::string::npos) {
        std::unique_ptr<char, decltype(&g_free)> dir(g_path_get_dirname(path.c_str()), &g_free);
        std::unique_ptr<char, decltype(&g_free)> name(g_path_get_basename(path.c_str()), &g_free);
        gtk_file_chooser_set_current_folder(chooser, dir.get());
        gtk_file_chooser_set_current_name(chooser, name.get());
      } else {
        gtk_file_chooser_set_current_name(chooser, path.c_str());
      }
    } else if (g_file_test(path.c_str(), G_FILE_TEST_IS_DIR)) {
      gtk_file_chooser_set_current_folder(chooser, path.c_str());
    } else {
      gtk_file_chooser_set_filename(chooser, path.c_str());
    }
  } else if (action != GTK_FILE_CHOOSER_ACTION_SAVE) {
    // Not the "Recent" view: a folder typed into its location field could not be chosen there.
    gtk_file_chooser_set_current_folder(chooser, g_get_home_dir());
  }
  if (action == GTK_FILE_CHOOSER_ACTION_SAVE) gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
  auto request = std::make_unique<ChooserRequest>(ChooserRequest{reply, multiple});
  // The signal handler now owns the request, which is freed only when a response arrives.
  g_signal_connect(dialog, "response", G_CALLBACK(on_chooser_response), request.release());
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog), TRUE);
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
}

enum class BoxKind { Message, Ask, Confirm };

struct BoxRequest {
  InvokeReply reply;
  BoxKind kind;
};

// Message boxes always resolve null. Ask and confirm resolve true only for the OK or Yes button,
// so closing the window answers false.
void on_box_response(GtkDialog* dialog, gint response, gpointer data) {
  std::unique_ptr<BoxRequest> request(static_cast<BoxRequest*>(data));
  const bool yes = response == GTK_RESPONSE_OK || response == GTK_RESPONSE_YES;
  if (request->kind == BoxKind::Message) {
    request->reply.resolve(nullptr);
  } else {
    request->reply.resolve(Json(yes));
  }
  gtk_widget_destroy(GTK_WIDGET(dialog));
}

void run_box(St& st, BoxKind kind, const Json& args, const InvokeReply& reply) {
  const auto kind_name = text_of(args, "kind", "info");
  // "warning" and "error" choose the icon for every kind; otherwise a message box shows info and
  // the others a question.
  const GtkMessageType type = kind_name == "warning" ? GTK_MESSAGE_WARNING
                              : kind_name == "error" ? GTK_MESSAGE_ERROR
                              : kind == BoxKind::Message ? GTK_MESSAGE_INFO
                                                         : GTK_MESSAGE_QUESTION;
  // The message goes through "%s" so that percent signs in it are not read as format directives.
  GtkWidget* dialog = gtk_message_dialog_new(st.window, static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
                                             type, GTK_BUTTONS_NONE, "%s", text_of(args, "message").c_str());
  const auto title = text_of(args, "title", "WrenHaven");
  gtk_window_set_title(GTK_WINDOW(dialog), title.c_str());
  switch (kind) {
    case BoxKind::Message:
      gtk_dialog_add_button(GTK_DIALOG(dialog), text_of(args, "okLabel", "确定").c_str(), GTK_RESPONSE_OK);
      break;
    case BoxKind::Ask:
      gtk_dialog_add_button(GTK_DIALOG(dialog), text_of(args, "cancelLabel", "否").c_str(), GTK_RESPONSE_NO);
      gtk_dialog_add_button(GTK_DIALOG(dialog), text_of(args, "okLabel", "是").c_str(), GTK_RESPONSE_YES);
      break;
    case BoxKind::Confirm:
      gtk_dialog_add_button(GTK_DIALOG(dialog), text_of(args, "cancelLabel", "取消").c_str(), GTK_RESPONSE_CANCEL);
      gtk_dialog_add_button(GTK_DIALOG(dialog), text_of(args, "okLabel", "确定").c_str(), GTK_RESPONSE_OK);
      break;
  }
  auto request = std::make_unique<BoxRequest>(BoxRequest{reply, kind});
  g_signal_connect(dialog, "response", G_CALLBACK(on_box_response), request.release());
  gtk_widget_show(dialog);
}

// Anything but an object under "options" counts as no options.
Json options_of(const Json& args) {
  auto it = args.find("options");
  return it != args.end() && it->is_object() ? *it : Json::object();
}
}  // namespace

PluginService dialog_service(St& st) {
  PluginService s;
  // The lambdas hold the state by reference.
  s["open"] = [&st](const Json& args, const InvokeReply& r) {
    const auto options = options_of(args);
    run_chooser(st, options.value("directory", false) ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER
                                                      : GTK_FILE_CHOOSER_ACTION_OPEN,
                options, r);
  };
  s["save"] = [&st](const Json& args, const InvokeReply& r) {
    run_chooser(st, GTK_FILE_CHOOSER_ACTION_SAVE, options_of(args), r);
  };
  s["message"] = [&st](const Json& args, const InvokeReply& r) { run_box(st, BoxKind::Message, args, r); };
  s["ask"] = [&st](const Json& args, const InvokeReply& r) { run_box(st, BoxKind::Ask, args, r); };
  s["confirm"] = [&st](const Json& args, const InvokeReply& r) { run_box(st, BoxKind::Confirm, args, r); };
  return s;
}

}  // namespace wh
