/*
 * Keeps the rules of one permission system and runs them against a row. AddRule stores each
 * evaluator under its code; evaluating by ID first loads the row through the descendant's
 * LoadPermissionsFields and then takes the same path as evaluating a given row. Answers are not
 * stored here but handed to the caller one by one.
 */
#include "security/ClassPermissionSystemBase.h"

#include "datacache/ClassDBC_Base.h"
#include "sql/rows/ClassSQL_Fields.h"
#include "sql/session/SQL_FrameWorkSession.h"

namespace bcv {

QString TPermissionSystemBaseClass::ClassNameOfType(const std::type_info &AType)
{
    return TDBC_BaseClass::ClassNameOfType(AType);
}

TPermissionSystemBase::TPermissionSystemBase(
    TSQL_FrameWorkSession &ASQL_FrameWorkSessionBase, qsizetype AEstimatedRuleCount)
    : FSQL_FrameWork(ASQL_FrameWorkSessionBase.SQL_FrameWork()),
      FSQL_FrameWorkSessionBase(ASQL_FrameWorkSessionBase),
      FPermissionRules(AEstimatedRuleCount, true)
{ }

TPermissionSystemBase::~TPermissionSystemBase() = default;

void TPermissionSystemBase::AddRule(quint16 ARuleCode, TPermissionEvaluator AEvaluator)
{
    // The rule keeps a pointer to this system, which stays right because the class cannot be
    // copied.
    FPermissionRules.Add(qint64(ARuleCode), TPermissionRule {this, ARuleCode, std::move(AEvaluator)});
}

void TPermissionSystemBase::IterateRules(const TIterateRulesHandler &AIterateRulesHandler) const
{
    FPermissionRules.Iterate([&](const TPermissionRule &ARule) { AIterateRulesHandler(&ARule); });
}

void TPermissionSystemBase::EvaluatePermissions(
    qint64 AEntityID, const TIterateRuleValuesHandler &AIterateRuleValuesHandler)
{
    const std::unique_ptr<TSQL_Fields> fields = LoadPermissionsFields(AEntityID);
    EvaluatePermissions(*fields, AIterateRuleValuesHandler);
}

void TPermissionSystemBase::EvaluatePermissions(
    const TSQL_Fields &ASQL_Fields, const TIterateRuleValuesHandler &AIterateRuleValuesHandler)
{
    FPermissionRules.Iterate([&](const TPermissionRule &ARule) {
        // Made anew for each rule, so a reason set by one cannot show up in the next one's answer.
        TPermissionRuleValue ruleValue;
        ARule.Evaluator(ASQL_Fields, ruleValue.Value);
        ruleValue.RuleCode = ARule.RuleCode;
        AIterateRuleValuesHandler(ruleValue);
    });
}

} // namespace bcv
