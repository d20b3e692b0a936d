#pragma once
// File and folder choosers. Under Linux saving goes through our save dialog
// helper and choosing files or folders through zenity, when there is a
// display (without one, or without the program, every run reports cancel);
// under Windows the common item dialog. A test hook, when set, answers instead.
#include "platform/vstgui/vstguibase.h"

#include <functional>
#include <string>
#include <vector>

namespace VSTGUI {

class CFrame;

class CFileExtension {
public:
    CFileExtension(const UTF8String& description, const UTF8String& extension, const UTF8String& mimeType = "",
                   std::int32_t macType = 0, const UTF8String& uti = "");
    const UTF8String& getDescription() const { return description_; }
    const UTF8String& getExtension() const { return extension_; }
    const UTF8String& getMimeType() const { return mime_type_; }
    std::int32_t getMacType() const { return mac_type_; }
    const UTF8String& getUTI() const { return uti_; }
    // "*." + extension, the form the file dialogs filter with.
    std::string getPattern() const;
    bool operator==(const CFileExtension& o) const;

private:
    UTF8String description_;
    UTF8String extension_;
    UTF8String mime_type_;
    std::int32_t mac_type_;
    UTF8String uti_;
};

class CNewFileSelector : public CBaseObject {
public:
    enum Style { kSelectFile, kSelectSaveFile, kSelectDirectory };
    using CallbackFunc = std::function<void(CNewFileSelector*)>;

    // A new selector (the caller forgets it when done).
    static CNewFileSelector* create(CFrame* parent = nullptr, Style style = kSelectFile);

    // Runs the dialog to its end; true when something was chosen.
    bool runModal();
    // Runs it and then calls the callback (here: before run returns).
    bool run(CallbackFunc&& callback);
    // Runs it and then notifies delegate with kSelectEndMessage.
    bool run(CBaseObject* delegate);
    void cancel() {}

    void setTitle(const UTF8String& title) { title_ = title; }
    void setInitialDirectory(const UTF8String& path) { initial_directory_ = path; }
    void setDefaultSaveName(const UTF8String& name) { default_save_name_ = name; }
    void setDefaultExtension(const CFileExtension& extension);
    void setAllowMultiFileSelection(bool state) { multiple_ = state; }
    void addFileExtension(const CFileExtension& extension);

    std::uint32_t getNumSelectedFiles() const { return static_cast<std::uint32_t>(result_.size()); }
    UTF8StringPtr getSelectedFile(std::uint32_t index) const;
    // The filter pattern of the file type chosen in the dialog: "*.ext", or for
    // the entry of all supported types each pattern joined by ";", as the
    // Windows dialog and our Linux save dialog report the type shown. When
    // the dialog does not say (zenity's open dialog), the type whose
    // extension ends the chosen name, else the default type, else the
    // all-types entry. Empty without types.
    const std::string& getSelectedFilterPattern() const { return selected_pattern_; }

    Style getStyle() const { return style_; }
    const UTF8String& getTitle() const { return title_; }
    const std::vector<CFileExtension>& getExtensions() const { return extensions_; }
    const CFileExtension* getDefaultExtension() const { return default_extension_.empty() ? nullptr : &default_extension_[0]; }
    const UTF8String& getInitialDirectory() const { return initial_directory_; }
    const UTF8String& getDefaultSaveName() const { return default_save_name_; }
    bool getAllowMultiFileSelection() const { return multiple_; }
    // "*.a;*.b" over every added type.
    std::string allTypesPattern() const;

    // Answers runs instead of a dialog (tests): fills the chosen files and
    // the chosen type's pattern and answers true, or answers false (cancel).
    // An empty function removes the hook.
    using TestHook = std::function<bool(const CNewFileSelector& selector, std::vector<std::string>& files,
                                        std::string& chosenPattern)>;
    static void setTestHook(TestHook hook);

    static const IdStringPtr kSelectEndMessage;

private:
    CNewFileSelector(CFrame* frame, Style style);
    // The platform's dialog; true when something was chosen.
    bool runNative();
    std::string patternForChosenFile(const std::string& path) const;
#ifndef _WIN32
    // Linux: saving goes through the save dialog helper.
    bool runSaveDialog();
    // The default type first (the dialogs open on the first), then the others as added.
    std::vector<const CFileExtension*> typesInShownOrder() const;
#endif

    CFrame* frame_;
    Style style_;
    UTF8String title_;
    UTF8String initial_directory_;
    UTF8String default_save_name_;
    std::vector<CFileExtension> default_extension_;
    std::vector<CFileExtension> extensions_;
    bool multiple_ = false;
    std::vector<std::string> result_;
    std::string selected_pattern_;
};

} // namespace VSTGUI
