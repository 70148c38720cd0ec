#ifndef SLICEGRAFT_DICOM_ATTRIBUTE_READERS_H
#define SLICEGRAFT_DICOM_ATTRIBUTE_READERS_H

class DcmFileFormat;
class DcmItem;
class DcmTagKey;

namespace slicegraft {

// Longest single value that is converted: a decimal string holds at most 16
// characters, so a much longer value is taken as no number at all.
constexpr unsigned kMaxDecimalValueLength = 51;

// First value of an unsigned 16-bit attribute (Rows, BitsAllocated, ...);
// 0 when it is absent.
unsigned short readUint16(DcmItem* dataset, const DcmTagKey& tag);

// First value of a decimal attribute; 0 when it cannot be read.
double readDecimal(DcmItem* dataset, const DcmTagKey& tag);

// The first count (1 or more) backslash-separated values of a decimal
// attribute. False when the lookup fails, the text holds fewer than count
// values, or one of them is empty or has no numeric prefix. A value that
// converts to 0 is a value.
bool readDecimals(DcmItem* dataset, const DcmTagKey& tag, double* values, int count);

// -1, 0 or 1 by Slice Location; 0 when either cannot be read (readSliceLocationKey).
int compareSliceLocation(DcmFileFormat* a, DcmFileFormat* b);

// A file's Slice Location, read once so that an ordering can compare it many
// times. Not readable when the file has no dataset or no Slice Location, or
// when its first value is empty, holds no number or overflows: such a file is
// never taken for one at location 0.
struct SliceLocationKey {
    double location = 0.0;
    bool readable = false;
};

SliceLocationKey readSliceLocationKey(DcmFileFormat* file);

// The ordering of compareSliceLocation over keys read before.
int compareSliceLocationKeys(const SliceLocationKey& a, const SliceLocationKey& b);

// Has the toolkit read an attribute that arrives as UN in an explicit VR file
// (as some archives forward standard attributes) with the VR its data
// dictionary gives the tag, where it knows the tag; otherwise its text reads
// as the hexadecimal of its bytes. A process-wide switch, set once at start.
void readUnknownVrAsDictionaryVr();

}  // namespace slicegraft

#endif
