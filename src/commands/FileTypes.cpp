#include "commands/FileTypes.h"

#include <memory>

#include "platform/ui/Object.h"

namespace tarnex::FileTypeGroup {

namespace {
std::unique_ptr<platform::FileType> allFiles;
std::unique_ptr<platform::FileType> textFiles;

platform::String S(const char* text) { return platform::String::FromUtf8(text); }
} // namespace

platform::FileType* AllFiles() { return allFiles.get(); }
platform::FileType* TextFiles() { return textFiles.get(); }

platform::FileType& RegisteredAllFiles() {
    if (!allFiles)
        throw platform::NilObjectException("file type AllFiles (not registered)");
    return *allFiles;
}

void RegisterFileTypes() {
    allFiles = std::make_unique<platform::FileType>();
    allFiles->Name = S("All Files (*.*)");
    allFiles->Extensions = S("*");
    allFiles->MacType = S("????");
    allFiles->MacCreator = S("????");
    allFiles->MIMEType = S("");
    allFiles->Imported = true;
    allFiles->ConformsTo = S("");
    (void)allFiles->ToString();

    textFiles = std::make_unique<platform::FileType>();
    textFiles->Name = S("Text Files (*.txt)");
    textFiles->Extensions = S("*.txt");
    textFiles->MacType = S("TEXT");
    textFiles->MacCreator = S("????");
    textFiles->MIMEType = S("");
    textFiles->Imported = true;
    textFiles->ConformsTo = S("public.data, public.content");
    textFiles->UTI = S("public.text");
    (void)textFiles->ToString();
}

platform::String AllTypesFilter() { return S("All Files (*.*);Text Files (*.txt)"); }

} // namespace tarnex::FileTypeGroup
