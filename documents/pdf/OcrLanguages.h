// The OCR languages the engine can use: the table of their codes and names, and where their data files
// are kept.
#pragma once

#include <QString>
#include <vector>

namespace bcv {

struct TOcrLanguage {
    int Position; ///< 1 to 107, stable
    const char *Code; ///< the engine's code, the data file's base name
    const char *Name;
};

/// Every language in table order. Pure.
const std::vector<TOcrLanguage> &OcrLanguages();

/// The machine-wide folder of the OCR data files: the common application-data folder + "/Brindlecove/OCR41".
QString DefaultOcrDataFolder();

/// Whether "CODE.traineddata" exists in the folder.
bool IsOcrLanguageInstalled(const QString &AFolder, const QString &ACode);

} // namespace bcv
