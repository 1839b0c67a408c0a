/*
 * Converts and names the two recurrency copy rules, sending each value through the table's Checked
 * call first, so that rcrNone (-1) raises instead of being converted.
 */
#include "records/workflow/ClassWF_RecurrencyCopyRules.h"

#include "datacache/StatusEnumeration.h"

namespace bcv {

namespace {
constexpr TEnumerationTexts<2> kCopyRulesTexts {0, {"previous project", "project template"}};
const QString kInvalidCopyRules = QStringLiteral("Invalid project recurrency instruction rules type value: ");
} // namespace

qint32 RecurrencyCopyRulesToInt(TWF_RecurrencyCopyRules AValue)
{
    return qint32(kCopyRulesTexts.Checked(AValue, kInvalidCopyRules));
}

TWF_RecurrencyCopyRules IntToRecurrencyCopyRules(qint64 AValue)
{
    return TWF_RecurrencyCopyRules(kCopyRulesTexts.Checked(AValue, kInvalidCopyRules));
}

QString RecurrencyCopyRulesToStr(TWF_RecurrencyCopyRules AValue)
{
    return kCopyRulesTexts.Text(kCopyRulesTexts.Checked(AValue, kInvalidCopyRules));
}

QString RecurrencyCopyRulesIntToStr(qint64 AValue)
{
    // The integer conversion raises for a bad code before any text is looked up.
    return RecurrencyCopyRulesToStr(IntToRecurrencyCopyRules(AValue));
}

void ForEachRecurrencyCopyRules(const std::function<void(TWF_RecurrencyCopyRules ARules)> &AProc)
{
    // The rules are listed by hand, so a new one must be added here as well as to the table.
    AProc(rcrPreviousProject);
    AProc(rcrProjectTemplate);
}

} // namespace bcv
