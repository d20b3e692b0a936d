// CNewFileSelector's dialog under Windows: the common item dialog (open,
// save, or open with folders picked), owned by the frame's top-level window.
#include "platform/vstgui/cfileselector.h"

#include "framework/string_utils.h"
#include "platform/vstgui/cframe.h"

#include <windows.h>
#include <shobjidl.h>

#include <string>
#include <vector>

namespace VSTGUI {

namespace {

// Releases a COM interface when the scope ends.
template <typename T>
class ComRef {
public:
    ComRef() = default;
    ~ComRef()
    {
        if (p_)
            p_->Release();
    }
    ComRef(const ComRef&) = delete;
    ComRef& operator=(const ComRef&) = delete;
    // Gives COM out-parameters an address. It does not release a pointer already held, so each
    // ComRef here is filled only once.
    T** out() { return &p_; }
    T* operator->() const { return p_; }
    T* get() const { return p_; }

private:
    T* p_ = nullptr;
};

// COM on this thread for the dialog's lifetime, undone only when this call did it.
class ComScope {
public:
    // CoInitializeEx returns S_FALSE when COM is already set up on this thread in the same mode.
    // That counts as success and is balanced too, while a failure such as a different apartment
    // mode skips CoUninitialize.
    ComScope() : result_(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE)) {}
    ~ComScope()
    {
        if (SUCCEEDED(result_))
            ::CoUninitialize();
    }
    ComScope(const ComScope&) = delete;
    ComScope& operator=(const ComScope&) = delete;

private:
    HRESULT result_;
};

std::wstring wide(const std::string& text)
{
    const vx1::wide_string w = vx1::utf8_to_wide(text);
    return std::wstring(w.begin(), w.end());
}

std::string pathOf(IShellItem* item)
{
    PWSTR name = nullptr;
    // Items with no file-system path fail here and yield empty text, which the callers skip.
    if (FAILED(item->GetDisplayName(SIGDN_FILESYSPATH, &name)) || !name)
        return {};
    std::string path = vx1::wide_to_utf8(name);
    ::CoTaskMemFree(name);
    return path;
}

HWND ownerOf(CFrame* frame)
{
    if (!frame || !frame->getPlatformFrame())
        return nullptr;
    const auto* platform = frame->getPlatformFrame();
    if (platform->getPlatformType() != PlatformType::kHWND)
        return nullptr;
    const HWND child = static_cast<HWND>(platform->getPlatformRepresentation());
    // The dialog's owner is the top-level window that holds the frame's child window. Frames that
    // are not HWND-based get no owner.
    return child ? ::GetAncestor(child, GA_ROOT) : nullptr;
}

} // namespace

bool CNewFileSelector::runNative()
{
    const ComScope com;
    ComRef<IFileDialog> dialog;
    // The save style gets the save dialog, while the open-file and directory styles share the open
    // dialog.
    const CLSID kind = style_ == kSelectSaveFile ? CLSID_FileSaveDialog : CLSID_FileOpenDialog;
    const IID face = style_ == kSelectSaveFile ? IID_IFileSaveDialog : IID_IFileOpenDialog;
    if (FAILED(::CoCreateInstance(kind, nullptr, CLSCTX_INPROC_SERVER, face, reinterpret_cast<void**>(dialog.out()))))
        return false;

    FILEOPENDIALOGOPTIONS options = 0;
    // Starting from the dialog's current options keeps its defaults set.
    dialog->GetOptions(&options);
    options |= FOS_FORCEFILESYSTEM | FOS_NOCHANGEDIR;
    if (style_ == kSelectDirectory)
        options |= FOS_PICKFOLDERS;
    else if (style_ == kSelectSaveFile)
        options |= FOS_OVERWRITEPROMPT;
    else
        options |= FOS_FILEMUSTEXIST;
    if (style_ == kSelectFile && multiple_)
        options |= FOS_ALLOWMULTISELECT;
    dialog->SetOptions(options);
    if (!title_.empty())
        dialog->SetTitle(wide(title_.getString()).c_str());

    // The types as added, then one entry for all of them; the dialog opens
    // on the default type.
    std::vector<std::wstring> texts;
    std::vector<COMDLG_FILTERSPEC> filters;
    if (style_ != kSelectDirectory && !extensions_.empty()) {
        for (const auto& e : extensions_) {
            texts.push_back(wide(e.getDescription().getString()));
            texts.push_back(wide(e.getPattern()));
        }
        if (extensions_.size() > 1) {
            texts.push_back(L"All supported types");
            texts.push_back(wide(allTypesPattern()));
        }
        // Pointers are taken only once texts is complete, since later push_backs could move the
        // strings. texts stays alive until the function returns.
        for (std::size_t i = 0; i < texts.size(); i += 2)
            filters.push_back({texts[i].c_str(), texts[i + 1].c_str()});
        dialog->SetFileTypes(static_cast<UINT>(filters.size()), filters.data());
        // File type indices count from 1. With types A, B, C and default B, first becomes 2, and
        // the all-types entry is 4.
        UINT first = 1;
        if (!default_extension_.empty())
            for (std::size_t i = 0; i < extensions_.size(); ++i)
                if (extensions_[i] == default_extension_[0])
                    first = static_cast<UINT>(i + 1);
        dialog->SetFileTypeIndex(first);
        // A name typed without extension gets the shown type's, before the
        // dialog asks about overwriting it.
        const CFileExtension& shown = default_extension_.empty() ? extensions_[0] : default_extension_[0];
        dialog->SetDefaultExtension(wide(shown.getExtension().getString()).c_str());
    }

    if (!initial_directory_.empty()) {
        // An initial folder that does not parse is ignored, and the dialog keeps its own starting
        // folder.
        ComRef<IShellItem> folder;
        if (SUCCEEDED(::SHCreateItemFromParsingName(wide(initial_directory_.getString()).c_str(), nullptr,
                                                    IID_IShellItem, reinterpret_cast<void**>(folder.out()))))
            dialog->SetFolder(folder.get());
    }
    if (style_ == kSelectSaveFile && !default_save_name_.empty())
        dialog->SetFileName(wide(default_save_name_.getString()).c_str());

    // Cancel and every failure look alike to the caller.
    if (FAILED(dialog->Show(ownerOf(frame_))))
        return false;

    if (style_ == kSelectFile && multiple_) {
        ComRef<IFileOpenDialog> opener;
        ComRef<IShellItemArray> items;
        // Multiple results are read only through the IFileOpenDialog interface.
        if (SUCCEEDED(dialog->QueryInterface(IID_IFileOpenDialog, reinterpret_cast<void**>(opener.out()))) &&
            SUCCEEDED(opener->GetResults(items.out()))) {
            DWORD count = 0;
            items->GetCount(&count);
            for (DWORD i = 0; i < count; ++i) {
                ComRef<IShellItem> item;
                if (SUCCEEDED(items->GetItemAt(i, item.out()))) {
                    std::string path = pathOf(item.get());
                    if (!path.empty())
                        result_.push_back(std::move(path));
                }
            }
        }
    } else {
        ComRef<IShellItem> item;
        if (SUCCEEDED(dialog->GetResult(item.out()))) {
            std::string path = pathOf(item.get());
            if (!path.empty())
                result_.push_back(std::move(path));
        }
    }
    // Paths that could not be resolved are dropped, so a selection made only of such items returns
    // false.
    if (result_.empty())
        return false;

    UINT index = 0;
    // Index 1..n maps to extensions_[index - 1], and n + 1 maps to the all-types entry when it
    // exists. For example, with three types and "All supported types" chosen, index is 4.
    // Otherwise, including directory selection where index stays 0, the pattern comes from the
    // first chosen file.
    if (!filters.empty() && SUCCEEDED(dialog->GetFileTypeIndex(&index)) && index >= 1 && index <= extensions_.size())
        selected_pattern_ = extensions_[index - 1].getPattern();
    else if (extensions_.size() > 1 && index == extensions_.size() + 1)
        selected_pattern_ = allTypesPattern();
    else
        selected_pattern_ = patternForChosenFile(result_[0]);
    return true;
}

} // namespace VSTGUI
