// How letters and e-mails greet a person (the salutation choice and the text it builds), with the
// name prefixes, suffixes and spoken languages offered in person editors.
#pragma once

#include "datacache/StatusEnumeration.h"

namespace bcv {

/// Stored as its integer.
enum TPersonSalutation : quint8 {
    psaCustom = 0,
    psaFullName = 1,
    psaFirstName = 2,
    psaFirstLastName = 3,
};

/// The kind of person a salutation is worded for.
enum TPersonSalutationKind : quint8 {
    psakCustomer = 0,
    psakAssociate = 1,
    psakContact = 2,
};

enum TPersonPrefix : quint8 { ppNone = 0, ppMr, ppMs, ppDr, ppRabbi, ppCantor, ppProfessor };
enum TPersonSuffix : quint8 { psNone = 0, psJr, psSr, psMD, psEsq, psPhD };

enum TPersonLanguage : quint8 {
    ctlNone = 0,
    ctlEnglish,
    ctlArabic,
    ctlAwadhi,
    ctlAzerbaijaniSouth,
    ctlBengali,
    ctlBhojpuri,
    ctlBurmese,
    ctlChineseGan,
    ctlChineseHakka,
    ctlChineseJinyu,
    ctlChineseMandarin,
    ctlChineseMinNan,
    ctlChineseWu,
    ctlChineseXiang,
    ctlChineseYue,
    ctlDutch,
    ctlFrench,
    ctlGerman,
    ctlGujarati,
    ctlHausa,
    ctlHindi,
    ctlItalian,
    ctlJapanese,
    ctlJavanese,
    ctlKannada,
    ctlKorean,
    ctlMaithili,
    ctlMalayalam,
    ctlMarathi,
    ctlOriya,
    ctlPanjabiEastern,
    ctlPanjabiWestern,
    ctlPersian,
    ctlPolish,
    ctlPortuguese,
    ctlRomanian,
    ctlRussian,
    ctlSerboCroatian,
    ctlSindhi,
    ctlSpanish,
    ctlSunda,
    ctlTamil,
    ctlTelugu,
    ctlThai,
    ctlTurkish,
    ctlUkrainian,
    ctlUrdu,
    ctlVietnamese,
    ctlYoruba,
};

inline constexpr TEnumerationTexts<7> PersonPrefixTexts {0, {"", "Mr.", "Ms.", "Dr.", "Rabbi", "Cantor", "Professor"}};
inline constexpr TEnumerationTexts<6> PersonSuffixTexts {0, {"", "Jr.", "Sr.", "MD", "Esq.", "Ph.D."}};
inline constexpr TEnumerationTexts<50> PersonLanguageTexts {0,
    {"", "English", "Arabic", "Awadhi", "Azerbaijani, South", "Bengali", "Bhojpuri", "Burmese", "Chinese, Gan",
        "Chinese, Hakka", "Chinese, Jinyu", "Chinese, Mandarin", "Chinese, Min Nan", "Chinese, Wu", "Chinese, Xiang",
        "Chinese, Yue (Cantonese)", "Dutch", "French", "German", "Gujarati", "Hausa", "Hindi", "Italian", "Japanese",
        "Javanese", "Kannada", "Korean", "Maithili", "Malayalam", "Marathi", "Oriya", "Panjabi, Eastern",
        "Panjabi, Western", "Persian", "Polish", "Portuguese", "Romanian", "Russian", "Serbo-Croatian", "Sindhi",
        "Spanish", "Sunda", "Tamil", "Telugu", "Thai", "Turkish", "Ukrainian", "Urdu", "Vietnamese", "Yoruba"}};

/// Pure; any thread; nothing throws.
struct TPersonSalutationHelper {
    static TPersonSalutation GetDefault() { return psaFullName; }
    /// 0..3 keep their value; anything else gives the default.
    static TPersonSalutation FromInt(qint64 AValue)
    {
        return AValue >= psaCustom && AValue <= psaFirstLastName ? TPersonSalutation(AValue) : GetDefault();
    }
    static int ToInt(TPersonSalutation AValue) { return int(FromInt(AValue)); }
    /// "Custom salutation", or the kind's word ("Client", "Associate", "Contact", "Person") followed by
    /// " full name", " first name" or " first name and last name".
    static QString AsString(TPersonSalutation AValue, TPersonSalutationKind AKind);
    /// Appends the four choices with their texts for the kind and their values.
    static void FillStrings(TStringObjectList &AStrings, TPersonSalutationKind AKind);
    /// The greeting for the choice from the trimmed name parts; "Client" or "Sir/Madam" when it comes
    /// out empty. An empty custom text falls back to the full name.
    static QString BuildSalutationText(TPersonSalutation AValue, TPersonSalutationKind AKind,
        const QString &ACustomText, const QString &APrefix, const QString &AFirstName, const QString &ALastName,
        const QString &ASuffix);
};

/// ToInt, AsString and FillStrings (every value but none, ascending, appended). Pure; any thread.
template<typename TValue, const auto &ATexts> struct TPersonListHelper {
    static int ToInt(TValue AValue) { return int(AValue); }
    static QString AsString(TValue AValue) { return ATexts.Text(AValue); }
    static void FillStrings(TStringObjectList &AStrings) { ATexts.AppendRange(AStrings, 1, ATexts.Last()); }
};

struct TPersonPrefixHelper : TPersonListHelper<TPersonPrefix, PersonPrefixTexts> {
};
struct TPersonSuffixHelper : TPersonListHelper<TPersonSuffix, PersonSuffixTexts> {
};
struct TPersonLanguageHelper : TPersonListHelper<TPersonLanguage, PersonLanguageTexts> {
};

} // namespace bcv
