/*
 * Offers fixed lists of country names and state codes to combo boxes. Two constant tables are
 * turned into string lists on first use, and later calls share those same lists. The Link methods
 * create the list data, hand it to a new view and hand the view to the manager. When items are
 * asked for, the data object copies the shared texts into itself in table order. Sorting is off,
 * so the order of the tables is the order the user sees.
 */
#include "gui/orglinks/ClassVDCG_Address.h"

#include "foundation/text/CommonRoutines.h"

namespace bcv {

namespace {

// The position of an entry here is its position in the list, so a new country goes in at its
// alphabetical place, after the leading "USA". The items carry no distinguishing id, which leaves
// the text as the only thing that tells two entries apart; keep the texts unique. The bytes are
// read as UTF-8.
const char *const kCountries[] = {
    "USA",
    "Afghanistan",
    "Aland Islands",
    "Albania",
    "Algeria",
    "American Samoa",
    "Andorra",
    "Angola",
    "Anguilla",
    "Antarctica",
    "Antigua and Barbuda",
    "Argentina",
    "Armenia",
    "Aruba",
    "Australia",
    "Austria",
    "Azerbaijan",
    "Bahamas",
    "Bahrain",
    "Bangladesh",
    "Barbados",
    "Belarus",
    "Belgium",
    "Belize",
    "Benin",
    "Bermuda",
    "Bhutan",
    "Bolivia",
    "Bosnia and Herzegovina",
    "Botswana",
    "Bouvet Island",
    "Brazil",
    "British Indian Ocean Territory",
    "Brunei Darussalam",
    "Bulgaria",
    "Burkina Faso",
    "Burundi",
    "Cambodia",
    "Cameroon",
    "Canada",
    "Cape Verde",
    "Cayman Islands",
    "Central African Republic",
    "Chad",
    "Chile",
    "China",
    "Christmas Island",
    "Cocos (Keeling) Islands",
    "Colombia",
    "Comoros",
    "Congo",
    "Congo, Democratic Republic of the",
    "Cook Islands",
    "Costa Rica",
    "Cote d'Ivoire",
    "Croatia",
    "Cuba",
    "Cyprus",
    "Czech Republic",
    "Denmark",
    "Djibouti",
    "Dominica",
    "Dominican Republic",
    "Ecuador",
    "Egypt",
    "El Salvador",
    "Equatorial Guinea",
    "Eritrea",
    "Estonia",
    "Ethiopia",
    "Falkland Islands (Malvinas)",
    "Faroe Islands",
    "Fiji",
    "Finland",
    "France",
    "French Guiana",
    "French Polynesia",
    "French Southern Territories",
    "Gabon",
    "Gambia",
    "Georgia",
    "Germany",
    "Ghana",
    "Gibraltar",
    "Greece",
    "Greenland",
    "Grenada",
    "Guadeloupe",
    "Guam",
    "Guatemala",
    "Guernsey",
    "Guinea",
    "Guinea-Bissau",
    "Guyana",
    "Haiti",
    "Heard Island and McDonald Islands",
    "Holy See (Vatican City State)",
    "Honduras",
    "Hong Kong",
    "Hungary",
    "Iceland",
    "India",
    "Indonesia",
    "Iran, Islamic Republic of",
    "Iraq",
    "Ireland",
    "Isle of Man",
    "Israel",
    "Italy",
    "Jamaica",
    "Japan",
    "Jersey",
    "Jordan",
    "Kazakhstan",
    "Kenya",
    "Kiribati",
    "Korea, Democratic People's Republic of",
    "Korea, Republic of",
    "Kuwait",
    "Kyrgyzstan",
    "Lao People's Democratic Republic",
    "Latvia",
    "Lebanon",
    "Lesotho",
    "Liberia",
    "Libyan Arab Jamahiriya",
    "Liechtenstein",
    "Lithuania",
    "Luxembourg",
    "Macao",
    "Macedonia, the former Yugoslav Republic of",
    "Madagascar",
    "Malawi",
    "Malaysia",
    "Maldives",
    "Mali",
    "Malta",
    "Marshall Islands",
    "Martinique",
    "Mauritania",
    "Mauritius",
    "Mayotte",
    "Mexico",
    "Micronesia, Federated States of",
    "Moldova",
    "Monaco",
    "Mongolia",
    "Montenegro",
    "Montserrat",
    "Morocco",
    "Mozambique",
    "Myanmar",
    "Namibia",
    "Nauru",
    "Nepal",
    "Netherlands",
    "Netherlands Antilles",
    "New Caledonia",
    "New Zealand",
    "Nicaragua",
    "Niger",
    "Nigeria",
    "Niue",
    "Norfolk Island",
    "Northern Mariana Islands",
    "Norway",
    "Oman",
    "Pakistan",
    "Palau",
    "Palestinian Territory, Occupied",
    "Panama",
    "Papua New Guinea",
    "Paraguay",
    "Peru",
    "Philippines",
    "Pitcairn",
    "Poland",
    "Portugal",
    "Puerto Rico",
    "Qatar",
    "Reunion",
    "Romania",
    "Russian Federation",
    "Rwanda",
    "Saint Barthelemy",
    "Saint Helena",
    "Saint Kitts and Nevis",
    "Saint Lucia",
    "Saint Martin (French part)",
    "Saint Pierre and Miquelon",
    "Saint Vincent and the Grenadines",
    "Samoa",
    "San Marino",
    "Sao Tome and Principe",
    "Saudi Arabia",
    "Senegal",
    "Serbia",
    "Seychelles",
    "Sierra Leone",
    "Singapore",
    "Slovakia",
    "Slovenia",
    "Solomon Islands",
    "Somalia",
    "South Africa",
    "South Georgia and the South Sandwich Islands",
    "Spain",
    "Sri Lanka",
    "Sudan",
    "Suriname",
    "Svalbard and Jan Mayen",
    "Swaziland",
    "Sweden",
    "Switzerland",
    "Syrian Arab Republic",
    "Taiwan, Republic of China",
    "Tajikistan",
    "Tanzania, United Republic of",
    "Thailand",
    "Timor-Leste",
    "Togo",
    "Tokelau",
    "Tonga",
    "Trinidad and Tobago",
    "Tunisia",
    "Turkey",
    "Turkmenistan",
    "Turks and Caicos Islands",
    "Tuvalu",
    "Uganda",
    "Ukraine",
    "United Arab Emirates",
    "United Kingdom",
    "United States Minor Outlying Islands",
    "Uruguay",
    "Uzbekistan",
    "Vanuatu",
    "Venezuela",
    "Viet Nam",
    "Virgin Islands, British",
    "Virgin Islands, U.S.",
    "Wallis and Futuna",
    "Western Sahara",
    "Yemen",
    "Zambia",
    "Zimbabwe",
};

// Two runs, each alphabetical by code: first the 51 codes "AK" to "WY", with "DC" among them, then
// six more from "AS" to "VI". A new code belongs in its own run, because nothing sorts the table
// later.
const char *const kStates[] = {
    "AK",
    "AL",
    "AR",
    "AZ",
    "CA",
    "CO",
    "CT",
    "DC",
    "DE",
    "FL",
    "GA",
    "HI",
    "IA",
    "ID",
    "IL",
    "IN",
    "KS",
    "KY",
    "LA",
    "MA",
    "MD",
    "ME",
    "MI",
    "MN",
    "MO",
    "MS",
    "MT",
    "NC",
    "ND",
    "NE",
    "NH",
    "NJ",
    "NM",
    "NV",
    "NY",
    "OH",
    "OK",
    "OR",
    "PA",
    "RI",
    "SC",
    "SD",
    "TN",
    "TX",
    "UT",
    "VA",
    "VT",
    "WA",
    "WI",
    "WV",
    "WY",
    "AS",
    "FM",
    "GU",
    "MP",
    "PR",
    "VI",
};

// Takes the table by reference to an array, so the compiler deduces N (57 for kStates) and no
// count has to be kept in step when entries are added or removed. A plain pointer would not match
// this parameter.
template<std::size_t N> QStringList ListOf(const char *const (&ATexts)[N])
{
    QStringList texts;
    // Each text is converted into a QString of its own and appended, so the table order carries
    // over.
    for (const char *text : ATexts)
        texts << QString::fromUtf8(text);
    QStringList list;
    FillStringListFromArray(list, texts, QString(), false);
    return list;
}

/// Adds the texts without ids, in their order.
void AddTexts(TControlData &AData, const QStringList &ATexts)
{
    // Each item gets the same id, 0, so "AK" and "WY" differ by text alone and a selection can't
    // be identified by id. The loop only adds; it does not clear what AData already holds.
    for (const QString &text : ATexts)
        AData.AddListItem(text, 0);
}

} // namespace

// The reference points to a list that lives until the program ends, so a caller may keep it
// without copying. It is const because all callers share the one list.
const QStringList &AddressCountryNames()
{
    // Built on the first call only; C++ guarantees that this initialization runs once even if
    // threads reach it together.
    static const QStringList names = ListOf(kCountries);
    return names;
}

// Works like AddressCountryNames with a separate list, so asking for the codes does not build the
// countries.
const QStringList &AddressStateCodes()
{
    static const QStringList codes = ListOf(kStates);
    return codes;
}

TInputControlData_AddressCountry::TInputControlData_AddressCountry(
    TControlTarget AControlTarget, const QString &ASelectText)
    : TInputControlData(AControlTarget, ASelectText)
{
    // Sorting by text would move "USA" from the top down among the other entries that start with
    // U.
    FSortItemList = false;
}

// The returned pointer does not own the view; the manager does, so the caller must not delete it.
// AInputControlManager is used without a check and must not be null.
TComboBoxView_AddressCountry *TInputControlData_AddressCountry::Link(QWidget *AForm,
    TInputControlManager *AInputControlManager, const QString &ASelectText, TControlTarget AControlTarget,
    TComboBoxEdit *AComboBox)
{
    // Ownership passes inward to outward in one expression: the data goes to the view, the view to
    // the manager. Note that the data's constructor takes the target before the select text, the
    // reverse of the parameter order of Link.
    return AInputControlManager->Add(std::make_unique<TComboBoxView_AddressCountry>(AForm, AInputControlManager,
        AComboBox, std::make_unique<TInputControlData_AddressCountry>(AControlTarget, ASelectText)));
}

void TInputControlData_AddressCountry::AddListItems()
{
    // The first call in the program also builds the shared list; later ones only copy from it.
    AddTexts(*this, AddressCountryNames());
}

TInputControlData_AddressState::TInputControlData_AddressState(
    TControlTarget AControlTarget, const QString &ASelectText)
    : TInputControlData(AControlTarget, ASelectText)
{
    // Sorting would merge the two runs of the table, for example by moving "AS" up between "AR"
    // and "AZ".
    FSortItemList = false;
}

// Follows the same ownership path as the country version, with the state view and state data; the
// result is again a pointer the caller does not own.
TComboBoxView_AddressState *TInputControlData_AddressState::Link(QWidget *AForm,
    TInputControlManager *AInputControlManager, const QString &ASelectText, TControlTarget AControlTarget,
    TComboBoxEdit *AComboBox)
{
    return AInputControlManager->Add(std::make_unique<TComboBoxView_AddressState>(AForm, AInputControlManager,
        AComboBox, std::make_unique<TInputControlData_AddressState>(AControlTarget, ASelectText)));
}

void TInputControlData_AddressState::AddListItems()
{
    // Goes through the same helper as the countries, so the state items also have id 0 and are
    // known by their text.
    AddTexts(*this, AddressStateCodes());
}

} // namespace bcv
