// Where the next project of a recurrent series takes its task owners and instructions from.
#pragma once

#include <QString>
#include <functional>

namespace bcv {

/// A value below 0 means, in memory only, that no copy rules apply; it is never stored.
enum TWF_RecurrencyCopyRules : qint8 {
    rcrNone = -1,
    rcrPreviousProject = 0,
    rcrProjectTemplate = 1,
};

/// Accept 0 and 1; anything else raises bcv::Exception "Invalid project recurrency instruction rules
/// type value: " and the value. Pure; any thread.
qint32 RecurrencyCopyRulesToInt(TWF_RecurrencyCopyRules AValue);
TWF_RecurrencyCopyRules IntToRecurrencyCopyRules(qint64 AValue);
/// "previous project", "project template".
QString RecurrencyCopyRulesToStr(TWF_RecurrencyCopyRules AValue);
QString RecurrencyCopyRulesIntToStr(qint64 AValue);
/// Calls the procedure with rcrPreviousProject, then rcrProjectTemplate.
void ForEachRecurrencyCopyRules(const std::function<void(TWF_RecurrencyCopyRules ARules)> &AProc);

} // namespace bcv
