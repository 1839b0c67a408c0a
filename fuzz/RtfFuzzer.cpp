// Reads rich text: it may be refused with ERtfError, never crash or read out of bounds, and what it
// reads saves and reloads to the same text.
#include "fuzz/FuzzSupport.h"
#include "platform/richtext/Rtf.h"

#include <QGuiApplication>
#include <QTextDocument>

using namespace bcv;

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv); // fonts need it
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QByteArray rtf = fuzz::Bytes(data, size);
    if (!rtf.startsWith("{\\rtf"))
        rtf.prepend("{\\rtf1 "); // steer most inputs past the signature
    QTextDocument document;
    try {
        LoadRtf(document, rtf);
    } catch (const ERtfError &) {
        return 0;
    }
    QTextDocument reloaded;
    LoadRtf(reloaded, SaveRtf(document));
    fuzz::Require(reloaded.toPlainText() == document.toPlainText(), "a saved text reloads the same");
    return 0;
}
