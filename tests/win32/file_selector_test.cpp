// The file selector's Windows dialog under Wine: a second thread answers the
// modal dialog the way a user would (a file type, a typed name, a button),
// and the selector reports the chosen file and the pattern of the chosen type.
#include "platform/vstgui/cfileselector.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

namespace {

using namespace VSTGUI;

// One scripted reply to the dialog: which row of the type list to pick, the text for the name
// field, and the command identifier of the button to click. An empty name leaves the name field as
// the dialog filled it.
struct answer {
    int type_index = -1; // -1: the type the dialog opens on
    std::wstring name;   // typed into the name field
    int button = IDOK;
};

// The dialog and the two controls the answerer fills in; each control handle stays null until
// find_fields sees a matching child.
struct found_dialog {
    HWND dialog = nullptr;
    HWND name_field = nullptr;
    HWND type_list = nullptr;
};

// EnumChildWindows callback that sorts the dialog's controls. EnumChildWindows also visits
// grandchildren, so only direct, visible children of the dialog count, and the first match of each
// kind is kept. It returns TRUE on every path so every child is visited.
BOOL CALLBACK find_fields(HWND child, LPARAM data)
{
    auto* found = reinterpret_cast<found_dialog*>(data);
    if (::GetParent(child) != found->dialog || !::IsWindowVisible(child))
        return TRUE;
    // The class name is cut to 31 characters, well above the names compared here.
    wchar_t class_name[32] = {};
    ::GetClassNameW(child, class_name, 32);
    const std::wstring kind(class_name);
    if (kind == L"Edit" && !found->name_field)
        found->name_field = child;
    if (kind == L"ComboBox") {
        // The name field may be a combo box's edit; the type list has none.
        if (HWND edit = ::FindWindowExW(child, nullptr, L"Edit", nullptr)) {
            if (!found->name_field)
                found->name_field = edit;
        } else if (!found->type_list) {
            found->type_list = child;
        }
    }
    return TRUE;
}

// The visible top-level window of the thread with the given title.
HWND dialog_of(DWORD thread, const std::wstring& title)
{
    // Bundles the title and the result so a captureless lambda can serve as the C callback,
    // reaching them through LPARAM.
    struct search {
        std::wstring title;
        HWND found = nullptr;
    } s{title};
    ::EnumThreadWindows(
        thread,
        [](HWND window, LPARAM data) -> BOOL {
            auto* s = reinterpret_cast<search*>(data);
            wchar_t text[128] = {};
            ::GetWindowTextW(window, text, 128);
            // The title must match exactly, read up to 127 characters; returning FALSE stops the
            // enumeration at the first hit.
            if (::IsWindowVisible(window) && s->title == text) {
                s->found = window;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&s));
    return s.found;
}

// Answers the dialog the thread shows, from a thread of its own.
class dialog_answerer {
public:
    // The thread starts answering at once. The caller passes its own thread id and then calls
    // runModal, which blocks that thread while the answerer looks for the dialog on it.
    dialog_answerer(DWORD owner, std::wstring title, answer a)
        : thread_([this, owner, title = std::move(title), a = std::move(a)] { run(owner, title, a); })
    {
    }
    // Joining here means the scope holding the answerer cannot end before run has answered or
    // given up.
    ~dialog_answerer() { thread_.join(); }
    bool answered() const { return answered_; }

private:
    // Polls every 20 ms for up to 30 seconds until the titled dialog is visible and its name field
    // exists, since the controls may appear after the window itself. If either is still missing at
    // the deadline it returns without touching anything and answered_ stays false.
    void run(DWORD owner, const std::wstring& title, const answer& a)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        found_dialog found;
        while (std::chrono::steady_clock::now() < deadline) {
            found.dialog = dialog_of(owner, title);
            if (found.dialog) {
                ::EnumChildWindows(found.dialog, find_fields, reinterpret_cast<LPARAM>(&found));
                if (found.name_field)
                    break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        if (!found.dialog || !found.name_field)
            return;
        // CB_SETCURSEL alone sends no notification, so the CBN_SELCHANGE a user's pick would cause
        // is sent to the dialog by hand to make it switch the type.
        if (a.type_index >= 0 && found.type_list) {
            ::SendMessageW(found.type_list, CB_SETCURSEL, static_cast<WPARAM>(a.type_index), 0);
            ::SendMessageW(found.dialog, WM_COMMAND,
                           MAKEWPARAM(::GetDlgCtrlID(found.type_list), CBN_SELCHANGE),
                           reinterpret_cast<LPARAM>(found.type_list));
        }
        // The name goes in before the button is pressed, so the dialog reads it when the click is
        // handled. The click is posted, not sent, so this thread does not wait while the dialog
        // handles it and ends its modal loop.
        if (!a.name.empty())
            ::SendMessageW(found.name_field, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(a.name.c_str()));
        ::PostMessageW(found.dialog, WM_COMMAND, MAKEWPARAM(a.button, BN_CLICKED),
                       reinterpret_cast<LPARAM>(::GetDlgItem(found.dialog, a.button)));
        answered_ = true;
    }

    // Declared before thread_, so it is initialised before the thread starts and run writes it.
    bool answered_ = false;
    std::thread thread_;
};

// One export scenario: the reply, whether runModal should report a choice, the expected file name
// in the temporary folder (null when cancelled), and the expected filter pattern.
struct export_case {
    const char* name;
    answer given;
    bool chosen;
    const char* file; // in the start folder
    const char* pattern;
};

// The editor's LUT export: save, two types, Cube the default.
TEST(FileSelectorDialog, SaveReportsTheFileAndThePatternOfTheChosenType)
{
    // Type index 2 is the row after the two added types; the test expects its pattern to join
    // both, and a name typed with an extension to be kept as typed.
    const export_case cases[] = {
        {"default type, bare name", {-1, L"graded"}, true, "graded.cube", "*.cube"},
        {"second type, bare name", {1, L"graded"}, true, "graded.3dl", "*.3dl"},
        {"all types, named with extension", {2, L"graded.cube"}, true, "graded.cube", "*.cube;*.3dl"},
        {"cancelled", {-1, L"graded", IDCANCEL}, false, nullptr, ""},
    };
    const huedial_test::temp_folder folder;
    for (const export_case& c : cases) {
        // Each case gets its own title so the answerer cannot take a dialog of an earlier case for
        // this one. The title is widened byte by byte below, which holds for these ASCII titles.
        const std::string title = std::string("Export LUT ") + c.name;
        auto* selector = CNewFileSelector::create(nullptr, CNewFileSelector::kSelectSaveFile);
        selector->setTitle(title);
        selector->setInitialDirectory(folder.str());
        selector->addFileExtension(CFileExtension("Cube LUT", "cube"));
        selector->addFileExtension(CFileExtension("3DL LUT", "3dl"));
        selector->setDefaultExtension(CFileExtension("Cube LUT", "cube"));
        bool chosen = false;
        {
            // The inner scope joins the answerer thread right after runModal returns, before the
            // results are checked.
            dialog_answerer answerer(::GetCurrentThreadId(), std::wstring(title.begin(), title.end()), c.given);
            chosen = selector->runModal();
        }
        EXPECT_EQ(chosen, c.chosen) << c.name;
        if (c.chosen) {
            ASSERT_EQ(selector->getNumSelectedFiles(), 1u) << c.name;
            EXPECT_EQ(std::filesystem::path(selector->getSelectedFile(0)), folder.path() / c.file) << c.name;
        } else {
            EXPECT_EQ(selector->getNumSelectedFiles(), 0u) << c.name;
        }
        // Checked for every case, so a cancelled dialog must report an empty pattern.
        EXPECT_EQ(selector->getSelectedFilterPattern(), c.pattern) << c.name;
        // Releases the reference create handed out.
        selector->forget();
    }
}

// The editor's theme import: a folder, no types.
TEST(FileSelectorDialog, FolderChoiceReportsTheFolder)
{
    const huedial_test::temp_folder folder;
    // The folder must exist for the folder dialog to accept its typed name.
    std::filesystem::create_directory(folder.path() / "Theme A");
    const std::string title = "Select Folder with Theme";
    auto* selector = CNewFileSelector::create(nullptr, CNewFileSelector::kSelectDirectory);
    selector->setTitle(title);
    selector->setInitialDirectory(folder.str());
    bool chosen = false;
    {
        // A folder dialog shows no type list, so type_index stays -1 and the answer is the
        // folder's name typed into the name field.
        dialog_answerer answerer(::GetCurrentThreadId(), std::wstring(title.begin(), title.end()), {-1, L"Theme A"});
        chosen = selector->runModal();
    }
    ASSERT_TRUE(chosen);
    ASSERT_EQ(selector->getNumSelectedFiles(), 1u);
    EXPECT_EQ(std::filesystem::path(selector->getSelectedFile(0)), folder.path() / "Theme A");
    EXPECT_EQ(selector->getSelectedFilterPattern(), "");
    selector->forget();
}

} // namespace
