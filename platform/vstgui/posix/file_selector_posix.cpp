// CNewFileSelector's dialogs under Linux. Saving goes through our own save
// dialog helper (huedial-save-dialog, GTK's file chooser as zenity shows it),
// which reports the file type the user chose and asks about replacing the
// file that will be written; choosing files and folders goes through zenity.
// Both run as modal dialogs of the editor's window. Without a display, or
// without the program, every run reports cancel.
#include "platform/vstgui/cfileselector.h"

#include "framework/debug_output.h"
#include "framework/posix/process_launch.h"
#include "framework/posix/x11_display.h"
#include "platform/vstgui/cframe.h"
#include "platform/vstgui/posix/save_dialog/save_dialog_protocol.h"

#include <climits>
#include <cstdlib>
#include <string>
#include <vector>

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

namespace VSTGUI {

namespace {

// More than any list of paths a person picks; the rest is ignored.
constexpr std::size_t kMaxAnswerBytes = 1 << 20;

// The X window of the frame the dialog belongs to; 0 for none.
unsigned long parentWindow(CFrame* frame)
{
    if (!frame || !frame->getPlatformFrame())
        return 0;
    const IPlatformFrame* platform = frame->getPlatformFrame();
    if (platform->getPlatformType() != PlatformType::kX11EmbedWindowID)
        return 0;
    return static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(platform->getPlatformRepresentation()));
}

bool isExecutableFile(const std::string& path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

std::string folderOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// The folder of the module (plug-in or program) that holds this code.
std::string ownModuleFolder()
{
    Dl_info info{};
    if (::dladdr(reinterpret_cast<void*>(&ownModuleFolder), &info) != 0 && info.dli_fname &&
        std::string(info.dli_fname).find('/') != std::string::npos) {
        char resolved[PATH_MAX];
        if (::realpath(info.dli_fname, resolved))
            return folderOf(resolved);
    }
    // The program itself, which the loader may name without a folder.
    char program[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", program, sizeof program - 1);
    if (n <= 0)
        return {};
    program[n] = '\0';
    return folderOf(program);
}

// The save dialog helper: beside the module that holds this code (where the
// modules are installed), else where this build put it; never looked up on
// PATH or from anything the environment says.
std::string saveDialogHelper()
{
    static const std::string found = [] {
        std::vector<std::string> folders{ownModuleFolder()};
#ifdef HUEDIAL_SAVE_DIALOG_FOLDER
        folders.push_back(HUEDIAL_SAVE_DIALOG_FOLDER);
#endif
        for (const std::string& folder : folders) {
            const std::string candidate = folder + "/" + save_dialog::kHelperName;
            if (!folder.empty() && isExecutableFile(candidate))
                return candidate;
        }
        return std::string();
    }();
    return found;
}

} // namespace

std::vector<const CFileExtension*> CNewFileSelector::typesInShownOrder() const
{
    std::vector<const CFileExtension*> order;
    if (!default_extension_.empty())
        for (const auto& e : extensions_)
            if (e == default_extension_[0])
                order.push_back(&e);
    for (const auto& e : extensions_)
        if (order.empty() || &e != order[0])
            order.push_back(&e);
    return order;
}

bool CNewFileSelector::runNative()
{
    if (!vx1::posix::x_display_available())
        return false;
    if (style_ == kSelectSaveFile)
        return runSaveDialog();

    if (vx1::posix::find_program("zenity").empty())
        return false;
    std::vector<std::string> argv = {"zenity", "--file-selection"};
    if (!title_.empty())
        argv.push_back("--title=" + title_.getString());
    if (style_ == kSelectDirectory)
        argv.push_back("--directory");
    if (multiple_ && style_ == kSelectFile) {
        argv.push_back("--multiple");
        argv.push_back("--separator=\n");
    }
    if (const unsigned long parent = parentWindow(frame_)) {
        argv.push_back("--modal");
        argv.push_back("--attach=" + std::to_string(parent));
    }
    std::string start = initial_directory_.getString();
    if (!start.empty() && start.back() != '/')
        start += '/';
    if (!start.empty())
        argv.push_back("--filename=" + start);
    if (style_ != kSelectDirectory && !extensions_.empty()) {
        for (const CFileExtension* e : typesInShownOrder())
            argv.push_back("--file-filter=" + e->getDescription().getString() + " | " + e->getPattern());
        if (extensions_.size() > 1) {
            std::string all = "--file-filter=All supported types |";
            for (const auto& e : extensions_)
                all += " " + e.getPattern();
            argv.push_back(all);
        }
    }
    std::string out;
    if (vx1::posix::run_modal(argv, &out, kMaxAnswerBytes) != 0)
        return false;
    std::size_t begin = 0;
    while (begin < out.size()) {
        std::size_t end = out.find('\n', begin);
        if (end == std::string::npos)
            end = out.size();
        if (end > begin)
            result_.push_back(out.substr(begin, end - begin));
        begin = end + 1;
    }
    if (result_.empty())
        return false;
    selected_pattern_ = patternForChosenFile(result_[0]);
    return true;
}

bool CNewFileSelector::runSaveDialog()
{
    const std::string helper = saveDialogHelper();
    if (helper.empty()) {
        vx1::debug_output(std::string("file selector: ") + save_dialog::kHelperName + " is not installed");
        return false;
    }
    save_dialog::request request;
    request.title = title_.getString();
    request.start = initial_directory_.getString();
    if (!request.start.empty() && request.start.back() != '/')
        request.start += '/';
    request.start += default_save_name_.getString();
    request.parent = parentWindow(frame_);

    // The default type first, so the dialog opens on it, then the others as
    // added, then one entry for all of them; each with the pattern the
    // Windows dialog reports for it.
    std::vector<std::string> patterns;
    for (const CFileExtension* e : typesInShownOrder()) {
        if (!save_dialog::is_acceptable_extension(e->getExtension().getString()))
            continue;
        request.types.push_back({e->getDescription().getString(), {e->getExtension().getString()}});
        patterns.push_back(e->getPattern());
    }
    if (request.types.size() > 1) {
        save_dialog::file_type all{"All supported types", {}};
        for (const auto& e : extensions_)
            if (save_dialog::is_acceptable_extension(e.getExtension().getString()))
                all.extensions.push_back(e.getExtension().getString());
        request.types.push_back(all);
        patterns.push_back(allTypesPattern());
    }

    std::vector<std::string> argv{helper};
    for (std::string& argument : save_dialog::request_arguments(request))
        argv.push_back(std::move(argument));
    std::string out;
    const int status = vx1::posix::run_modal(argv, &out, kMaxAnswerBytes);
    save_dialog::answer answer;
    if (status != 0 || !save_dialog::parse_answer(out, request.types.size(), answer)) {
        if (status != 0 && status != save_dialog::kCancelled)
            vx1::debug_output(std::string("file selector: ") + save_dialog::kHelperName + " ended with status " +
                              std::to_string(status));
        return false;
    }
    result_.push_back(answer.path);
    selected_pattern_ = patterns.empty() ? std::string() : patterns[answer.type];
    return true;
}

} // namespace VSTGUI
