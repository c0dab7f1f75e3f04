/*
 * Holds the program's two file-type records in namespace-level pointers that stay empty until
 * RegisterFileTypes fills them. The accessors hand out raw pointers, which are null before
 * registration, or a reference that throws when AllFiles is missing. Each record is built from a
 * row giving its name, extensions, Mac type, conformance list and an optional UTI.
 */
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

namespace {
struct FileTypeRow {
    const char* name;
    const char* extensions;
    const char* macType;
    const char* conformsTo;
    const char* uti; // none: left as it is
};

std::unique_ptr<platform::FileType> Made(const FileTypeRow& row) {
    auto type = std::make_unique<platform::FileType>();
    type->Name = S(row.name);
    type->Extensions = S(row.extensions);
    type->MacType = S(row.macType);
    type->MacCreator = S("????");
    type->MIMEType = S("");
    type->Imported = true;
    type->ConformsTo = S(row.conformsTo);
    if (row.uti)
        type->UTI = S(row.uti);
    (void)type->ToString();
    return type;
}
} // namespace

void RegisterFileTypes() {
    // A second call replaces both records, and pointers handed out earlier then point to destroyed
    // objects.
    allFiles = Made({"All Files (*.*)", "*", "????", "", nullptr});
    textFiles = Made({"Text Files (*.txt)", "*.txt", "TEXT", "public.data, public.content", "public.text"});
}

platform::String AllTypesFilter() { return S("All Files (*.*);Text Files (*.txt)"); }

} // namespace tarnex::FileTypeGroup
