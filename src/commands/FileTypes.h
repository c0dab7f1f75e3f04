// The program's file types: "All Files (*.*)" and "Text Files (*.txt)", and
// the filter text that names both for the open and save dialogs and for the
// text view's drops.
#pragma once

#include "platform/data/String.h"
#include "platform/ui/Dialogs.h"

namespace tarnex::FileTypeGroup {

// The stored records; none before RegisterFileTypes has run.
platform::FileType* AllFiles();
platform::FileType* TextFiles();

// The AllFiles record for a view's drops; NilObjectException before RegisterFileTypes has run.
platform::FileType& RegisteredAllFiles();

// Makes both records and registers them, AllFiles first. Runs once at start-up.
void RegisterFileTypes();

// "All Files (*.*);Text Files (*.txt)".
platform::String AllTypesFilter();

} // namespace tarnex::FileTypeGroup
