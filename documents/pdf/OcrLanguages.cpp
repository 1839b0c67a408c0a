/*
 * Keeps the fixed table of OCR languages, each row holding a position, an engine code and a
 * display name, and builds the paths that link a code to its data file on disk. The rows are
 * sorted by code and their positions run from 1 to 107 without a gap, so the row at vector index i
 * has position i + 1. The path functions don't consult the table, so a caller that needs a listed
 * code must check that separately. Apart from the table nothing is kept between calls, and the
 * disk is looked at anew for each question.
 */
#include "documents/pdf/OcrLanguages.h"

#include "foundation/files/ShellRoutines.h"

#include <QFileInfo>

namespace bcv {

const std::vector<TOcrLanguage> &OcrLanguages()
{
    // Built on the first call, which C++ makes safe against concurrent first calls, and kept until
    // the program ends, so callers may hold the reference. The positions are written out by hand:
    // a row inserted in code order would renumber those after it and break their promised
    // stability.
    static const std::vector<TOcrLanguage> languages = {
        {1, "afr", "Afrikaans"},
        {2, "amh", "Amharic"},
        {3, "ara", "Arabic"},
        {4, "asm", "Assamese"},
        {5, "aze", "Azerbaijani"},
        {6, "aze_cyrl", "Azerbaijani - Cyrillic"},
        {7, "bel", "Belarusian"},
        {8, "ben", "Bengali"},
        {9, "bod", "Tibetan"},
        {10, "bos", "Bosnian"},
        {11, "bul", "Bulgarian"},
        {12, "cat", "Catalan"},
        {13, "ceb", "Cebuano"},
        {14, "ces", "Czech"},
        {15, "chi_sim", "Chinese - Simplified"},
        {16, "chi_sim_vert", "Chinese - Simplified - Vertical"},
        {17, "chi_tra", "Chinese - Traditional"},
        {18, "chi_tra_vert", "Chinese - Traditional - Vertical"},
        {19, "chr", "Cherokee"},
        {20, "cym", "Welsh"},
        {21, "dan", "Danish"},
        {22, "deu", "German"},
        {23, "dzo", "Dzongkha"},
        {24, "ell", "Greek"},
        {25, "eng", "English"},
        {26, "epo", "Esperanto"},
        {27, "est", "Estonian"},
        {28, "eus", "Basque"},
        {29, "fas", "Persian"},
        {30, "fil", "Filipino"},
        {31, "fin", "Finnish"},
        {32, "fra", "French"},
        {33, "frk", "German - Fraktur"},
        {34, "gle", "Irish"},
        {35, "glg", "Galician"},
        {36, "guj", "Gujarati"},
        {37, "hat", "Haitian"},
        {38, "heb", "Hebrew"},
        {39, "hin", "Hindi"},
        {40, "hrv", "Croatian"},
        {41, "hun", "Hungarian"},
        {42, "hye", "Armenian"},
        {43, "iku", "Inuktitut"},
        {44, "ind", "Indonesian"},
        {45, "isl", "Icelandic"},
        {46, "ita", "Italian"},
        {47, "jav", "Javanese"},
        {48, "jpn", "Japanese"},
        {49, "jpn_vert", "Japanese - Vertical"},
        {50, "kan", "Kannada"},
        {51, "kat", "Georgian"},
        {52, "kaz", "Kazakh"},
        {53, "khm", "Khmer"},
        {54, "kir", "Kyrgyz"},
        {55, "kmr", "Kurdish - Kurmanji"},
        {56, "kor", "Korean"},
        {57, "kor_vert", "Korean - Vertical"},
        {58, "lao", "Lao"},
        {59, "lat", "Latin"},
        {60, "lav", "Latvian"},
        {61, "lit", "Lithuanian"},
        {62, "mal", "Malayalam"},
        {63, "mar", "Marathi"},
        {64, "mkd", "Macedonian"},
        {65, "mlt", "Maltese"},
        {66, "mon", "Mongolian"},
        {67, "msa", "Malay"},
        {68, "mya", "Burmese"},
        {69, "nep", "Nepali"},
        {70, "nld", "Dutch"},
        {71, "nor", "Norwegian"},
        {72, "ori", "Oriya"},
        {73, "pan", "Punjabi"},
        {74, "pol", "Polish"},
        {75, "por", "Portuguese"},
        {76, "pus", "Pashto"},
        {77, "que", "Quechua"},
        {78, "ron", "Romanian"},
        {79, "rus", "Russian"},
        {80, "san", "Sanskrit"},
        {81, "sin", "Sinhala"},
        {82, "slk", "Slovak"},
        {83, "slv", "Slovenian"},
        {84, "snd", "Sindhi"},
        {85, "spa", "Spanish"},
        {86, "sqi", "Albanian"},
        {87, "srp", "Serbian"},
        {88, "srp_latn", "Serbian - Latin"},
        {89, "sun", "Sundanese"},
        {90, "swa", "Swahili"},
        {91, "swe", "Swedish"},
        {92, "syr", "Syriac"},
        {93, "tam", "Tamil"},
        {94, "tat", "Tatar"},
        {95, "tel", "Telugu"},
        {96, "tgk", "Tajik"},
        {97, "tha", "Thai"},
        {98, "tir", "Tigrinya"},
        {99, "tur", "Turkish"},
        {100, "uig", "Uyghur"},
        {101, "ukr", "Ukrainian"},
        {102, "urd", "Urdu"},
        {103, "uzb", "Uzbek"},
        {104, "uzb_cyrl", "Uzbek - Cyrillic"},
        {105, "vie", "Vietnamese"},
        {106, "yid", "Yiddish"},
        {107, "yor", "Yoruba"},
    };
    return languages;
}

// Only composes the path. The folder is neither created nor checked, so it may be absent on a
// machine without OCR data.
QString DefaultOcrDataFolder()
{
    return GetSpecialFolderPath(CSIDL_COMMON_APPDATA) + QStringLiteral("/Brindlecove/OCR41");
}

bool IsOcrLanguageInstalled(const QString &AFolder, const QString &ACode)
{
    // The code goes into the file name exactly as passed: folder "/data" and code "deu" give
    // "/data/deu.traineddata". There is no trimming or change of case here, so on a case-sensitive
    // file system "Deu" would not match that file. Existence is all that is tested, not that the
    // file can be read or holds valid data.
    return QFileInfo::exists(AFolder + QLatin1Char('/') + ACode + QStringLiteral(".traineddata"));
}

} // namespace bcv
