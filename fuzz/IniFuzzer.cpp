// Reads ini text (settings files, stored option lists): no text may crash it or read out of bounds.
#include "foundation/core/Exception.h"
#include "foundation/files/IniStringList.h"
#include "fuzz/FuzzSupport.h"

using namespace bcv;

// Parses the whole input as one ini text, then walks the sections and key names found in it, so
// the typed readers run on names the parser itself produced.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    try {
        TIniStringList ini;
        ini.SetText(fuzz::Utf8(data, size));
        QStringList sections;
        ini.ReadSections(sections);
        for (const QString &section : std::as_const(sections)) {
            QStringList names;
            ini.ReadSection(section, names);
            QStringList values;
            ini.ReadSectionValues(section, values);
            for (const QString &name : std::as_const(names)) {
                // Each value goes through all four conversions whatever its form, so text like abc
                // also reaches the number and date readers.
                ini.ReadInteger(section, name, 0);
                ini.ReadBool(section, name, false);
                ini.ReadFloat(section, name, 0);
                ini.ReadDateTime(section, name, 0);
            }
        }
    } catch (const Exception &) { }
    return 0;
}
