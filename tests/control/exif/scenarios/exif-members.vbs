' The EXIF members on a running form before any image is loaded: no tags, nothing at
' index 0 or -1, the five fixed tag names queue a text and any other name needs a
' listed ASCII tag of exactly that name.
Option Explicit

Host.Check Scanner.GetExifTagsCount() = 0 And VarType(Scanner.GetExifTagsCount()) = vbInteger, "no tags, as an Integer"
Host.Check Scanner.GetExifTagsName(0) = "", "no name at index 0"
Host.Check Scanner.GetExifTagsName(-1) = "", "no name at index -1"
Host.Check Scanner.GetExifTagsValue(0) = "", "no value at index 0"
Host.Check Scanner.SetExifStringValue("Artist", "x") = True, "Artist is a fixed name"
Host.Check Scanner.SetExifStringValue("artist", "x") = False, "names are compared case-sensitively"
Host.Check Scanner.SetExifStringValue("UserComment", "") = True, "an empty text is queued too"
Host.Check Scanner.SetExifStringValue("EquipMake", "x") = False, "other names need a listed tag"
Host.Check Scanner.GetExifTagsCount() = 0, "queued texts are not tags"
Host.Log "end of script"
