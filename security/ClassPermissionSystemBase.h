// The base of one kind of entity's permission system: rules identified by a 16-bit code, each judging the
// row of one entity with a yes-or-no answer and the reason for it.
#pragma once

#include "foundation/containers/StdRecordDictionary.h"

#include <QString>
#include <QtGlobal>
#include <functional>
#include <memory>

namespace bcv {

class ISQL_FrameWork;
class TSQL_Fields;
class TSQL_FrameWorkSession;
class TPermissionSystemBase;

/// A class reference to a TPermissionSystemBase descendant: its type, its name for messages (without any
/// scope, as the controllers name theirs) and its virtual constructor. Of<T>() makes one for a descendant
/// constructible from the session.
struct TPermissionSystemBaseClass {
    TClass Class = nullptr;
    QString ClassName;
    std::function<std::unique_ptr<TPermissionSystemBase>(TSQL_FrameWorkSession &ASession)> Create;

    template<class T> static TPermissionSystemBaseClass Of()
    {
        return {&typeid(T), ClassNameOfType(typeid(T)),
            [](TSQL_FrameWorkSession &ASession) -> std::unique_ptr<TPermissionSystemBase> {
                return std::make_unique<T>(ASession);
            }};
    }
    /// The demangled name without namespaces.
    static QString ClassNameOfType(const std::type_info &AType);
};

/// Holds the rules of one kind of entity and evaluates them in the order they were added. Descendants add
/// their rules in their constructor (the virtual constructor of their class reference takes the session)
/// and say how a row of their kind is made and loaded.
///
/// Belongs to one session's container and is used by the thread that serves that session; takes no locks.
/// Raises what AddRule, LoadPermissionsFields, the evaluators and the handlers raise. Not copyable.
class TPermissionSystemBase
{
public:
    /// One answer: a fresh value is not permitted and has an empty reason.
    struct TPermissionValue {
        bool IsPermitted = false;
        QString Reason;
    };
    /// Fills the answer from the row to judge.
    using TPermissionEvaluator = std::function<void(const TSQL_Fields &p, TPermissionValue &r)>;
    struct TPermissionRule {
        TPermissionSystemBase *RuleTarget = nullptr;
        quint16 RuleCode = 0;
        TPermissionEvaluator Evaluator;
    };
    using PPermissionRule = const TPermissionRule *;
    struct TPermissionRuleValue {
        TPermissionValue Value;
        quint16 RuleCode = 0;
    };
    using TIterateRuleValuesHandler = std::function<void(const TPermissionRuleValue &ARuleValue)>;
    /// Receives each rule, borrowed for the call.
    using TIterateRulesHandler = std::function<void(PPermissionRule ARule)>;

    /// Stores the session and its framework object (both borrowed; they outlive this system) and makes room
    /// for AEstimatedRuleCount rules.
    TPermissionSystemBase(TSQL_FrameWorkSession &ASQL_FrameWorkSessionBase, qsizetype AEstimatedRuleCount);
    virtual ~TPermissionSystemBase();
    TPermissionSystemBase(const TPermissionSystemBase &) = delete;
    TPermissionSystemBase &operator=(const TPermissionSystemBase &) = delete;

    /// A new empty row of this kind; the caller owns it.
    virtual std::unique_ptr<TSQL_Fields> CreatePermissionsFields() = 0;
    /// A new row filled from the entity with that id; the caller owns it.
    virtual std::unique_ptr<TSQL_Fields> LoadPermissionsFields(qint64 AEntityID) = 0;

    /// Calls the handler for every rule in the order the rules were added.
    void IterateRules(const TIterateRulesHandler &AIterateRulesHandler) const;
    /// Loads the entity's row, evaluates it as the overload below does and frees it, also when an evaluator
    /// or the handler raises.
    void EvaluatePermissions(qint64 AEntityID, const TIterateRuleValuesHandler &AIterateRuleValuesHandler);
    /// Evaluates every rule in the order the rules were added, each from a fresh value, and hands each
    /// answer with its rule code to the handler, which decides what to do with it.
    void EvaluatePermissions(
        const TSQL_Fields &ASQL_Fields, const TIterateRuleValuesHandler &AIterateRuleValuesHandler);

    qsizetype RuleCount() const { return FPermissionRules.Count(); }

    ISQL_FrameWork &SQL_FrameWork() const { return FSQL_FrameWork; }
    /// The session, which also answers the current user's roles.
    TSQL_FrameWorkSession &SQL_FrameWorkSession() const { return FSQL_FrameWorkSessionBase; }

protected:
    /// Adds the rule under its code, owned by this system. A code already present raises "Key already
    /// exists in TStdUniqueKeyGenericDictionary<TKey, TValue>.Add" and adds nothing.
    void AddRule(quint16 ARuleCode, TPermissionEvaluator AEvaluator);

private:
    ISQL_FrameWork &FSQL_FrameWork;
    TSQL_FrameWorkSession &FSQL_FrameWorkSessionBase;
    TStdUniqueIdKeyRefDictionary<TPermissionRule> FPermissionRules;
};

} // namespace bcv
