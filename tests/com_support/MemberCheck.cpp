/*
 * Walks type information 0 of a dispatch object, every variable-described property first and then
 * every function, and drives each through IDispatch::Invoke. gtest expectations check the HRESULT,
 * the exception code and the result's VARTYPE. Properties are got and then put back unchanged.
 * Methods get sample arguments from SampleArgs and are then probed with one argument too many and
 * one too few; CMemberRules picks members not to call or expected to raise. CMemberCounts records
 * what was checked, and a fatal failure in a method check ends the walk.
 */
#include "MemberCheck.h"

namespace {

// What a result of declared type vt comes back as; OLE_COLOR may come as either long.
bool ResultHasType(const CVar& result, VARTYPE vt)
{
    // A declared void result must leave the result VARIANT empty. Interface results may come back
    // as either interface type, or empty.
    if (vt == VT_VOID)
        return result.v.vt == VT_EMPTY;
    if (vt == VT_UI4)
        return result.v.vt == VT_UI4 || result.v.vt == VT_I4;
    if (vt == VT_DISPATCH || vt == VT_UNKNOWN)
        return result.v.vt == VT_DISPATCH || result.v.vt == VT_UNKNOWN || result.v.vt == VT_EMPTY;
    return result.v.vt == vt;
}

VARTYPE DeclaredType(ITypeInfo* info, const TYPEDESC& desc)
{
    bool byRef = false, isInterface = false;
    return ResolveType(info, desc, &byRef, &isInterface);
}

DISPID IdOfMember(IDispatch* object, ITypeInfo* info, MEMBERID id)
{
    // Going from the type library's name back through GetIDsOfNames shows whether the dispatch map
    // gives the same id.
    const std::string name = MemberName(info, id);
    return IdOf(object, std::wstring(name.begin(), name.end()).c_str());
}

void CheckProperty(IDispatch* object, ITypeInfo* info, const VARDESC* var, CMemberCounts& counts)
{
    SCOPED_TRACE("property " + MemberName(info, var->memid));
    EXPECT_EQ(IdOfMember(object, info, var->memid), var->memid) << "the dispatch map and the type library agree";
    CCall get;
    Invoke(get, object, var->memid, DISPATCH_PROPERTYGET);
    EXPECT_EQ(get.hr, S_OK);
    EXPECT_NE(get.result.v.vt, VT_EMPTY);
    EXPECT_TRUE(ResultHasType(get.result, DeclaredType(info, var->elemdescVar.tdesc)))
        << "the get gives the declared type, not " << get.result.v.vt;
    CCall getWithArgument;
    // A property get with any argument must be refused by count; CVar(1) is only an extra
    // argument.
    Invoke(getWithArgument, object, var->memid, DISPATCH_PROPERTYGET, {CVar(1)});
    EXPECT_EQ(getWithArgument.hr, DISP_E_BADPARAMCOUNT);
    CCall put;
    // Putting back the value just read keeps the control's state as it was for later checks. A
    // read-only property must raise CTL_E_SETNOTSUPPORTED through the exception info.
    Invoke(put, object, var->memid, DISPATCH_PROPERTYPUT, {get.result});
    if (var->wVarFlags & VARFLAG_FREADONLY) {
        ++counts.readOnly;
        EXPECT_EQ(put.hr, DISP_E_EXCEPTION);
        EXPECT_EQ(put.excep.scode, CTL_E_SETNOTSUPPORTED);
    } else {
        EXPECT_EQ(put.hr, S_OK);
    }
    ++counts.properties;
}

void CheckMethod(IDispatch* object, ITypeInfo* info, const FUNCDESC* func, const CMemberRules& rules,
                 CMemberCounts& counts)
{
    // Restricted functions are skipped before any check and are not counted.
    if (func->wFuncFlags & FUNCFLAG_FRESTRICTED)
        return;
    SCOPED_TRACE("method " + MemberName(info, func->memid));
    EXPECT_EQ(func->invkind, INVOKE_FUNC);
    EXPECT_EQ(IdOfMember(object, info, func->memid), func->memid);
    // Members in notCalled still have their kind and id checked above, but return here uncounted.
    if (rules.notCalled.count(func->memid) != 0)
        return;
    CSampleArgs args;
    args.boolean = rules.boolean;
    // ASSERT leaves only this function when a parameter type has no sample; the caller sees this
    // through HasFatalFailure.
    ASSERT_TRUE(SampleArgs(info, func, args));
    CCall call;
    Invoke(call, object, func->memid, DISPATCH_METHOD, args.rgvarg.data(), static_cast<UINT>(args.rgvarg.size()));
    auto raised = rules.raises.find(func->memid);
    if (raised != rules.raises.end()) {
        EXPECT_EQ(call.hr, DISP_E_EXCEPTION);
        EXPECT_EQ(call.excep.scode, raised->second);
    } else {
        EXPECT_EQ(call.hr, S_OK);
        EXPECT_TRUE(ResultHasType(call.result, DeclaredType(info, func->elemdescFunc.tdesc)))
            << "the result has the declared type, not " << call.result.v.vt;
    }

    // rgvarg is in reverse order, so inserting an empty VARIANT at the front adds a new last
    // argument; two sample arguments become three.
    std::vector<VARIANT> tooMany(args.rgvarg);
    VARIANT extra;
    ::VariantInit(&extra);
    tooMany.insert(tooMany.begin(), extra);
    CCall callTooMany;
    Invoke(callTooMany, object, func->memid, DISPATCH_METHOD, tooMany.data(), static_cast<UINT>(tooMany.size()));
    EXPECT_EQ(callTooMany.hr, DISP_E_BADPARAMCOUNT);
    // Skipping rgvarg[0] drops the last argument, so a one-argument method is called with none; a
    // method with no parameters has no too-few case.
    if (!args.rgvarg.empty()) {
        CCall callTooFew;
        Invoke(callTooFew, object, func->memid, DISPATCH_METHOD, args.rgvarg.data() + 1,
               static_cast<UINT>(args.rgvarg.size() - 1));
        EXPECT_EQ(callTooFew.hr, DISP_E_BADPARAMCOUNT);
    }
    CCall put;
    // A put, sent with the named DISPID_PROPERTYPUT argument, on a method's id must be refused as
    // a missing member.
    Invoke(put, object, func->memid, DISPATCH_PROPERTYPUT, {CVar(1)});
    EXPECT_EQ(put.hr, DISP_E_MEMBERNOTFOUND) << "a method takes no put";
    ++counts.methods;
}

} // namespace

void CheckEveryMemberInvocable(IDispatch* object, const CMemberRules& rules, CMemberCounts& counts)
{
    CRef<ITypeInfo> info;
    ASSERT_EQ(object->GetTypeInfo(0, 0x409, info.Out()), S_OK);
    TYPEATTR* attr = nullptr;
    ASSERT_EQ(info->GetTypeAttr(&attr), S_OK);
    // The counts are copied out before ReleaseTypeAttr frees the structure.
    const WORD cVars = attr->cVars, cFuncs = attr->cFuncs;
    info->ReleaseTypeAttr(attr);

    for (WORD i = 0; i < cVars; ++i) {
        VARDESC* var = nullptr;
        ASSERT_EQ(info->GetVarDesc(i, &var), S_OK);
        CheckProperty(object, info.Get(), var, counts);
        info->ReleaseVarDesc(var);
    }
    for (WORD i = 0; i < cFuncs; ++i) {
        FUNCDESC* func = nullptr;
        ASSERT_EQ(info->GetFuncDesc(i, &func), S_OK);
        CheckMethod(object, info.Get(), func, rules, counts);
        info->ReleaseFuncDesc(func);
        // The first method check that hits a fatal failure, such as a parameter with no sample
        // value, ends the whole walk.
        if (::testing::Test::HasFatalFailure())
            return;
    }

    CCall unknown;
    // 999 is taken as an id the object does not define, so the call must give
    // DISP_E_MEMBERNOTFOUND.
    Invoke(unknown, object, 999, DISPATCH_METHOD);
    EXPECT_EQ(unknown.hr, DISP_E_MEMBERNOTFOUND);
    LPOLESTR names[] = {const_cast<LPOLESTR>(L"NoSuchMember")};
    DISPID id = 0;
    EXPECT_EQ(object->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id), DISP_E_UNKNOWNNAME);
    // A failed name lookup must also set the id to DISPID_UNKNOWN rather than leave it at 0.
    EXPECT_EQ(id, DISPID_UNKNOWN);
}
