/*
 * Names the kind of a data block by matching its first three bytes against a fixed table of
 * signatures, with a binary-or-text check supplying the answer when nothing matches.
 * DetectBinaryFileType turns both the data's leading bytes and each table key into six hex digits
 * and compares them as text, in table order, stopping at the first match. The matching entry's
 * value is split at its colon into a label and an extension.
 */
#include "workbench/FileTypeDetection.h"

#include <string>

#include "platform/data/DebugLog.h"
#include "platform/data/Hex.h"
#include "workbench/TextDetection.h"

namespace tarnex {

using platform::String;

std::span<const FileSignature> FileSignatureTable() {
    // A key below 0x100000 has fewer than six hex digits and is padded with zeros when compared,
    // so 0x000001 matches data whose first bytes are 00 00 01.
    static constexpr FileSignature kTable[] = {
        {0x53514C, "SQLite3 DB:db"},
        {0xCFFAED, "OSX Executable:"},
        {0x4D5A90, "Windows Executable:exe"},
        {0x4D5A50, "Windows Executable:exe"},
        {0xFFD8FF, "JPG Image:jpg"},
        {0x494433, "Media Container (mp3):mp3"},
        {0x255044, "PDF File:pdf"},
        {0x504B03, "ZIP Archive:zip"},
        {0x474946, "GIF Image:gif"},
        {0x89504E, "PNG Image:png"},
        {0x516E50, "Quillon binary project:quillon_binary_project"},
        {0x03D9A2, "KeePass database:kdbx"},
        {0x000001, "Icon File:ico"},
        {0x000002, "Cursor File:cur"},
        {0x213C61, "Debian package file:deb"},
        {0x7F454C, "Shared library:so"},
        {0x495453, "Windows Help File:chm"},
    };
    return kTable;
}

DetectedFileTypeInfo DetectBinaryFileType(const platform::MemoryBlock& rawData) {
    DetectedFileTypeInfo result = IsBinaryData(rawData)
                                      ? DetectedFileTypeInfo{String::FromUtf8("unknown"), String::FromUtf8("bin")}
                                      : DetectedFileTypeInfo{String::FromUtf8("Text"), String::FromUtf8("txt")};
    // Data of four bytes or fewer keeps the default even though only three bytes are compared, so
    // five bytes is the smallest block that is matched.
    if (rawData.IsAbsent() || rawData.Size() <= 4) return result;

    // Two hex digits per byte give six in all; the comparison below ignores letter case, so the
    // digit case of either conversion does not matter.
    const std::string fileSignature = platform::Int64ToHex(rawData.Byte(0), 2) + platform::Int64ToHex(rawData.Byte(1), 2)
                                      + platform::Int64ToHex(rawData.Byte(2), 2);
    for (const FileSignature& entry : FileSignatureTable()) {
        // Prefixing six zeros and keeping the last six digits pads short keys: 0x1 becomes
        // "0000001", then "000001".
        const std::string padded = "000000" + platform::UInt64ToHex(entry.key);
        const std::string keySignature = padded.substr(padded.size() - 6);
        // One log line per entry tried, so data that matches nothing logs all seventeen.
        platform::DebugLog("dict-signature: " + keySignature + " <- file-signature: " + fileSignature);
        if (platform::EqualsIgnoreCase(keySignature, fileSignature)) {
            // An entry ending in a colon yields an empty extension.
            const std::size_t colon = entry.value.find(':');
            result.DetectedFileType = String::FromUtf8(entry.value.substr(0, colon));
            result.DetectedFileTypeExt = String::FromUtf8(entry.value.substr(colon + 1));
            break;
        }
    }
    return result;
}

} // namespace tarnex
