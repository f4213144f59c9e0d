/* TWAIN 1.x records, constants and entry points, written from the published TWAIN standard.
   Records are packed to 2 bytes as the standard fixes. Without _WIN32 the header builds
   on its own (handles become void*) so portable code can use the records natively. */
#ifndef SCANNER_TWAIN_TWAIN_H
#define SCANNER_TWAIN_TWAIN_H

#include <stddef.h>

#ifdef _WIN32
#include <windows.h>
/* On Windows the entry points use the WINAPI convention and handles are Win32 handles, so calls
   and records match the source manager library the session loads. */
#define TW_CALLINGSTYLE WINAPI
typedef HANDLE TW_HANDLE;
typedef LPVOID TW_MEMREF;
#else
#define TW_CALLINGSTYLE
/* Elsewhere handles and memory references are plain pointers so the records compile natively;
   their width still changes the pointer-holding records, as the size checks near the end show. */
typedef void* TW_HANDLE;
typedef void* TW_MEMREF;
#endif

#ifdef __cplusplus
/* Picks the static assertion form of the including language, so the layout checks hold in both C
   and C++ builds. */
#define TW_STATIC_ASSERT(cond, msg) static_assert(cond, msg)
#else
#define TW_STATIC_ASSERT(cond, msg) _Static_assert(cond, msg)
#endif

#pragma pack(push, 2)

/* Basic types: the standard's long is 32 bits on Windows; fixed here so native builds agree. */
typedef char TW_STR32[34];
/* Each string type is two bytes longer than its name's length, except TW_STR255 with 256; TW_STR32
   being 34 bytes is what puts ProductFamily 34 bytes after Manufacturer (54 to 88). */
typedef char TW_STR64[66];
typedef char TW_STR128[130];
typedef char TW_STR255[256];
typedef char TW_STR1024[1026];
typedef unsigned short TW_UNI512[512];

typedef char TW_INT8;
typedef short TW_INT16;
/* Plain int keeps TW_INT32 and TW_UINT32 at 32 bits on both Windows and LP64 targets, where long
   would be 64 bits and break every record size. */
typedef int TW_INT32;
typedef unsigned char TW_UINT8;
typedef unsigned short TW_UINT16;
typedef unsigned int TW_UINT32;
typedef unsigned short TW_BOOL;

typedef TW_UINT8* pTW_UINT8;
typedef TW_UINT16* pTW_UINT16;
typedef TW_UINT32* pTW_UINT32;
typedef TW_HANDLE* pTW_HANDLE;

/* Worth Whole + Frac/65536 with only Whole signed: 1.5 is Whole 1, Frac 0x8000, and -0.5 is Whole
   -1, Frac 0x8000. */
typedef struct {
    TW_INT16 Whole;
    TW_UINT16 Frac;
} TW_FIX32, *pTW_FIX32;

/* Corners rather than a size: a frame starting at 1 inch with width 8 has Left 1 and Right 9, in
   the source's current ICAP_UNITS. */
typedef struct {
    TW_FIX32 Left;
    TW_FIX32 Top;
    TW_FIX32 Right;
    TW_FIX32 Bottom;
} TW_FRAME, *pTW_FRAME;

typedef struct {
    TW_UINT16 MajorNum;
    TW_UINT16 MinorNum;
    TW_UINT16 Language;
    TW_UINT16 Country;
    TW_STR32 Info;
} TW_VERSION, *pTW_VERSION;

/* One record describes the application or a source; SupportedGroups ORs DG_ flags, so control plus
   image is 0x3, and the fixed-length strings give the 156 bytes asserted below. */
typedef struct {
    TW_UINT32 Id;
    TW_VERSION Version;
    TW_UINT16 ProtocolMajor;
    TW_UINT16 ProtocolMinor;
    TW_UINT32 SupportedGroups;
    TW_STR32 Manufacturer;
    TW_STR32 ProductFamily;
    TW_STR32 ProductName;
} TW_IDENTITY, *pTW_IDENTITY;

/* Cap is a CAP_ or ICAP_ code and ConType a TWON_ value naming which container record below
   hContainer holds; after MSG_GET the source allocates that block and the application frees it. */
typedef struct {
    TW_UINT16 Cap;
    TW_UINT16 ConType;
    TW_HANDLE hContainer;
} TW_CAPABILITY, *pTW_CAPABILITY;

/* Containers: the global memory block behind TW_CAPABILITY::hContainer. */
typedef struct {
    /* Item is 32 bits whatever ItemType says: a TWTY_UINT16 value sits in its low half and a
       TW_FIX32 fills it; pack 2 puts Item at offset 2, making the record 6 bytes. */
    TW_UINT16 ItemType;
    TW_UINT32 Item;
} TW_ONEVALUE, *pTW_ONEVALUE;

/* ItemList is declared with one byte but holds NumItems items of ItemType's size from offset 14,
   so three TWTY_UINT16 items need a 20-byte block; CurrentIndex and DefaultIndex index that list. */
typedef struct {
    TW_UINT16 ItemType;
    TW_UINT32 NumItems;
    TW_UINT32 CurrentIndex;
    TW_UINT32 DefaultIndex;
    TW_UINT8 ItemList[1];
} TW_ENUMERATION, *pTW_ENUMERATION;

/* Every bound is a 32-bit field whatever ItemType is, so a TWTY_FIX32 range stores fixed-point
   bits; (MaxValue - MinValue) / StepSize + 1 values exist, so 75 to 600 by 75 gives 8. */
typedef struct {
    TW_UINT16 ItemType;
    TW_UINT32 MinValue;
    TW_UINT32 MaxValue;
    TW_UINT32 StepSize;
    TW_UINT32 DefaultValue;
    TW_UINT32 CurrentValue;
} TW_RANGE, *pTW_RANGE;

typedef struct {
    TW_UINT16 ItemType;
    TW_UINT32 NumItems;
    TW_UINT8 ItemList[1];
} TW_ARRAY, *pTW_ARRAY;

/* ConditionCode takes a TWCC_ value explaining the last TWRC_FAILURE; it is read with
   DG_CONTROL/DAT_STATUS/MSG_GET. */
typedef struct {
    TW_UINT16 ConditionCode;
    TW_UINT16 Reserved;
} TW_STATUS, *pTW_STATUS;

typedef struct {
    /* Count is unsigned, so the standard's -1 reads as 0xFFFF here, while 0 means nothing is
       pending. */
    TW_UINT16 Count;
    union {
        TW_UINT32 EOJ;
        TW_UINT32 Reserved;
    };
} TW_PENDINGXFERS, *pTW_PENDINGXFERS;

/* pEvent points to the window message being filtered; when the source claims it (TWRC_DSEVENT),
   TWMessage carries a source notice such as MSG_XFERREADY or MSG_CLOSEDSREQ. */
typedef struct {
    TW_MEMREF pEvent;
    TW_UINT16 TWMessage;
} TW_EVENT, *pTW_EVENT;

/* Sent with MSG_ENABLEDS; hParent is the parent window passed as a handle, and ShowUI FALSE asks
   the source to scan without its own dialog. */
typedef struct {
    TW_BOOL ShowUI;
    TW_BOOL ModalUI;
    TW_HANDLE hParent;
} TW_USERINTERFACE, *pTW_USERINTERFACE;

/* ImageWidth and ImageLength count pixels; of the eight BitsPerSample slots only the first
   SamplesPerPixel matter: RGB is 3 samples of 8 bits, BitsPerPixel 24; PixelType takes a TWPT_
   value. */
typedef struct {
    TW_FIX32 XResolution;
    TW_FIX32 YResolution;
    TW_INT32 ImageWidth;
    TW_INT32 ImageLength;
    TW_INT16 SamplesPerPixel;
    TW_INT16 BitsPerSample[8];
    TW_INT16 BitsPerPixel;
    TW_BOOL Planar;
    TW_INT16 PixelType;
    TW_UINT16 Compression;
} TW_IMAGEINFO, *pTW_IMAGEINFO;

typedef struct {
    TW_FRAME Frame;
    TW_UINT32 DocumentNumber;
    TW_UINT32 PageNumber;
    TW_UINT32 FrameNumber;
} TW_IMAGELAYOUT, *pTW_IMAGELAYOUT;

typedef struct {
    TW_UINT32 MinBufSize;
    TW_UINT32 MaxBufSize;
    TW_UINT32 Preferred;
} TW_SETUPMEMXFER, *pTW_SETUPMEMXFER;

typedef struct {
    TW_STR255 FileName;
    TW_UINT16 Format;
    TW_INT16 VRefNum;
} TW_SETUPFILEXFER, *pTW_SETUPFILEXFER;

#pragma pack(pop)

/* Entry points: DSM_Entry of the source manager (ordinal 1), DS_Entry of a data source. */
typedef TW_UINT16(TW_CALLINGSTYLE* DSMENTRYPROC)(pTW_IDENTITY pOrigin, pTW_IDENTITY pDest,
                                                 TW_UINT32 DG, TW_UINT16 DAT, TW_UINT16 MSG,
                                                 TW_MEMREF pData);
/* Unlike DSMENTRYPROC it has no destination identity: a call through it goes to that one source. */
typedef TW_UINT16(TW_CALLINGSTYLE* DSENTRYPROC)(pTW_IDENTITY pOrigin, TW_UINT32 DG,
                                                TW_UINT16 DAT, TW_UINT16 MSG, TW_MEMREF pData);

/* Sizes and offsets the standard fixes; the pointer-holding records differ per architecture. */
TW_STATIC_ASSERT(sizeof(TW_FIX32) == 4, "TW_FIX32 size");
TW_STATIC_ASSERT(sizeof(TW_FRAME) == 16, "TW_FRAME size");
TW_STATIC_ASSERT(sizeof(TW_VERSION) == 42, "TW_VERSION size");
TW_STATIC_ASSERT(sizeof(TW_IDENTITY) == 156, "TW_IDENTITY size");
TW_STATIC_ASSERT(offsetof(TW_IDENTITY, Version) == 4, "TW_IDENTITY.Version");
TW_STATIC_ASSERT(offsetof(TW_IDENTITY, ProtocolMajor) == 46, "TW_IDENTITY.ProtocolMajor");
TW_STATIC_ASSERT(offsetof(TW_IDENTITY, SupportedGroups) == 50, "TW_IDENTITY.SupportedGroups");
TW_STATIC_ASSERT(offsetof(TW_IDENTITY, Manufacturer) == 54, "TW_IDENTITY.Manufacturer");
TW_STATIC_ASSERT(offsetof(TW_IDENTITY, ProductFamily) == 88, "TW_IDENTITY.ProductFamily");
TW_STATIC_ASSERT(offsetof(TW_IDENTITY, ProductName) == 122, "TW_IDENTITY.ProductName");
TW_STATIC_ASSERT(sizeof(TW_ONEVALUE) == 6, "TW_ONEVALUE size");
TW_STATIC_ASSERT(offsetof(TW_ONEVALUE, Item) == 2, "TW_ONEVALUE.Item");
TW_STATIC_ASSERT(offsetof(TW_ENUMERATION, ItemList) == 14, "TW_ENUMERATION.ItemList");
TW_STATIC_ASSERT(sizeof(TW_RANGE) == 22, "TW_RANGE size");
TW_STATIC_ASSERT(offsetof(TW_ARRAY, ItemList) == 6, "TW_ARRAY.ItemList");
TW_STATIC_ASSERT(sizeof(TW_STATUS) == 4, "TW_STATUS size");
/* Natural alignment would put the union at 4 and make 8 bytes; packing to 2 gives 2 + 4 = 6. */
TW_STATIC_ASSERT(sizeof(TW_PENDINGXFERS) == 6, "TW_PENDINGXFERS size");
/* Two 4-byte resolutions and two 4-byte sizes put SamplesPerPixel at 16; 16 bytes of
   BitsPerSample, BitsPerPixel and Planar bring PixelType to 38, and Compression ends at 42. */
TW_STATIC_ASSERT(sizeof(TW_IMAGEINFO) == 42, "TW_IMAGEINFO size");
TW_STATIC_ASSERT(offsetof(TW_IMAGEINFO, SamplesPerPixel) == 16, "TW_IMAGEINFO.SamplesPerPixel");
TW_STATIC_ASSERT(offsetof(TW_IMAGEINFO, PixelType) == 38, "TW_IMAGEINFO.PixelType");
TW_STATIC_ASSERT(sizeof(TW_IMAGELAYOUT) == 28, "TW_IMAGELAYOUT size");
TW_STATIC_ASSERT(sizeof(TW_SETUPMEMXFER) == 12, "TW_SETUPMEMXFER size");
TW_STATIC_ASSERT(sizeof(TW_SETUPFILEXFER) == 260, "TW_SETUPFILEXFER size");
/* Two 16-bit fields then the handle: pack 2 keeps hContainer at 4 even where pointers are 8 bytes,
   so the record is 12 bytes on 64-bit and 8 on 32-bit. */
TW_STATIC_ASSERT(offsetof(TW_CAPABILITY, hContainer) == 4, "TW_CAPABILITY.hContainer");
TW_STATIC_ASSERT(sizeof(TW_CAPABILITY) == 4 + sizeof(void*), "TW_CAPABILITY size");
TW_STATIC_ASSERT(offsetof(TW_USERINTERFACE, hParent) == 4, "TW_USERINTERFACE.hParent");
TW_STATIC_ASSERT(sizeof(TW_USERINTERFACE) == 4 + sizeof(void*), "TW_USERINTERFACE size");
/* With the pointer first, TWMessage follows at the pointer's size and only two bytes trail it: 10
   bytes on 64-bit, 6 on 32-bit. */
TW_STATIC_ASSERT(offsetof(TW_EVENT, TWMessage) == sizeof(void*), "TW_EVENT.TWMessage");
TW_STATIC_ASSERT(sizeof(TW_EVENT) == 2 + sizeof(void*), "TW_EVENT size");
#if defined(_WIN64) || defined(__x86_64__)
TW_STATIC_ASSERT(sizeof(TW_CAPABILITY) == 12 && sizeof(TW_USERINTERFACE) == 12 &&
                 sizeof(TW_EVENT) == 10, "64-bit pointer records");
#elif defined(_WIN32) || defined(__i386__)
TW_STATIC_ASSERT(sizeof(TW_CAPABILITY) == 8 && sizeof(TW_USERINTERFACE) == 8 &&
                 sizeof(TW_EVENT) == 6, "32-bit pointer records");
#endif

/* Protocol version this header describes. */
#define TWON_PROTOCOLMAJOR 1
#define TWON_PROTOCOLMINOR 9

/* Container types. */
#define TWON_ARRAY 3
#define TWON_ENUMERATION 4
#define TWON_ONEVALUE 5
#define TWON_RANGE 6
#define TWON_DONTCARE8 0xff
#define TWON_DONTCARE16 0xffff
#define TWON_DONTCARE32 0xffffffff

/* Item types. */
#define TWTY_INT8 0x0000
#define TWTY_INT16 0x0001
#define TWTY_INT32 0x0002
#define TWTY_UINT8 0x0003
#define TWTY_UINT16 0x0004
#define TWTY_UINT32 0x0005
#define TWTY_BOOL 0x0006
#define TWTY_FIX32 0x0007
#define TWTY_FRAME 0x0008
#define TWTY_STR32 0x0009
#define TWTY_STR64 0x000a
#define TWTY_STR128 0x000b
#define TWTY_STR255 0x000c
#define TWTY_STR1024 0x000d
#define TWTY_UNI512 0x000e

/* Data groups. */
#define DG_CONTROL 0x0001L
#define DG_IMAGE 0x0002L
#define DG_AUDIO 0x0004L

/* Data argument types. */
#define DAT_NULL 0x0000
#define DAT_CAPABILITY 0x0001
#define DAT_EVENT 0x0002
#define DAT_IDENTITY 0x0003
#define DAT_PARENT 0x0004
#define DAT_PENDINGXFERS 0x0005
#define DAT_SETUPMEMXFER 0x0006
#define DAT_SETUPFILEXFER 0x0007
#define DAT_STATUS 0x0008
#define DAT_USERINTERFACE 0x0009
#define DAT_XFERGROUP 0x000a
#define DAT_TWUNKIDENTITY 0x000b
#define DAT_CUSTOMDSDATA 0x000c
#define DAT_DEVICEEVENT 0x000d
#define DAT_FILESYSTEM 0x000e
#define DAT_PASSTHRU 0x000f
#define DAT_IMAGEINFO 0x0101
#define DAT_IMAGELAYOUT 0x0102
#define DAT_IMAGEMEMXFER 0x0103
#define DAT_IMAGENATIVEXFER 0x0104
#define DAT_IMAGEFILEXFER 0x0105
#define DAT_CIECOLOR 0x0106
#define DAT_GRAYRESPONSE 0x0107
#define DAT_RGBRESPONSE 0x0108
#define DAT_JPEGCOMPRESSION 0x0109
#define DAT_PALETTE8 0x010a
#define DAT_EXTIMAGEINFO 0x010b

/* Messages. */
#define MSG_NULL 0x0000
/* The high byte groups a message: 0x00 plain get and set, 0x01 source notices, 0x03 manager, 0x04
   source open and choice, 0x05 enabling, 0x06 event filtering, 0x07 transfer end. */
#define MSG_GET 0x0001
#define MSG_GETCURRENT 0x0002
#define MSG_GETDEFAULT 0x0003
#define MSG_GETFIRST 0x0004
#define MSG_GETNEXT 0x0005
#define MSG_SET 0x0006
/* On DAT_PENDINGXFERS MSG_RESET drops every pending transfer; on DAT_CAPABILITY it returns a
   capability to its default. */
#define MSG_RESET 0x0007
#define MSG_QUERYSUPPORT 0x0008
#define MSG_XFERREADY 0x0101
#define MSG_CLOSEDSREQ 0x0102
#define MSG_CLOSEDSOK 0x0103
#define MSG_DEVICEEVENT 0x0104
#define MSG_CHECKSTATUS 0x0201
#define MSG_OPENDSM 0x0301
#define MSG_CLOSEDSM 0x0302
#define MSG_OPENDS 0x0401
#define MSG_CLOSEDS 0x0402
#define MSG_USERSELECT 0x0403
#define MSG_DISABLEDS 0x0501
#define MSG_ENABLEDS 0x0502
#define MSG_ENABLEDSUIONLY 0x0503
#define MSG_PROCESSEVENT 0x0601
#define MSG_ENDXFER 0x0701
#define MSG_STOPFEEDER 0x0702

/* Return codes. */
#define TWRC_SUCCESS 0
#define TWRC_FAILURE 1
#define TWRC_CHECKSTATUS 2
#define TWRC_CANCEL 3
/* TWRC_DSEVENT means the source consumed the filtered message; with TWRC_NOTDSEVENT the
   application dispatches it as usual. */
#define TWRC_DSEVENT 4
#define TWRC_NOTDSEVENT 5
/* A native transfer answers TWRC_XFERDONE when the handle it filled holds the image, and
   TWRC_CANCEL when the user stopped it. */
#define TWRC_XFERDONE 6
#define TWRC_ENDOFLIST 7
#define TWRC_INFONOTSUPPORTED 8
#define TWRC_DATANOTAVAILABLE 9

/* Condition codes. */
#define TWCC_SUCCESS 0
#define TWCC_BUMMER 1
#define TWCC_LOWMEMORY 2
#define TWCC_NODS 3
#define TWCC_MAXCONNECTIONS 4
#define TWCC_OPERATIONERROR 5
#define TWCC_BADCAP 6
#define TWCC_BADPROTOCOL 9
#define TWCC_BADVALUE 10
#define TWCC_SEQERROR 11
#define TWCC_BADDEST 12
#define TWCC_CAPUNSUPPORTED 13
#define TWCC_CAPBADOPERATION 14
#define TWCC_CAPSEQERROR 15
#define TWCC_DENIED 16
#define TWCC_FILEEXISTS 17
#define TWCC_FILENOTFOUND 18
#define TWCC_NOTEMPTY 19
#define TWCC_PAPERJAM 20
#define TWCC_PAPERDOUBLEFEED 21
#define TWCC_FILEWRITEERROR 22
#define TWCC_CHECKDEVICEONLINE 23

/* Capabilities. */
#define CAP_CUSTOMBASE 0x8000
/* CAP_XFERCOUNT -1 asks for as many images as the source has. */
#define CAP_XFERCOUNT 0x0001
#define ICAP_COMPRESSION 0x0100
#define ICAP_PIXELTYPE 0x0101
#define ICAP_UNITS 0x0102
/* ICAP_XFERMECH takes a TWSX_ value; the session's native transfer corresponds to TWSX_NATIVE. */
#define ICAP_XFERMECH 0x0103
#define CAP_AUTHOR 0x1000
#define CAP_CAPTION 0x1001
#define CAP_FEEDERENABLED 0x1002
#define CAP_FEEDERLOADED 0x1003
#define CAP_TIMEDATE 0x1004
#define CAP_SUPPORTEDCAPS 0x1005
#define CAP_EXTENDEDCAPS 0x1006
#define CAP_AUTOFEED 0x1007
#define CAP_CLEARPAGE 0x1008
#define CAP_FEEDPAGE 0x1009
#define CAP_REWINDPAGE 0x100a
#define CAP_INDICATORS 0x100b
#define CAP_SUPPORTEDCAPSEXT 0x100c
#define CAP_PAPERDETECTABLE 0x100d
#define CAP_UICONTROLLABLE 0x100e
#define CAP_DEVICEONLINE 0x100f
#define CAP_AUTOSCAN 0x1010
#define CAP_THUMBNAILSENABLED 0x1011
#define CAP_DUPLEX 0x1012
#define CAP_DUPLEXENABLED 0x1013
#define CAP_ENABLEDSUIONLY 0x1014
#define CAP_CUSTOMDSDATA 0x1015
#define CAP_ENDORSER 0x1016
#define CAP_JOBCONTROL 0x1017
#define ICAP_AUTOBRIGHT 0x1100
#define ICAP_BRIGHTNESS 0x1101
#define ICAP_CONTRAST 0x1103
#define ICAP_CUSTHALFTONE 0x1104
#define ICAP_EXPOSURETIME 0x1105
#define ICAP_FILTER 0x1106
#define ICAP_FLASHUSED 0x1107
#define ICAP_GAMMA 0x1108
#define ICAP_HALFTONES 0x1109
#define ICAP_HIGHLIGHT 0x110a
#define ICAP_IMAGEFILEFORMAT 0x110c
#define ICAP_LAMPSTATE 0x110d
#define ICAP_LIGHTSOURCE 0x110e
#define ICAP_ORIENTATION 0x1110
#define ICAP_PHYSICALWIDTH 0x1111
#define ICAP_PHYSICALHEIGHT 0x1112
#define ICAP_SHADOW 0x1113
#define ICAP_FRAMES 0x1114
#define ICAP_XNATIVERESOLUTION 0x1116
#define ICAP_YNATIVERESOLUTION 0x1117
/* Resolutions are TWTY_FIX32 items in the current units: 300 dpi is Whole 300, Frac 0. */
#define ICAP_XRESOLUTION 0x1118
#define ICAP_YRESOLUTION 0x1119
#define ICAP_MAXFRAMES 0x111a
#define ICAP_TILES 0x111b
#define ICAP_BITORDER 0x111c
#define ICAP_CCITTKFACTOR 0x111d
#define ICAP_LIGHTPATH 0x111e
#define ICAP_PIXELFLAVOR 0x111f
#define ICAP_PLANARCHUNKY 0x1120
#define ICAP_ROTATION 0x1121
#define ICAP_SUPPORTEDSIZES 0x1122
#define ICAP_THRESHOLD 0x1123
#define ICAP_XSCALING 0x1124
#define ICAP_YSCALING 0x1125
#define ICAP_BITORDERCODES 0x1126
#define ICAP_PIXELFLAVORCODES 0x1127
#define ICAP_JPEGPIXELTYPE 0x1128
#define ICAP_TIMEFILL 0x112a
#define ICAP_BITDEPTH 0x112b
#define ICAP_BITDEPTHREDUCTION 0x112c
#define ICAP_UNDEFINEDIMAGESIZE 0x112d
#define ICAP_IMAGEDATASET 0x112e
#define ICAP_EXTIMAGEINFO 0x112f
#define ICAP_MINIMUMHEIGHT 0x1130
#define ICAP_MINIMUMWIDTH 0x1131

/* MSG_QUERYSUPPORT answers. */
#define TWQC_GET 0x0001
#define TWQC_SET 0x0002
#define TWQC_GETDEFAULT 0x0004
#define TWQC_GETCURRENT 0x0008
#define TWQC_RESET 0x0010

/* ICAP_PIXELTYPE values. */
#define TWPT_BW 0
#define TWPT_GRAY 1
#define TWPT_RGB 2
#define TWPT_PALETTE 3
#define TWPT_CMY 4
#define TWPT_CMYK 5
#define TWPT_YUV 6
#define TWPT_YUVK 7
#define TWPT_CIEXYZ 8

/* ICAP_UNITS values. */
#define TWUN_INCHES 0
#define TWUN_CENTIMETERS 1
#define TWUN_PICAS 2
#define TWUN_POINTS 3
#define TWUN_TWIPS 4
#define TWUN_PIXELS 5

/* ICAP_XFERMECH values. */
#define TWSX_NATIVE 0
#define TWSX_FILE 1
#define TWSX_MEMORY 2

/* ICAP_COMPRESSION values. */
#define TWCP_NONE 0
#define TWCP_PACKBITS 1
#define TWCP_GROUP31D 2
#define TWCP_GROUP31DEOL 3
#define TWCP_GROUP32D 4
#define TWCP_GROUP4 5
#define TWCP_JPEG 6
#define TWCP_LZW 7
#define TWCP_JBIG 8
#define TWCP_PNG 9
#define TWCP_RLE4 10
#define TWCP_RLE8 11
#define TWCP_BITFIELDS 12

/* ICAP_IMAGEFILEFORMAT values. */
#define TWFF_TIFF 0
#define TWFF_PICT 1
#define TWFF_BMP 2
#define TWFF_XBM 3
#define TWFF_JFIF 4
#define TWFF_FPX 5
#define TWFF_TIFFMULTI 6
#define TWFF_PNG 7
#define TWFF_SPIFF 8
#define TWFF_EXIF 9

/* ICAP_BITORDER and ICAP_PIXELFLAVOR values. */
#define TWBO_LSBFIRST 0
#define TWBO_MSBFIRST 1
/* With TWPF_CHOCOLATE a zero sample is darkest; with TWPF_VANILLA it is lightest. */
#define TWPF_CHOCOLATE 0
#define TWPF_VANILLA 1

/* Languages and countries used in identities. */
#define TWLG_DANISH 0
#define TWLG_DUTCH 1
#define TWLG_ENGLISH 2
#define TWLG_FRENCH_CANADIAN 3
#define TWLG_FINNISH 4
#define TWLG_FRENCH 5
#define TWLG_GERMAN 6
#define TWLG_ICELANDIC 7
#define TWLG_ITALIAN 8
#define TWLG_NORWEGIAN 9
#define TWLG_PORTUGUESE 10
#define TWLG_SPANISH 11
#define TWLG_SWEDISH 12
#define TWLG_USA 13
#define TWCY_USA 1
#define TWCY_CANADA 2
#define TWCY_UNITEDKINGDOM 44
#define TWCY_GERMANY 49

/* CAP_DUPLEX values (the virtual scanner in tests/twain_source reports them). */
#define TWDX_NONE 0
/* CAP_DUPLEX reports which of these a source has; CAP_DUPLEXENABLED turns duplex on. */
#define TWDX_1PASSDUPLEX 1
#define TWDX_2PASSDUPLEX 2

#endif
