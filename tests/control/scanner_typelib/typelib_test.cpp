// The control's type library against the table of its interface: every member and event
// with its dispatch identifier, kind, parameters and result, nothing more and nothing less.
// One table, checked on the library compiled from the IDL, on the one embedded in
// scanner.ocx, and on the library the registered control describes itself with.
#include <windows.h>
#include <oleauto.h>
#include <ocidl.h>

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

// How the checks treat a row: Method rows must be dispatch functions invoked as plain calls, while
// Property and ReadOnly rows must be dispatch variables, and only ReadOnly ones may carry
// VARFLAG_FREADONLY. A writable property flagged read-only fails, and so does the reverse.
enum Kind { Method, Property, ReadOnly };

// One row of the expected dispatch interface. Rows are looked up by dispid, never by position, so
// their order in kMembers carries no meaning (PDFKeyword at 219 sits before PixelType at 196).
// Every dispid must be unique across the table.
struct Member {
    const char* name;
    // Must equal what GetIDsOfNames returns for the name. It is also the key used to find the
    // function or variable description, so a row with the wrong dispid reports both a mismatch and
    // a missing member.
    DISPID dispid;
    // Chooses which branch of checkMember runs and which index map the dispid is looked up in.
    Kind kind;
    const char* result;  // result of a method, type of a property
    const char* params;  // "type name, type name", as the member is called
};

// One row of the expected event interface. Events have no kind and always return void, so only
// their name, dispid and parameter spelling are listed.
struct Event {
    const char* name;
    DISPID dispid;
    const char* params;
};

// BOOL is the automation boolean. Pictures are declared as IDispatch, which is what a
// picture object is passed as: widl cannot reference stdole2's IPictureDisp without warning.
const Member kMembers[] = {
    {"AboutBox", -552, Method, "void", ""},
    {"FileName", 1, Property, "BSTR", ""},
    {"View", 2, Property, "short", ""},
    {"Save", 4, Method, "short", "BSTR strFileName, BSTR strFileType"},
    {"SaveBySize", 5, Method, "short", "BSTR strFileName, BSTR strFileType, short iUserWidth, short iUserHeight"},
    {"BlankPageGetConfidence", 10, Method, "double", ""},
    {"BlankPageIsBlank", 11, Method, "BOOL", "double iConfidence"},
    {"ConvertTo16bppRGB555", 14, Method, "void", ""},
    {"ConvertTo16bppRGB565", 15, Method, "void", ""},
    {"ConvertTo1bpp", 16, Method, "void", ""},
    {"ConvertTo24bpp", 17, Method, "void", ""},
    {"ConvertTo32bpp", 18, Method, "void", ""},
    {"ConvertTo32bppARGB", 19, Method, "void", ""},
    {"ConvertTo4bpp", 20, Method, "void", ""},
    {"ConvertTo8bpp", 21, Method, "void", ""},
    {"ConvertTo8bppGrayScale", 22, Method, "void", ""},
    {"Copy2Clipboard", 23, Method, "BOOL", ""},
    {"Copy2HBITMAP", 24, Method, "long", ""},
    {"Copy2PictureBox", 25, Method, "IDispatch*", ""},
    {"Crop", 27, Method, "BOOL", ""},
    {"Crop2Clipboard", 28, Method, "BOOL", ""},
    {"Crop2HBITMAP", 29, Method, "long", ""},
    {"Crop2ImageFile", 30, Method, "short", "BSTR strFileName, BSTR strFileType"},
    {"DrawImage", 31, Method, "void", "short iXPos, short iYPos, BSTR strImageFile, OLE_COLOR clrTranColor, short iAlphaValue"},
    {"DrawText", 33, Method, "void", "short iXPos, short iYPos, BSTR strText"},
    {"GetExifTagsCount", 34, Method, "short", ""},
    {"GetExifTagsName", 35, Method, "BSTR", "short index"},
    {"GetExifTagsValue", 36, Method, "BSTR", "short index"},
    {"GetHorzScrollBarPos", 37, Method, "short", ""},
    {"GetVertScrollBarPos", 38, Method, "short", ""},
    {"HScroll", 39, Method, "void", "short iSBCode"},
    {"ImportFromPictureBox", 40, Method, "void", "IDispatch* pic"},
    {"InvertColor", 41, Method, "void", ""},
    {"PasteFromClipboard", 44, Method, "BOOL", ""},
    {"PrintImage", 45, Method, "short", "BOOL bShow"},
    {"PrintImage2Printer", 46, Method, "short", "BSTR strPrintName"},
    {"ReadBinary", 47, Method, "BOOL", "IUnknown* pField"},
    {"Redraw", 48, Method, "void", ""},
    {"Rotate", 50, Method, "void", "short iValue"},
    {"Rotate180", 51, Method, "void", ""},
    {"Rotate270", 52, Method, "void", ""},
    {"Rotate90", 53, Method, "void", ""},
    {"SetBackgroundColor", 57, Method, "void", "OLE_COLOR bgColor"},
    {"SetExifStringValue", 58, Method, "BOOL", "BSTR strTagName, BSTR strValue"},
    {"SetHashBrushValue", 59, Method, "void", "short iBrushStyle, OLE_COLOR clrForeColor, OLE_COLOR clrBackColor"},
    {"SetOutlineTextBackColor", 60, Method, "void", "OLE_COLOR clrBack"},
    {"SetOutlineTextBorderColor", 61, Method, "void", "OLE_COLOR clrBorder"},
    {"SetTextureBrushImage", 62, Method, "void", "BSTR strImage"},
    {"VScroll", 69, Method, "void", "short iSBCode"},
    {"WriteBinary", 70, Method, "BOOL", "IUnknown* pField"},
    {"Border", 73, Property, "BOOL", ""},
    {"CursorFileName", 74, Property, "BSTR", ""},
    {"EnableDropFile", 75, Property, "BOOL", ""},
    {"FileHeight", 76, ReadOnly, "short", ""},
    {"FileWidth", 77, ReadOnly, "short", ""},
    {"GrabScrollCursorFileName", 78, Property, "BSTR", ""},
    {"HighQuality", 79, Property, "BOOL", ""},
    {"IsUseExif", 80, Property, "BOOL", ""},
    {"JPEGQuality", 81, Property, "short", ""},
    {"OutputGrayScale", 84, Property, "BOOL", ""},
    {"PrintColCount", 85, Property, "short", ""},
    {"PrintEndPage", 86, Property, "short", ""},
    {"PrintHorzAlign", 87, Property, "short", ""},
    {"PrintMarginX", 88, Property, "short", ""},
    {"PrintMarginY", 89, Property, "short", ""},
    {"PrintOutline", 90, Property, "BOOL", ""},
    {"PrintRowCount", 91, Property, "short", ""},
    {"PrintSpaceX", 92, Property, "short", ""},
    {"PrintSpaceY", 93, Property, "short", ""},
    {"PrintStartPage", 94, Property, "short", ""},
    {"PrintStretch", 95, Property, "BOOL", ""},
    {"PrintVertAlign", 96, Property, "short", ""},
    {"ShowCustomCursor", 97, Property, "BOOL", ""},
    {"ShowImage", 98, Property, "BOOL", ""},
    {"ShowText", 99, Property, "BOOL", ""},
    {"TIFCompression", 100, Property, "short", ""},
    {"TextAlphaValue", 101, Property, "short", ""},
    {"TextColor", 102, Property, "OLE_COLOR", ""},
    {"TextFontName", 103, Property, "BSTR", ""},
    {"TextFontSize", 104, Property, "short", ""},
    {"TextFontStyle", 105, Property, "short", ""},
    {"TextStyle", 106, Property, "short", ""},
    {"ViewSize", 107, Property, "double", ""},
    {"Xdpi", 108, Property, "short", ""},
    {"Ydpi", 109, Property, "short", ""},
    {"PDFUserPassword", 111, Property, "BSTR", ""},
    {"BarCodeGetScore", 112, Method, "short", "short iIndex"},
    {"BarCodeGetType", 113, Method, "BSTR", "short iIndex"},
    {"BarCodeGetValue", 114, Method, "BSTR", "short iIndex"},
    {"BarCodeReadByZone", 115, Method, "short", "long iLeft, long iTop, long iWidth, long iHeight"},
    {"BarCodeReadCustomRotation", 116, Property, "double", ""},
    {"BarCodeReadFullPage", 117, Method, "short", ""},
    {"BarCodeReadScan45CouterRotation", 118, Property, "BOOL", ""},
    {"BarCodeReadScan45Rotation", 119, Property, "BOOL", ""},
    {"BarCodeReadScan90Rotation", 120, Property, "BOOL", ""},
    {"BarCodeReadScanAccuracy", 121, Property, "BOOL", ""},
    {"BarCodeReadScanMultiple", 122, Property, "BOOL", ""},
    {"BarCodeReadScanWithoutRotation", 123, Property, "BOOL", ""},
    {"PDFUseJPEGCompression", 140, Property, "BOOL", ""},
    {"PDFJPEGQuality", 141, Property, "short", ""},
    {"SelectImageSource", 142, Method, "BOOL", ""},
    {"Scan", 143, Method, "short", ""},
    {"SaveAllPage2TIF", 144, Method, "BOOL", "BSTR strFileName, BOOL bSaveMultiPage2OneFile, short iStartSerialno"},
    {"SaveAllPage2PDF", 145, Method, "BOOL", "BSTR strFileName, BOOL bSaveMultiPage2OneFile, short iStartSerialno"},
    {"PDFOutputPDFA", 146, Property, "BOOL", ""},
    {"ApplyChange", 147, Method, "BOOL", ""},
    {"AutoFeedEnabled", 148, Property, "BOOL", ""},
    {"Brightness", 149, Property, "double", ""},
    {"BufferResizeMode", 150, Property, "BOOL", ""},
    {"BufferResizeMaxWidth", 151, Property, "short", ""},
    {"BufferResizeScale", 152, Property, "double", ""},
    {"ClearImageBuffer", 153, Property, "BOOL", ""},
    {"Contrast", 154, Property, "double", ""},
    {"DPI", 155, Property, "short", ""},
    {"DeleteAllPages", 156, Method, "BOOL", ""},
    {"DeletePage", 157, Method, "BOOL", "short iPageNo"},
    {"DirectMergePDF", 158, Method, "void", "BSTR strOutputFile"},
    {"DirectMergeTIF", 159, Method, "void", "BSTR strOutputFile"},
    {"DirectScanClearAllPages", 160, Method, "void", "BSTR strOutputFolder"},
    {"DirectScanInit", 161, Method, "void", "BOOL bEnable, BSTR strOutputFolder, BSTR strOutputType"},
    {"DuplexEnabled", 162, Property, "BOOL", ""},
    {"EnablePanning", 163, Property, "BOOL", ""},
    {"FeederEnabled", 164, Property, "BOOL", ""},
    {"FileLeft", 165, Property, "long", ""},
    {"FileTop", 166, Property, "long", ""},
    {"Gamma", 167, Property, "double", ""},
    {"GetActivePageNo", 168, Method, "short", ""},
    {"GetCaptureArea", 169, Method, "void", "double* iLeft, double* iTop, double* iWidth, double* iHeight"},
    {"GetImageSourceName", 170, Method, "BSTR", "short iIndex"},
    {"GetNumImageSources", 171, Method, "short", ""},
    {"HideProgressBar", 172, Property, "BOOL", ""},
    {"Hue", 173, Property, "double", ""},
    {"PDFAddFont", 174, Method, "long", "BSTR strFontName, BOOL bBold, BOOL bItalic"},
    {"PDFAddImageFromFile", 175, Method, "long", "BSTR strImageFile"},
    {"PDFAddImageFromFile2", 176, Method, "long", "BSTR strImageFile, short iRedMask, short iGreenMask, short iBlueMask, short iThresholdMask"},
    {"PDFAuthor", 177, Property, "BSTR", ""},
    {"PDFCreator", 178, Property, "BSTR", ""},
    {"PDFDrawFillRectangle", 179, Method, "BOOL", "long iPageNo, long iLeft, long iTop, long iWidth, long iHeight, short iBorderWidth, short iRedColor, short iGreenColor, short iBlueColor"},
    {"PDFDrawImage", 180, Method, "BOOL", "long iPageNo, long iImageID, long iLeft, long iTop, double iWidthScale, double iHeightScale"},
    {"PDFDrawLine", 181, Method, "BOOL", "long iPageNo, long iDestX1, long iDestY1, long iDestX2, long iDestY2, short iBorderWidth, short iRedColor, short iGreenColor, short iBlueColor"},
    {"PDFDrawRectangle", 182, Method, "BOOL", "long iPageNo, long iLeft, long iTop, long iWidth, long iHeight, short iBorderWidth, short iRedColor, short iGreenColor, short iBlueColor"},
    {"PDFDrawText", 183, Method, "BOOL", "long iPageNo, long iX, long iY, BSTR strText, long iFontID, short iFontSize, short iRotation"},
    {"PDFDrawTextAlign", 184, Method, "BOOL", "long iPageNo, long iX, long iY, BSTR strText, long iFontID, short iFontSize, short iAlign"},
    {"PDFEmbedFont", 185, Method, "BOOL", "long iFontID"},
    {"PDFInitAnnotation", 186, Method, "void", ""},
    {"PDFPaperSize", 187, Property, "BSTR", ""},
    {"PDFRenderDPIX", 188, Property, "short", ""},
    {"PDFRenderDPIY", 189, Property, "short", ""},
    {"PDFSetEncryption128bit", 190, Method, "void", "BOOL bEnablePrinting, BOOL bEnableHiQualityPrinting, BOOL bEnableEditing, BOOL bEnableExtraction, BOOL bEnableModifyAnnotations, BOOL bEnableFillForms, BOOL bEnableExtractionText, BOOL bEnableAssemblyDocument"},
    {"PDFSetEncryption40bit", 191, Method, "void", "BOOL bEnablePrinting, BOOL bEnableEditing, BOOL bEnableExtraction, BOOL bEnableModifyAnnotations"},
    {"PDFSetPassword", 192, Method, "void", "BSTR strOwnerPassword, BSTR strUserPassword"},
    {"PDFSetTextColor", 193, Method, "BOOL", "short iRed, short iGreen, short iBlue"},
    {"PDFSubject", 194, Property, "BSTR", ""},
    {"PDFTitle", 195, Property, "BSTR", ""},
    {"PDFKeyword", 219, Property, "BSTR", ""},
    {"PDFProducer", 220, Property, "BSTR", ""},
    {"PixelType", 196, Property, "short", ""},
    {"PrintSetColor", 197, Property, "short", ""},
    {"PrintSetCopies", 198, Property, "short", ""},
    {"PrintSetCustomPaperHeight", 199, Property, "long", ""},
    {"PrintSetCustomPaperWidth", 200, Property, "long", ""},
    {"PrintSetDocumentName", 201, Property, "BSTR", ""},
    {"PrintSetDuplex", 202, Property, "short", ""},
    {"PrintSetOrientation", 203, Property, "short", ""},
    {"PrintSetPaperSize", 204, Property, "short", ""},
    {"PrintSetPaperSource", 205, Property, "short", ""},
    {"PrintSetQuality", 206, Property, "short", ""},
    {"PrintUseDefaultPreference", 207, Property, "BOOL", ""},
    {"RotateAt", 208, Method, "void", "double iAngle"},
    {"Saturation", 209, Property, "double", ""},
    {"SelectImageSourceByIndex", 210, Method, "BOOL", "short iIndex"},
    {"SetActivePageNo", 211, Method, "void", "short iPageNo"},
    {"SetCaptureArea", 212, Method, "void", "double iLeft, double iTop, double iWidth, double iHeight"},
    {"SetScrollBarPos", 213, Method, "void", "long x, long y"},
    {"ShowTwainUI", 214, Property, "BOOL", ""},
    {"TotalPage", 215, ReadOnly, "short", ""},
    {"LoadImage", 216, Method, "void", "BSTR strFileName"},
    {"ConnectKelvane", 217, Method, "BOOL", ""},
    {"DisconnectKelvane", 218, Method, "void", ""},
};

// Each event must appear in the event interface at exactly this dispid. The negative ones are the
// stock control events and the positive ones belong to the control itself. The test also expects
// the interface to hold 14 functions, one per row here.
const Event kEvents[] = {
    {"Click", -600, ""},
    {"MouseDown", -605, "short Button, short Shift, OLE_XPOS_PIXELS x, OLE_YPOS_PIXELS y"},
    {"MouseMove", -606, "short Button, short Shift, OLE_XPOS_PIXELS x, OLE_YPOS_PIXELS y"},
    {"DblClick", -601, ""},
    {"MouseUp", -607, "short Button, short Shift, OLE_XPOS_PIXELS x, OLE_YPOS_PIXELS y"},
    {"KeyDown", -602, "short* KeyCode, short Shift"},
    {"KeyPress", -603, "short* KeyAscii"},
    {"KeyUp", -604, "short* KeyCode, short Shift"},
    {"EndScan", 3, ""},
    {"EndAllScan", 4, ""},
    {"DirectScanedAllPage", 5, ""},
    {"DirectScanedPage", 6, "BSTR strFileName"},
    {"ScanningError", 7, ""},
    {"ConnectedKelvane", 8, ""},
};

// Type names as the table writes them, with the VARTYPE each stands for.
const std::map<VARTYPE, std::string> kTypeNames = {
    {VT_I2, "short"},       {VT_I4, "long"},       {VT_R8, "double"},
    {VT_BSTR, "BSTR"},      {VT_BOOL, "BOOL"},     {VT_VOID, "void"},
    {VT_UNKNOWN, "IUnknown*"}, {VT_DISPATCH, "IDispatch*"},
};

// Truncates each wide character to its low byte, which keeps the ASCII names in the library
// intact. A null pointer, such as a BSTR that GetDocumentation left unset, yields an empty string
// rather than a crash.
std::string narrow(const wchar_t* text) {
    std::string out;
    for (; text && *text; ++text) out += static_cast<char>(*text);
    return out;
}

// Inverse of narrow for the ASCII table strings. Unlike narrow it dereferences at once, so the
// argument must not be null.
std::wstring widen(const char* text) {
    std::wstring out;
    for (; *text; ++text) out += static_cast<wchar_t>(*text);
    return out;
}

// MEMBERID_NIL asks for the documentation of the type itself rather than of one of its members, so
// the result is the type's own name. If the call fails the BSTR stays null and the name comes back
// empty, which makes name comparisons fail instead of crashing.
std::string nameOf(ITypeInfo* info) {
    BSTR name = nullptr;
    info->GetDocumentation(MEMBERID_NIL, &name, nullptr, nullptr, nullptr);
    std::string out = narrow(name);
    SysFreeString(name);
    return out;
}

// Resolves a reference held by `info`, such as a parameter's alias or an implemented interface, to
// the name of the referenced type. The "<unresolved>" marker keeps a failed lookup visible in the
// failing comparison's output.
std::string typeName(ITypeInfo* info, HREFTYPE ref) {
    ITypeInfo* target = nullptr;
    if (FAILED(info->GetRefTypeInfo(ref, &target))) return "<unresolved>";
    std::string out = nameOf(target);
    target->Release();
    return out;
}

// The table's spelling of a type: VARTYPEs by name, pointers with "*", aliases and
// interfaces by the name they are referenced by.
std::string describe(ITypeInfo* info, const TYPEDESC& desc) {
    // Pointers recurse on the pointee and append one star per level, so an out parameter declared
    // double* (VT_PTR to VT_R8) comes back as "double*".
    if (desc.vt == VT_PTR) return describe(info, *desc.lptdesc) + "*";
    // Aliases such as OLE_COLOR and interfaces are VT_USERDEFINED and are spelled by their
    // referenced name, not by their underlying VARTYPE.
    if (desc.vt == VT_USERDEFINED) return typeName(info, desc.hreftype);
    auto it = kTypeNames.find(desc.vt);
    // Any VARTYPE missing from kTypeNames is spelled with its number, so VT_UI4 would read
    // "VT_19". No table row uses that spelling, so such a type shows up as a readable mismatch.
    return it != kTypeNames.end() ? it->second : "VT_" + std::to_string(desc.vt);
}

// Builds the same "type name, type name" string the tables use. For Save it yields "BSTR
// strFileName, BSTR strFileType".
std::string paramList(ITypeInfo* info, const FUNCDESC& func) {
    // GetNames returns the member's own name first and its parameter names after it, so one slot
    // more than cParams is needed. Parameter i is therefore found at names[i + 1].
    std::vector<BSTR> names(func.cParams + 1);
    UINT count = 0;
    // count tells how many names were actually filled in. Only those slots are read and freed
    // below; the rest stay null from the vector's value initialisation.
    info->GetNames(func.memid, names.data(), static_cast<UINT>(names.size()), &count);
    std::string out;
    for (SHORT i = 0; i < func.cParams; ++i) {
        if (i) out += ", ";
        out += describe(info, func.lprgelemdescParam[i].tdesc) + " ";
        // A parameter the library does not name is spelled "<unnamed>", so the comparison with the
        // table fails and points to it.
        out += i + 1 < static_cast<SHORT>(count) ? narrow(names[i + 1]) : "<unnamed>";
    }
    for (UINT i = 0; i < count; ++i) SysFreeString(names[i]);
    return out;
}

// Counts parameters as commas plus one, so "" gives 0 and "double iConfidence" gives 1. This
// relies on no type spelling in the tables containing a comma.
size_t paramCount(const char* params) {
    if (!*params) return 0;
    size_t count = 1;
    for (; *params; ++params) count += *params == ',';
    return count;
}

// One row of the member table; a fatal check ends the row, not the table.
void checkMember(ITypeInfo* info, const Member& m, const std::map<MEMBERID, UINT>& funcIndex,
                 const std::map<MEMBERID, UINT>& varIndex) {
    // GetIDsOfNames takes non-const OLE strings, so the name is copied into a writable wide buffer
    // that outlives the call.
    std::wstring wide = widen(m.name);
    LPOLESTR name = &wide[0];
    MEMBERID id = 0;
    // A fatal assertion here leaves only this function, not the test, which is why one bad row
    // does not stop the remaining rows from being checked.
    ASSERT_EQ(S_OK, info->GetIDsOfNames(&name, 1, &id)) << "name not found";
    EXPECT_EQ(m.dispid, id);

    if (m.kind == Method) {
        // The description is looked up by the table's dispid rather than by `id`, so a member with
        // a wrong dispid is also reported as missing at the dispid the table expects.
        auto it = funcIndex.find(m.dispid);
        ASSERT_NE(funcIndex.end(), it) << "no method with dispid " << m.dispid;
        // A dispid must not appear in both maps; a method that is also declared as a property at
        // the same dispid fails here.
        EXPECT_EQ(varIndex.end(), varIndex.find(m.dispid)) << "declared as a property too";
        FUNCDESC* func = nullptr;
        ASSERT_EQ(S_OK, info->GetFuncDesc(it->second, &func));
        EXPECT_EQ(FUNC_DISPATCH, func->funckind);
        EXPECT_EQ(INVOKE_FUNC, func->invkind);
        EXPECT_EQ(paramCount(m.params), static_cast<size_t>(func->cParams));
        // Zero optional parameters means every listed parameter is required, matching a table that
        // has no notion of optional parameters.
        EXPECT_EQ(0, func->cParamsOpt);
        EXPECT_EQ(m.params, paramList(info, *func));
        // For a method the result is the function's return type. With dispatch functions this is
        // the declared return type, not an HRESULT.
        EXPECT_EQ(m.result, describe(info, func->elemdescFunc.tdesc));
        info->ReleaseFuncDesc(func);
        return;
    }
    auto it = varIndex.find(m.dispid);
    ASSERT_NE(varIndex.end(), it) << "no property with dispid " << m.dispid;
    EXPECT_EQ(funcIndex.end(), funcIndex.find(m.dispid)) << "declared as a method too";
    VARDESC* var = nullptr;
    ASSERT_EQ(S_OK, info->GetVarDesc(it->second, &var));
    EXPECT_EQ(VAR_DISPATCH, var->varkind);
    // For a property, `result` is compared with the variable's own type, because dispatch
    // variables have no separate accessor functions in this library.
    EXPECT_EQ(m.result, describe(info, var->elemdescVar.tdesc));
    EXPECT_EQ(m.kind == ReadOnly, (var->wVarFlags & VARFLAG_FREADONLY) != 0)
        << (m.kind == ReadOnly ? "must be read-only" : "must be writable");
    info->ReleaseVarDesc(var);
}

// Same name, dispid and parameter checks as for methods, with the return type fixed to void.
// Neither funckind nor cParamsOpt is checked for events.
void checkEvent(ITypeInfo* info, const Event& e, const std::map<MEMBERID, UINT>& index) {
    std::wstring wide = widen(e.name);
    LPOLESTR name = &wide[0];
    MEMBERID id = 0;
    ASSERT_EQ(S_OK, info->GetIDsOfNames(&name, 1, &id)) << "name not found";
    EXPECT_EQ(e.dispid, id);
    auto it = index.find(e.dispid);
    ASSERT_NE(index.end(), it) << "no event with dispid " << e.dispid;
    FUNCDESC* func = nullptr;
    ASSERT_EQ(S_OK, info->GetFuncDesc(it->second, &func));
    EXPECT_EQ(INVOKE_FUNC, func->invkind);
    EXPECT_EQ(paramCount(e.params), static_cast<size_t>(func->cParams));
    EXPECT_EQ(e.params, paramList(info, *func));
    EXPECT_EQ("void", describe(info, func->elemdescFunc.tdesc));
    info->ReleaseFuncDesc(func);
}

// Identifiers the library, the two dispatch interfaces and the class must carry. They are compared
// whole with IsEqualGUID.
const GUID kLibId = {0x45a4187a, 0x803e, 0x4ca9, {0x84, 0x4a, 0x6c, 0x42, 0x10, 0xe2, 0x90, 0x14}};
const IID kDScanner = {0x897bb3e4, 0xb2f0, 0x4427, {0x82, 0x15, 0xf6, 0x5f, 0x5f, 0x1a, 0x27, 0x04}};
const IID kDScannerEvents = {0x5e0e840a, 0x3a4c, 0x4aec, {0x97, 0xfc, 0x19, 0xdd, 0xdf, 0xf7, 0x57, 0x85}};
const CLSID kScanner = {0xe9ad4491, 0xb02f, 0x4f64, {0x93, 0x48, 0x72, 0x5a, 0xd0, 0x6c, 0xd9, 0x53}};

// Where a test takes the library from.
enum Source { CompiledFile, EmbeddedInModule, FromTheControl };

// Gives each parameterised test a readable suffix such as /CompiledFile. The fallback after the
// switch covers a value outside the enum, which no instantiation passes.
std::string sourceName(const ::testing::TestParamInfo<Source>& info) {
    switch (info.param) {
        case CompiledFile: return "CompiledFile";
        case EmbeddedInModule: return "EmbeddedInModule";
        case FromTheControl: return "FromTheControl";
    }
    return "Unknown";
}

// The library of the registered control's own dispatch type information.
HRESULT libraryOfTheControl(ITypeLib** lib) {
    // Creating the control in-process requires it to be registered under kScanner. Otherwise the
    // creation HRESULT is returned and the test's SetUp fails with it.
    IDispatch* control = nullptr;
    HRESULT hr = CoCreateInstance(kScanner, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch,
                                  reinterpret_cast<void**>(&control));
    if (FAILED(hr)) return hr;
    ITypeInfo* info = nullptr;
    // Index 0 is the only type information IDispatch exposes, and 0x409 is the US English locale
    // the library is expected to declare.
    hr = control->GetTypeInfo(0, 0x409, &info);
    control->Release();
    if (FAILED(hr)) return hr;
    UINT index = 0;
    // The library comes back with a reference the caller owns, which is released in TearDown. The
    // control and its type information are released here, the library keeping what it needs alive.
    // The index of the type within the library is not used.
    hr = info->GetContainingTypeLib(lib, &index);
    info->Release();
    return hr;
}

class ScannerTypeLib : public ::testing::TestWithParam<Source> {
protected:
    // Each test gets a fresh COM apartment and its own reference to the library. A fatal failure
    // here makes googletest skip the test body, while TearDown still runs.
    void SetUp() override {
        ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
        HRESULT hr = E_FAIL;
        switch (GetParam()) {
            case CompiledFile:
                // REGKIND_NONE loads the file without registering it. The relative path is
                // resolved against the test's working directory, so scanner.tlb must be there.
                hr = LoadTypeLibEx(L"scanner.tlb", REGKIND_NONE, &lib_);
                break;
            case EmbeddedInModule:
#ifdef SCANNER_OCX
                // SCANNER_OCX is a wide string path to the built module. Given a DLL path,
                // LoadTypeLibEx reads the library from the module's resources. Without the macro
                // hr stays E_FAIL, but that source is only instantiated when the macro is defined.
                hr = LoadTypeLibEx(SCANNER_OCX, REGKIND_NONE, &lib_);
#endif
                break;
            case FromTheControl:
                hr = libraryOfTheControl(&lib_);
                break;
        }
        // Requires exactly S_OK, so a success code other than S_OK also counts as a failure to
        // load.
        ASSERT_EQ(S_OK, hr) << "the library did not load";
    }
    // The library must be released before CoUninitialize, and lib_ is reset so a failed SetUp that
    // never set it is handled the same way.
    void TearDown() override {
        if (lib_) lib_->Release();
        lib_ = nullptr;
        CoUninitialize();
    }

    // The type named `name`, which must be of kind `kind`; the caller releases it.
    ITypeInfo* type(const char* name, TYPEKIND kind) {
        // Linear search by type name over the library. A type whose GetTypeInfo fails is skipped,
        // as is a name match whose kind cannot be read; that one is released and the search goes
        // on.
        for (UINT i = 0; i < lib_->GetTypeInfoCount(); ++i) {
            ITypeInfo* info = nullptr;
            if (FAILED(lib_->GetTypeInfo(i, &info))) continue;
            TYPEKIND found;
            if (nameOf(info) == name && SUCCEEDED(lib_->GetTypeInfoType(i, &found))) {
                // A wrong kind is only a non-fatal failure, so the type is still returned and the
                // caller's checks go on running against it.
                EXPECT_EQ(kind, found) << name;
                return info;
            }
            info->Release();
        }
        // Returning null after recording the failure lets callers stop with ASSERT_NE without a
        // second message.
        ADD_FAILURE() << "no type " << name << " in the library";
        return nullptr;
    }

    ITypeLib* lib_ = nullptr;
};

// Checks the library's header: version 1.0, the US English locale, the control flag, a 64-bit
// system kind and kLibId. It then checks the library's own name, asked for with index -1.
TEST_P(ScannerTypeLib, LibraryIsScannerLib10ForControls) {
    TLIBATTR* attr = nullptr;
    ASSERT_EQ(S_OK, lib_->GetLibAttr(&attr));
    EXPECT_EQ(1, attr->wMajorVerNum);
    EXPECT_EQ(0, attr->wMinorVerNum);
    EXPECT_EQ(0x409u, attr->lcid);
    EXPECT_TRUE(attr->wLibFlags & LIBFLAG_FCONTROL);
    // Expects the library to be built for 64-bit Windows, so a library built for 32 bits fails
    // here even when its members are right.
    EXPECT_EQ(SYS_WIN64, attr->syskind);
    EXPECT_TRUE(IsEqualGUID(kLibId, attr->guid));
    lib_->ReleaseTLibAttr(attr);

    BSTR name = nullptr;
    ASSERT_EQ(S_OK, lib_->GetDocumentation(-1, &name, nullptr, nullptr, nullptr));
    EXPECT_EQ("ScannerLib", narrow(name));
    SysFreeString(name);
    // The two interfaces, the class and the three colour and position aliases.
    EXPECT_EQ(6u, lib_->GetTypeInfoCount());
}

// The class must be creatable, marked as a control and implement exactly two types. The loop below
// depends on that count.
TEST_P(ScannerTypeLib, CoclassScannerDefaultsToTheTwoInterfaces) {
    ITypeInfo* coclass = type("Scanner", TKIND_COCLASS);
    ASSERT_NE(nullptr, coclass);
    TYPEATTR* attr = nullptr;
    ASSERT_EQ(S_OK, coclass->GetTypeAttr(&attr));
    EXPECT_TRUE(attr->wTypeFlags & TYPEFLAG_FCANCREATE);
    EXPECT_TRUE(attr->wTypeFlags & TYPEFLAG_FCONTROL);
    EXPECT_TRUE(IsEqualGUID(kScanner, attr->guid));
    ASSERT_EQ(2, attr->cImplTypes);
    coclass->ReleaseTypeAttr(attr);

    // Implemented types are checked by position: slot 0 must be the default dispatch interface and
    // slot 1 the default source of events. Flags are compared exactly, so any extra flag such as
    // restricted fails.
    const struct { const char* name; INT flags; } expected[] = {
        {"_DScanner", IMPLTYPEFLAG_FDEFAULT},
        {"_DScannerEvents", IMPLTYPEFLAG_FDEFAULT | IMPLTYPEFLAG_FSOURCE},
    };
    for (UINT i = 0; i < 2; ++i) {
        INT flags = 0;
        HREFTYPE ref = 0;
        EXPECT_EQ(S_OK, coclass->GetImplTypeFlags(i, &flags));
        EXPECT_EQ(S_OK, coclass->GetRefTypeOfImplType(i, &ref));
        EXPECT_EQ(expected[i].name, typeName(coclass, ref));
        EXPECT_EQ(expected[i].flags, flags) << expected[i].name;
    }
    coclass->Release();
}

// name -> dispid through GetIDsOfNames, then the member with that dispid: a method is a
// dispatch function, a property a dispatch variable (read-only where the table says so).
TEST_P(ScannerTypeLib, DispatchInterfaceMatchesTheMemberTable) {
    // Both index maps are built from the interface first, so each table row can be checked against
    // the description carrying its dispid, whatever order the library stores members in.
    ITypeInfo* info = type("_DScanner", TKIND_DISPATCH);
    ASSERT_NE(nullptr, info);
    TYPEATTR* attr = nullptr;
    ASSERT_EQ(S_OK, info->GetTypeAttr(&attr));
    EXPECT_TRUE(attr->wTypeFlags & TYPEFLAG_FDISPATCHABLE);
    EXPECT_TRUE(IsEqualGUID(kDScanner, attr->guid));
    const WORD funcs = attr->cFuncs, vars = attr->cVars;
    info->ReleaseTypeAttr(attr);

    std::map<MEMBERID, UINT> funcIndex, varIndex;
    for (UINT i = 0; i < funcs; ++i) {
        FUNCDESC* func = nullptr;
        ASSERT_EQ(S_OK, info->GetFuncDesc(i, &func));
        // If two functions shared a memid, the later index would replace the earlier. That case is
        // not reported here, but it shows up in the name, kind or count checks.
        funcIndex[func->memid] = i;
        info->ReleaseFuncDesc(func);
    }
    for (UINT i = 0; i < vars; ++i) {
        VARDESC* var = nullptr;
        ASSERT_EQ(S_OK, info->GetVarDesc(i, &var));
        varIndex[var->memid] = i;
        info->ReleaseVarDesc(var);
    }

    size_t methods = 0, properties = 0;
    std::set<DISPID> dispids;
    // SCOPED_TRACE puts the member's name on every failure from checkMember, since those messages
    // do not name the row themselves.
    for (const Member& m : kMembers) {
        SCOPED_TRACE(m.name);
        dispids.insert(m.dispid);
        (m.kind == Method ? methods : properties)++;
        checkMember(info, m, funcIndex, varIndex);
    }
    // kMembers holds 179 rows, so a duplicate dispid would leave the set smaller than 179 and fail
    // here.
    EXPECT_EQ(179u, dispids.size()) << "dispids of the table are unique";
    // ReadOnly rows count as properties, so 91 methods plus 88 properties account for all 179
    // rows.
    EXPECT_EQ(91u, methods);
    EXPECT_EQ(88u, properties);
    // The table check alone would pass with extra members in the interface. Comparing its function
    // and variable counts with the table's counts rules that out.
    EXPECT_EQ(methods, funcs) << "the interface has methods the table does not list";
    EXPECT_EQ(properties, vars) << "the interface has properties the table does not list";
    info->Release();
}

// The event interface must be a dispatch interface holding exactly 14 functions and no variables,
// one per row of kEvents.
TEST_P(ScannerTypeLib, EventInterfaceMatchesTheEventTable) {
    ITypeInfo* info = type("_DScannerEvents", TKIND_DISPATCH);
    ASSERT_NE(nullptr, info);
    TYPEATTR* attr = nullptr;
    ASSERT_EQ(S_OK, info->GetTypeAttr(&attr));
    EXPECT_EQ(14, attr->cFuncs);
    EXPECT_EQ(0, attr->cVars);
    EXPECT_TRUE(IsEqualGUID(kDScannerEvents, attr->guid));
    const WORD funcs = attr->cFuncs;
    info->ReleaseTypeAttr(attr);

    std::map<MEMBERID, UINT> index;
    for (UINT i = 0; i < funcs; ++i) {
        FUNCDESC* func = nullptr;
        ASSERT_EQ(S_OK, info->GetFuncDesc(i, &func));
        index[func->memid] = i;
        info->ReleaseFuncDesc(func);
    }
    // Equal sizes prove the 14 memids are distinct. With every row also found by dispid, the
    // interface can hold no event the table does not list.
    EXPECT_EQ(funcs, index.size());
    for (const Event& e : kEvents) {
        SCOPED_TRACE(e.name);
        checkEvent(info, e, index);
    }
    info->Release();
}

// The colour and position aliases carry the uuids by which containers recognise them.
TEST_P(ScannerTypeLib, ColourAndPositionAliasesResolve) {
    // Each case finds a member by name, takes the zero-based parameter it names and follows its
    // user-defined type to the alias. It then checks the alias's kind, underlying VARTYPE, uuid
    // and name.
    ITypeInfo* info = type("_DScannerEvents", TKIND_DISPATCH);
    ASSERT_NE(nullptr, info);
    ITypeInfo* members = type("_DScanner", TKIND_DISPATCH);
    ASSERT_NE(nullptr, members);
    // Uuids a container uses to recognise the colour and the x and y pixel position aliases.
    const GUID colour = {0x66504301, 0xbe0f, 0x101a, {0x8b, 0xbb, 0x00, 0xaa, 0x00, 0x30, 0x0c, 0xab}};
    const GUID xpos = {0x66504302, 0xbe0f, 0x101a, {0x8b, 0xbb, 0x00, 0xaa, 0x00, 0x30, 0x0c, 0xab}};
    const GUID ypos = {0x66504303, 0xbe0f, 0x101a, {0x8b, 0xbb, 0x00, 0xaa, 0x00, 0x30, 0x0c, 0xab}};
    const struct {
        ITypeInfo* owner;
        const char* member;
        UINT param;
        const char* alias;
        VARTYPE vt;
        // Bound to the local GUIDs above, which outlive the loop.
        const GUID& guid;
    } cases[] = {
        {members, "SetBackgroundColor", 0, "OLE_COLOR", VT_UI4, colour},
        {info, "MouseDown", 2, "OLE_XPOS_PIXELS", VT_I4, xpos},
        {info, "MouseUp", 3, "OLE_YPOS_PIXELS", VT_I4, ypos},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.alias);
        std::wstring wide = widen(c.member);
        LPOLESTR name = &wide[0];
        MEMBERID id = 0;
        ASSERT_EQ(S_OK, c.owner->GetIDsOfNames(&name, 1, &id));
        TYPEATTR* attr = nullptr;
        ASSERT_EQ(S_OK, c.owner->GetTypeAttr(&attr));
        const WORD funcs = attr->cFuncs;
        c.owner->ReleaseTypeAttr(attr);
        bool found = false;
        // The search stops at the first function whose memid matches the dispid that GetIDsOfNames
        // returned.
        for (UINT i = 0; i < funcs && !found; ++i) {
            FUNCDESC* func = nullptr;
            ASSERT_EQ(S_OK, c.owner->GetFuncDesc(i, &func));
            if (func->memid == id) {
                found = true;
                const TYPEDESC& desc = func->lprgelemdescParam[c.param].tdesc;
                ASSERT_EQ(VT_USERDEFINED, desc.vt);
                ITypeInfo* alias = nullptr;
                ASSERT_EQ(S_OK, c.owner->GetRefTypeInfo(desc.hreftype, &alias));
                TYPEATTR* aliasAttr = nullptr;
                ASSERT_EQ(S_OK, alias->GetTypeAttr(&aliasAttr));
                EXPECT_EQ(TKIND_ALIAS, aliasAttr->typekind);
                EXPECT_EQ(c.vt, aliasAttr->tdescAlias.vt);
                EXPECT_TRUE(IsEqualGUID(c.guid, aliasAttr->guid));
                alias->ReleaseTypeAttr(aliasAttr);
                EXPECT_EQ(c.alias, nameOf(alias));
                alias->Release();
            }
            c.owner->ReleaseFuncDesc(func);
        }
        EXPECT_TRUE(found);
    }
    members->Release();
    info->Release();
}

#ifdef SCANNER_OCX
// With the module path known, every test above runs against the compiled file, the module's
// embedded library and the library the live control reports.
INSTANTIATE_TEST_SUITE_P(Libraries, ScannerTypeLib,
                         ::testing::Values(CompiledFile, EmbeddedInModule, FromTheControl), sourceName);
#else
// Without the module path only the compiled file can be checked.
INSTANTIATE_TEST_SUITE_P(Libraries, ScannerTypeLib, ::testing::Values(CompiledFile), sourceName);
#endif

#ifdef SCANNER_OCX
// Checks the live control's own answers rather than a library, so it exists only when the module
// is built alongside. SetUp requires the control to be registered and creatable in-process.
class ScannerControlTypeInfo : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
        ASSERT_EQ(S_OK, CoCreateInstance(kScanner, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch,
                                         reinterpret_cast<void**>(&control_)));
    }
    void TearDown() override {
        if (control_) control_->Release();
        CoUninitialize();
    }
    IDispatch* control_ = nullptr;
};

// The control must expose exactly one type information, and it must be the _DScanner dispatch
// interface rather than the class or the event interface.
TEST_F(ScannerControlTypeInfo, DispatchTypeInfoIsTheDispatchInterface) {
    UINT count = 0;
    EXPECT_EQ(S_OK, control_->GetTypeInfoCount(&count));
    EXPECT_EQ(1u, count);
    ITypeInfo* info = nullptr;
    ASSERT_EQ(S_OK, control_->GetTypeInfo(0, 0x409, &info));
    TYPEATTR* attr = nullptr;
    EXPECT_EQ(S_OK, info->GetTypeAttr(&attr));
    // GetTypeAttr's result is only checked non-fatally, so attr is tested before use to avoid
    // dereferencing null when the call fails.
    if (attr) {
        EXPECT_EQ(TKIND_DISPATCH, attr->typekind);
        EXPECT_TRUE(IsEqualGUID(kDScanner, attr->guid));
        info->ReleaseTypeAttr(attr);
    }
    EXPECT_EQ("_DScanner", nameOf(info));
    info->Release();
}

// IProvideClassInfo2 gives containers both the class's type information and the uuid of its
// default event source. That uuid must equal the event interface checked above.
TEST_F(ScannerControlTypeInfo, ClassInfoIsTheCoclassWithItsEventSource) {
    IProvideClassInfo2* classInfo = nullptr;
    ASSERT_EQ(S_OK, control_->QueryInterface(IID_IProvideClassInfo2, reinterpret_cast<void**>(&classInfo)));
    ITypeInfo* coclass = nullptr;
    EXPECT_EQ(S_OK, classInfo->GetClassInfo(&coclass));
    if (coclass) {
        TYPEATTR* attr = nullptr;
        EXPECT_EQ(S_OK, coclass->GetTypeAttr(&attr));
        if (attr) {
            EXPECT_EQ(TKIND_COCLASS, attr->typekind);
            EXPECT_TRUE(IsEqualGUID(kScanner, attr->guid));
            coclass->ReleaseTypeAttr(attr);
        }
        EXPECT_EQ("Scanner", nameOf(coclass));
        coclass->Release();
    }
    // GUID_NULL as a start value makes a GetGUID that fails without writing the out parameter fail
    // the comparison too.
    GUID source = GUID_NULL;
    EXPECT_EQ(S_OK, classInfo->GetGUID(GUIDKIND_DEFAULT_SOURCE_DISP_IID, &source));
    EXPECT_TRUE(IsEqualGUID(kDScannerEvents, source));
    classInfo->Release();
}
#endif

}  // namespace
