/*
 * Writes PDF objects either as one streamed file or as separate objects for a caller's store. For
 * a file, each object is announced with StartObject before its bytes go through Write, which
 * advances the shared offset; the recorded offsets later become the cross-reference table.
 * FinishImageDocument comes last, because it needs the full page list and the next free object
 * number. The producer side keeps no offsets and just forwards headers and streams.
 */
#include "ocr/PdfOutput.h"

#include "ocr/OcrImageInput.h"

#include <climits>

namespace bcv {

void TPdfDocumentOutput::Write(const char *AData, size_t ALength)
{
    // The callback takes an int count: very large pieces go in slices.
    while (ALength > 0) {
        const size_t piece = ALength > static_cast<size_t>(INT_MAX) ? static_cast<size_t>(INT_MAX) : ALength;
        FCallback(AData, static_cast<int>(piece), FUser);
        // Bytes that bypass this count would shift every later object offset and the startxref
        // value.
        FOffset += piece;
        AData += piece;
        ALength -= piece;
    }
}

void TPdfDocumentOutput::StartObject(long ANumber)
{
    if (ANumber < 0)
        return;
    // Objects may start out of numeric order, as the page tree does; gaps are filled with 0 until
    // their object starts.
    if (FObjectOffsets.size() <= static_cast<size_t>(ANumber))
        FObjectOffsets.resize(static_cast<size_t>(ANumber) + 1, 0);
    FObjectOffsets[static_cast<size_t>(ANumber)] = FOffset;
}

std::string TPdfDocumentOutput::Crypt(std::string AData, long AObjectNumber) const
{
    // The callback changes the by-value copy in place, so the length stays the same and the
    // caller's string is untouched.
    if (FSettings && FSettings->CryptStream && !AData.empty())
        FSettings->CryptStream(
            AData.data(), static_cast<int>(AData.size()), FSettings, static_cast<int>(AObjectNumber));
    return AData;
}

void TPdfDocumentOutput::WriteTextObject(long ANumber, const char *AText)
{
    StartObject(ANumber);
    Write(Num(ANumber) + " 0 obj\n" + AText + "\nendobj\n");
}

const char *TPdfDocumentOutput::InfoText(long ANumber) const
{
    if (!FSettings || !FSettings->Info)
        return nullptr;
    return FSettings->Info(FSettings, static_cast<int>(ANumber));
}

uint64_t TPdfDocumentOutput::WriteXref(long ACount, const char *ALineFormat)
{
    // Taken before Write moves the offset, since startxref must point at the word xref.
    const uint64_t start = FOffset;
    std::string text = "xref\n0 " + Num(ACount) + "\n0000000000 65535 f \n";
    for (long i = 1; i < ACount; ++i) {
        const uint64_t offset
            = static_cast<size_t>(i) < FObjectOffsets.size() ? FObjectOffsets[static_cast<size_t>(i)] : 0;
        // The ten digits and the ten characters of " 00000 n \n" make the 20-byte line that PDF
        // readers use for direct lookup.
        text += Offset10(offset) + ALineFormat;
    }
    Write(text);
    return start;
}

void FinishImageDocument(TPdfDocumentOutput &AOut, const std::vector<long> &APages, long ANext)
{
    const PdfDocumentSettings *settings = AOut.Settings();
    AOut.StartObject(2);
    std::string tree = "2 0 obj\n<<\n  /Type /Pages\n  /Kids [ ";
    for (long page : APages)
        tree += Num(page) + " 0 R ";
    tree += "]\n  /Count " + Num(static_cast<long long>(APages.size())) + "\n>>\nendobj\n";
    AOut.Write(tree);
    long info = 0;
    // A number is used up only when there is text. With ANext 6, no information text and an
    // encryption dictionary, the dictionary becomes object 6 and Size is 7.
    if (const char *text = AOut.InfoText(ANext)) {
        info = ANext++;
        AOut.WriteTextObject(info, text);
    }
    long encrypt = 0;
    if (settings && settings->EncryptDictionary) {
        encrypt = ANext++;
        AOut.WriteTextObject(encrypt, settings->EncryptDictionary);
    }
    const uint64_t xref = AOut.WriteXref(ANext, " 00000 n \n");
    std::string trailer = "trailer\n<<\n  /Size " + Num(ANext) + "\n  /Root 1 0 R\n";
    if (encrypt) {
        const char *id = settings->DocumentId ? settings->DocumentId : "";
        // Both halves of the ID are the same, as for a file that has not been updated since it was
        // created.
        trailer += "/Encrypt " + Num(encrypt) + " 0 R\n/ID [<" + id + "><" + id + ">]\n";
    }
    if (info)
        trailer += "  /Info " + Num(info) + " 0 R\n";
    trailer += ">>\nstartxref\n" + Num(static_cast<long long>(xref)) + "\n%%EOF\n";
    AOut.Write(trailer);
}

void TPdfProducerOutput::Add(long ANumber, int AType, const std::string &AHeader, const std::string &AStream)
{
    // The returned handle ties the header and the stream to this object, so AddObject has to come
    // first.
    void *object = FCallbacks.AddObject(FCallbacks.User, static_cast<int32_t>(ANumber), 0, static_cast<uint8_t>(AType));
    FCallbacks.AppendHeader(object, AHeader.data(), static_cast<int32_t>(AHeader.size()));
    if (!AStream.empty())
        FCallbacks.AppendStream(object, AStream.data(), static_cast<int32_t>(AStream.size()));
}

std::string Placeholder(long ANumber)
{
    return "##" + Num(ANumber) + " 0##";
}

} // namespace bcv
