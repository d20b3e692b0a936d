// CNewFileSelector's portable side: the settings, the chosen files and
// type, and the test hook; each platform's file supplies runNative.
#include "platform/vstgui/cfileselector.h"

#include "platform/vstgui/file_name_extension.h"

#include <mutex>

namespace VSTGUI {

namespace {

// A function-local static, so it is built on first use; setTestHook writes the hook under it and
// runModal copies the hook under it.
std::mutex& hook_mutex()
{
    static std::mutex m;
    return m;
}

// A single hook shared by every selector in the process.
CNewFileSelector::TestHook& test_hook()
{
    static CNewFileSelector::TestHook hook;
    return hook;
}

} // namespace

const IdStringPtr CNewFileSelector::kSelectEndMessage = "CNewFileSelector Select End Message";

CFileExtension::CFileExtension(const UTF8String& description, const UTF8String& extension,
                               const UTF8String& mimeType, std::int32_t macType, const UTF8String& uti)
    : description_(description), extension_(extension), mime_type_(mimeType), mac_type_(macType), uti_(uti)
{
}

std::string CFileExtension::getPattern() const { return "*." + extension_.getString(); }

// uti_ is left out, so two types that differ only in UTI compare equal.
bool CFileExtension::operator==(const CFileExtension& o) const
{
    return description_ == o.description_ && extension_ == o.extension_ && mime_type_ == o.mime_type_ &&
           mac_type_ == o.mac_type_;
}

CNewFileSelector::CNewFileSelector(CFrame* frame, Style style) : frame_(frame), style_(style) {}

CNewFileSelector* CNewFileSelector::create(CFrame* parent, Style style) { return new CNewFileSelector(parent, style); }

void CNewFileSelector::setDefaultExtension(const CFileExtension& extension)
{
    // assign(1, …) replaces any earlier default, so the vector holds at most one entry and stays
    // empty until this is called.
    default_extension_.assign(1, extension);
}

void CNewFileSelector::addFileExtension(const CFileExtension& extension) { extensions_.push_back(extension); }

UTF8StringPtr CNewFileSelector::getSelectedFile(std::uint32_t index) const
{
    // An index past the end gives nullptr; the pointer stays valid until the next run clears
    // result_.
    return index < result_.size() ? result_[index].c_str() : nullptr;
}

// With types "wav" and then "aif" this gives "*.wav;*.aif"; with no types it gives an empty
// string.
std::string CNewFileSelector::allTypesPattern() const
{
    std::string p;
    for (const auto& e : extensions_) {
        if (!p.empty())
            p += ';';
        p += e.getPattern();
    }
    return p;
}

// The first added type that has_file_extension accepts wins; for example "take.aif" with wav and
// aif added gives "*.aif".
std::string CNewFileSelector::patternForChosenFile(const std::string& path) const
{
    for (const auto& e : extensions_)
        if (has_file_extension(path, e.getExtension().getString()))
            return e.getPattern();
    if (!default_extension_.empty())
        return default_extension_[0].getPattern();
    return allTypesPattern();
}

void CNewFileSelector::setTestHook(TestHook hook)
{
    std::lock_guard<std::mutex> lock(hook_mutex());
    test_hook() = std::move(hook);
}

bool CNewFileSelector::runModal()
{
    // Cleared first so that a cancelled run never reports files or a pattern from the run before.
    result_.clear();
    selected_pattern_.clear();
    TestHook hook;
    {
        std::lock_guard<std::mutex> lock(hook_mutex());
        // The hook is copied and then called outside the lock, so a hook that calls setTestHook
        // does not deadlock.
        hook = test_hook();
    }
    if (hook) {
        std::vector<std::string> files;
        std::string pattern;
        // A hook that answers true with no files counts as a cancel.
        if (!hook(*this, files, pattern) || files.empty())
            return false;
        // Without multiple selection only the first file is kept.
        if (!multiple_ && files.size() > 1)
            files.resize(1);
        result_ = std::move(files);
        selected_pattern_ = pattern.empty() ? patternForChosenFile(result_[0]) : pattern;
        return true;
    }
    return runNative();
}

bool CNewFileSelector::run(CallbackFunc&& callback)
{
    // Holds a reference so the selector outlives a callback or delegate that forgets it.
    SharedPointer<CNewFileSelector> guard(this);
    runModal();
    if (callback)
        callback(this);
    // Answers true whether or not anything was chosen; the callback reads getNumSelectedFiles to
    // tell.
    return true;
}

bool CNewFileSelector::run(CBaseObject* delegate)
{
    SharedPointer<CNewFileSelector> guard(this);
    runModal();
    if (delegate)
        delegate->notify(this, kSelectEndMessage);
    return true;
}

} // namespace VSTGUI
