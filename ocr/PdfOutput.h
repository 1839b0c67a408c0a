// The pieces every PDF writer of the library shares: a document output that counts bytes and object
// offsets while it streams to the caller's result callback, and a producer output that hands objects to
// the caller's object store.
#pragma once

#include "documents/pdf/BcvOcrApi.h"

#include <cstdint>
#include <string>
#include <vector>

namespace bcv {

/// Streams a PDF file to a result callback, piece by piece, keeping every object's byte offset.
class TPdfDocumentOutput
{
public:
    TPdfDocumentOutput(ResultCallback ACallback, void *AUser, const PdfDocumentSettings *ASettings)
        : FCallback(ACallback), FUser(AUser), FSettings(ASettings)
    { }

    void Write(const std::string &AText) { Write(AText.data(), AText.size()); }
    void Write(const char *AData, size_t ALength);
    /// Records that object ANumber starts at the current offset.
    void StartObject(long ANumber);
    /// The stream bytes as they are to be written: passed through CryptStream when it is set.
    std::string Crypt(std::string AData, long AObjectNumber) const;
    /// "N 0 obj\nTEXT\nendobj\n" for the information or encryption dictionary.
    void WriteTextObject(long ANumber, const char *AText);
    /// The information object's text for ANumber, or null.
    const char *InfoText(long ANumber) const;

    /// Cross-reference table for objects 0 to ACount - 1 (object 0 the free head); returns its offset.
    uint64_t WriteXref(long ACount, const char *ALineFormat);
    uint64_t Offset() const { return FOffset; }
    const PdfDocumentSettings *Settings() const { return FSettings; }

private:
    ResultCallback FCallback;
    void *FUser;
    const PdfDocumentSettings *FSettings;
    uint64_t FOffset = 0;
    std::vector<uint64_t> FObjectOffsets;
};

/// Ends a document in the layout of the image-to-PDF writer: the page tree as object 2 (pages in
/// order), the information and encryption objects from ANext on, the cross-reference table and the
/// trailer, ending with "%%EOF" and a line feed.
void FinishImageDocument(TPdfDocumentOutput &AOut, const std::vector<long> &APages, long ANext);

/// Hands objects of one call to the caller's object store.
class TPdfProducerOutput
{
public:
    explicit TPdfProducerOutput(const PdfProducerCallbacks &ACallbacks) : FCallbacks(ACallbacks) { }
    /// Adds object ANumber of AType with its header and, when not empty, its stream.
    void Add(long ANumber, int AType, const std::string &AHeader, const std::string &AStream = {});

private:
    PdfProducerCallbacks FCallbacks;
};

/// The placeholder by which one object of a producer call names another: "##N 0##".
std::string Placeholder(long ANumber);

} // namespace bcv
