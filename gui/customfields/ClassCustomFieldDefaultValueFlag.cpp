/*
 * Fills the inherited repository with two screen tips, the template default first and the custom
 * value second; this order must match the column values 0 and 1.
 */
#include "gui/customfields/ClassCustomFieldDefaultValueFlag.h"

namespace bcv {

TdmCustomFieldDefaultValueFlag::TdmCustomFieldDefaultValueFlag()
{
    const std::pair<const char *, const char *> tips[] = {
        {"Default value", "This field value is set to a template default value."},
        {"Value is set", "The field is set to a custom value."},
    };
    for (const auto &[header, description] : tips) {
        TScreenTip tip;
        tip.Header.Text = QString::fromLatin1(header);
        tip.Description.Text = QString::fromLatin1(description);
        strRepository.Add(tip);
    }
}

} // namespace bcv
