# Compares two slicegraft output folders file by file: the same slice numbers,
# and every element (tag, VR, length, value bytes; sequences as their raw
# bytes) equal except the UIDs that are new every run and the meta group length
# that depends on their length; the file sizes less the UIDs equal too.
# Usage: /usr/bin/python3 compare_dicom.py FOLDER_A FOLDER_B
import sys, os
import pydicom
MASK = {0x00020000, 0x00020003, 0x00080018, 0x0020000E}
def key(name): return name.split('_', 1)[0]
def elements(path):
    ds = pydicom.dcmread(path, defer_size=None)
    out = []
    for tag in ds.file_meta.keys():
        e = ds.file_meta[tag]
        out.append(('meta', int(tag), e.VR, 'masked' if int(tag) in MASK else repr(e.value)))
    for tag in ds.keys():
        e = ds.get_item(tag)
        if int(tag) in MASK:
            out.append((int(tag), 'masked')); continue
        if isinstance(e, pydicom.dataelem.RawDataElement):
            out.append((int(tag), e.VR, e.length, bytes(e.value) if e.value is not None else None, e.is_little_endian, e.is_implicit_VR))
        else:
            out.append((int(tag), e.VR, repr(e.value)))
    uids = len(str(ds.SOPInstanceUID)) + len(str(ds.SeriesInstanceUID)) + len(str(ds.file_meta.MediaStorageSOPInstanceUID))
    uids += len(str(ds.SOPInstanceUID)) % 2 + len(str(ds.SeriesInstanceUID)) % 2 + len(str(ds.file_meta.MediaStorageSOPInstanceUID)) % 2
    return out, os.path.getsize(path) - uids
a, b = sys.argv[1], sys.argv[2]
fa, fb = sorted(os.listdir(a), key=key), sorted(os.listdir(b), key=key)
if [key(x) for x in fa] != [key(x) for x in fb]:
    print("names differ", len(fa), len(fb)); sys.exit(1)
def tag_of(element): return element[1] if element[0] == 'meta' else element[0]
bad = 0
differing = set()
for x, y in zip(fa, fb):
    ra, rb = elements(os.path.join(a, x)), elements(os.path.join(b, y))
    if ra != rb:
        ta, tb = {tag_of(e): e for e in ra[0]}, {tag_of(e): e for e in rb[0]}
        differing |= {t for t in ta.keys() | tb.keys() if ta.get(t) != tb.get(t)}
        bad += 1
        if bad < 4:
            print("DIFF", x, y, "sizes less UIDs", ra[1], rb[1])
            for p, q in zip(ra[0], rb[0]):
                if p != q: print("  ", str(p)[:300], "\n  ", str(q)[:300]); break
if differing:
    print("differing tags:", " ".join("(%04x,%04x)" % (t >> 16, t & 0xFFFF) for t in sorted(differing)))
print(f"{len(fa)} files compared, {bad} differ")
sys.exit(1 if bad else 0)
