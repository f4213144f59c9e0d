// The database transfer's calls into ADO: every ADO call of the control goes through
// here. Both functions return false on any COM failure and never throw.
#pragma once

#include <windows.h>

#include <vector>

// The most bytes a field may give: beyond it the read fails.
const size_t kMaxFieldBytes = size_t(256) << 20;

// The bytes of an ADO Field (asked for IDispatch, then Field15), gathered from GetChunk
// calls of 1024 bytes until one gives VT_NULL or no bytes. A first chunk of at least 28
// bytes with 'B' at byte 20 and 'I' at byte 27 starts with a 78-byte OLE object header,
// which is skipped. False when pField is no Field, a chunk is not a one-dimensional byte
// array, or the total passes kMaxFieldBytes.
bool ReadFieldBytes(IUnknown* pField, std::vector<BYTE>& bytes);

// The bytes put as the field's Value, a byte array. False when pField is no Field, the
// bytes pass kMaxFieldBytes, or the field refuses the value.
bool WriteBytesToField(const std::vector<BYTE>& bytes, IUnknown* pField);
